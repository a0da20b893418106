#pragma once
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
    bool clipChildren = false; // a mask: what is drawn below this object shows only inside this
                               // picture's rectangle (upright; the nearest mask above counts)
    bool cover = false;        // a backdrop: in a window of another shape than 9:16 it reaches
                               // the window's edges, showing more of its drawing (what the SVG
                               // draws beyond its viewBox) around its own rectangle, which stays
                               // as it is
};

}  // namespace engine
