#pragma once
#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A picture: an SVG sprite drawn centred on its pivot with a size in local units.
class Image : public ComponentOf<Image> {
public:
    static constexpr Kind kKind = Kind::Image;
    const char* typeName() const override { return "Image"; }
    std::string sprite;        // path under assets/images without ".svg", e.g. "tiles/kind1"
    Color color;               // multiplies the picture; a = opacity
    int sortingOrder = 0;      // drawn by sorting order first, then hierarchy order
    Vec2 size{100, 100};       // local units
    Vec2 pivot{0.5f, 0.5f};    // 0..1 inside the picture; (0.5, 0.5) is the centre
    bool raycastTarget = true; // takes pointer presses (and so blocks what lies under it)
    Vec2 hitSize{0, 0};        // presses count over at least this size (local units) around the
                               // picture's centre: a small control's hit area beyond its picture
    bool clipChildren = false; // a mask: what is drawn below this object shows only inside this
                               // picture's rectangle (upright; the nearest mask above counts)
    bool cover = false;        // a backdrop: in a window of another shape than 9:16 it reaches
                               // the window's edges, showing more of its drawing (what the SVG
                               // draws beyond its viewBox) around its own rectangle, which stays
                               // as it is
};

// Where presses count on a picture, in its object's local units: the picture's rectangle, grown
// about its centre to the picture's hit size where that is larger.
struct HitRect {
    float x0, y0, x1, y1;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

inline HitRect hitRect(const Image& im) {
    const float cx = (0.5f - im.pivot.x) * im.size.x, cy = (0.5f - im.pivot.y) * im.size.y;
    const float hw = std::max(im.size.x, im.hitSize.x) * 0.5f, hh = std::max(im.size.y, im.hitSize.y) * 0.5f;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

}  // namespace engine
