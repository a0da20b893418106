// Every control of every scene takes a press over at least 44 × 44 CSS px on a 390 × 844 phone
// (its 720 × 1280 game area is 390 × 693 CSS px: 81 canvas units, 0.81 world units), or over as
// much as its neighbours leave it; and no control's hit area reaches into a neighbour's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "tests/support/harness.h"

namespace {

using engine::Object;

constexpr float kFinger = 0.81f;  // world units

struct Rect {
    float x0, y0, x1, y1;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    Rect grownTo(float side) const {
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float hw = std::max(w(), side) * 0.5f, hh = std::max(h(), side) * 0.5f;
        return {cx - hw, cy - hh, cx + hw, cy + hh};
    }
};

// A picture through which a press reaches a control, with the world rectangles of its hit area
// and of the picture itself (upright controls: corners through the object's transform).
struct Target {
    Object* picture;
    Object* control;
    Object* layer;  // the controls shown together share one
    Rect hit, drawn;
};

// A panel waits closed at scale 0: rectangles are taken as they are when every panel is open
// (a closed panel's scale counted as 1; the controls are upright).
bool closed(const Object* o) {
    const engine::Vec3 s = o->localScale();
    return !o->activeSelf() || s.x == 0 || s.y == 0;
}

Rect worldRect(const Object* o, float x0, float y0, float x1, float y1) {
    for (; o; o = o->parent()) {
        engine::Vec3 s = o->localScale(), p = o->localPosition();
        if (s.x == 0 || s.y == 0) s = {1, 1, 1};
        x0 = p.x + s.x * x0, x1 = p.x + s.x * x1;
        y0 = p.y + s.y * y0, y1 = p.y + s.y * y1;
    }
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The layer a control is shown in: its nearest ancestor (or itself) that opens and closes as a
// whole, else the scene's root above it.
Object* layerOf(Object* o) {
    Object* top = o;
    for (Object* p = o; p; p = p->parent()) {
        if (closed(p)) return p;
        top = p;
    }
    return top;
}

std::vector<Target> targets(engine::Engine& e) {
    std::vector<Target> out;
    for (Object* o : e.liveObjects()) {
        auto* im = o->get<engine::Image>();
        if (!im || !im->raycastTarget) continue;
        Object* control = engine::Engine::pointerTarget(o);
        if (!control) continue;
        const engine::HitRect h = engine::hitRect(*im);
        const float px0 = -im->pivot.x * im->size.x, py0 = -im->pivot.y * im->size.y;
        out.push_back({o, control, layerOf(o), worldRect(o, h.x0, h.y0, h.x1, h.y1),
                       worldRect(o, px0, py0, px0 + im->size.x, py0 + im->size.y)});
    }
    return out;
}

void checkScene(qvtest::Harness& h, const std::string& scene) {
    std::vector<Target> all = targets(h.engine());
    for (const Target& t : all) {
        // Neighbours: other controls of the same layer whose pictures do not lie over this one
        // (a control laid over another takes the presses there by design).
        std::vector<const Target*> near;
        for (const Target& o : all)
            if (o.control != t.control && o.layer == t.layer && !o.drawn.overlaps(t.drawn)) near.push_back(&o);
        const std::string what = scene + " " + t.picture->name + " (" + std::to_string(int(t.hit.w() * 100 + 0.5f)) + " × " +
                                 std::to_string(int(t.hit.h() * 100 + 0.5f)) + ")";
        for (const Target* o : near) EXPECT_FALSE(t.hit.overlaps(o->hit)) << what << " reaches into " << o->picture->name;
        if (t.hit.w() >= kFinger - 1e-4f && t.hit.h() >= kFinger - 1e-4f) continue;
        // Smaller than a fingertip: only where a fingertip's area would reach a neighbour's.
        const Rect finger = t.hit.grownTo(kFinger);
        bool crowded = false;
        for (const Target* o : near) crowded = crowded || finger.overlaps(o->hit);
        EXPECT_TRUE(crowded) << what << " is smaller than a fingertip with room around it";
    }
}

TEST(HitAreas, EveryControlOfEverySceneTakesAFingertipWhereItsNeighboursLeaveRoom) {
    for (const char* scene : {"Start", "Policy", "Houmegame", "Loading", "Game", "Bonus"}) {
        SCOPED_TRACE(scene);
        qvtest::HarnessOptions o;
        o.strings = {{"POLICY", "OFF"}};
        qvtest::Harness h(o);
        h.loadScene(scene);
        checkScene(h, scene);
        // The rewarded video's card, over the scene that carries it.
        if (Object* card = h.engine().findTemplate("videocard")) {
            h.engine().instantiate(card);
            checkScene(h, std::string(scene) + " video card");
            // The engine's own hit test takes the hit area: a press beside the close button's
            // picture, inside its hit area, reaches it.
            for (const Target& t : targets(h.engine())) {
                if (t.picture->name != "videoclose") continue;
                ASSERT_LT(t.hit.x0, t.drawn.x0);
                const engine::Vec2 beside{(t.hit.x0 + t.drawn.x0) * 0.5f, t.drawn.y0 + 0.02f};
                EXPECT_EQ(engine::Engine::pointerTarget(h.engine().hitTest(beside)), t.control);
            }
        }
    }
}

}  // namespace
