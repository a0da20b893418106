/*
 * Turns pointer movement into moves of the content and lets it glide after release. The difference
 * of the last two pointer points moves the content at once and is kept in a short list; on release
 * that list becomes the velocity, which lateUpdate() shrinks frame by frame and passes on through
 * offset. Drag, glide and size changes all meet in OffsetContent(), which keeps the content in
 * range and raises onScroll for the listeners that start() bound.
 */
#include "game/home/scroll.h"

#include <cmath>
#include <numeric>

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"

namespace game {

QV_BEHAVIOUR(Scroll);

namespace {

// The screen in canvas units: 100 canvas units a world unit, the world's origin at its centre.
constexpr float kCanvasWidth = 720, kCanvasHeight = 1280;

// Finds a public method of a behaviour's table by name.
class MethodLookup : public engine::FieldsAdapter {
public:
    // describe() lists a behaviour's operations to this object, which keeps the first with the
    // wanted name. The kept call can capture the behaviour, as ScrollBarScript's "OnScroll" does,
    // so the behaviour must outlive it.
    explicit MethodLookup(std::string wanted) : wanted_(std::move(wanted)) {}
    void method(const char* name, std::function<void()> call) override {
        if (!found && wanted_ == name) found = std::move(call);
    }
    std::function<void()> found;

private:
    std::string wanted_;
};

}  // namespace

void Scroll::describe(engine::Fields& f) {
    f.object("mainCamera", mainCamera);
    f.object("canvasRect", canvasRect);
    f.object("viewport", viewport);
    f.object("content", content);
    f.field("offsets", offsets);
    f.field("offsetsAveraged", offsetsAveraged);
    f.field("offset", offset);
    f.field("velocity", velocity);
    f.field("changesMade", changesMade);
    f.field("decelration", decelration);
    f.field("onScroll", onScrollListeners);
}

void Scroll::awake() {
    mainCamera = find("Main Camera");
    canvasRect = object();
    while (canvasRect->parent()) canvasRect = canvasRect->parent();
}

void Scroll::start() {
    for (const std::string& binding : onScrollListeners) {
        const size_t m = binding.rfind('.');
        // Splits from the right, so an object name may hold dots: "a.b.Class.Method" gives the
        // object "a.b". With the last dot at index 0, m - 1 would make the search find that same
        // dot again, so this case is ruled out first.
        const size_t c = m == std::string::npos || m == 0 ? std::string::npos : binding.rfind('.', m - 1);
        if (c == std::string::npos) {
            log("Scroll: a listener of onScroll must read \"Object.Class.Method\", not \"" + binding + "\"");
            continue;
        }
        const std::string objName = binding.substr(0, c), cls = binding.substr(c + 1, m - c - 1),
                          method = binding.substr(m + 1);
        engine::Object* target = engine().findIncludingInactive(objName);
        engine::Behaviour* b = nullptr;
        if (target)
            for (auto& comp : target->components())
                if (comp->kind() == engine::Component::Kind::Behaviour && cls == comp->typeName())
                    b = static_cast<engine::Behaviour*>(comp.get());
        MethodLookup lookup(method);
        if (b) b->describe(lookup);
        if (!lookup.found) {
            log("Scroll: no listener \"" + binding + "\" for onScroll");
            continue;
        }
        onScroll.push_back(std::move(lookup.found));
    }
}

// A 720 x 2000 picture with its pivot at (0.5, 1) gives (-360, -2000, 720, 2000); the object's
// scale does not enter.
Scroll::Rect Scroll::rectOf(const engine::Object* o) {
    const auto* im = o ? o->get<engine::Image>() : nullptr;
    if (!im) return {};
    return {-im->pivot.x * im->size.x, -im->pivot.y * im->size.y, im->size.x, im->size.y};
}

float Scroll::CaculateDeltaSize() const { return std::max(0.0f, rectOf(content).height - rectOf(viewport).height); }

float Scroll::verticalNormalizedPosition() const {
    const float h = CaculateDeltaSize();
    if (h == 0 || !content) return 0;
    return 1 - content->localPosition().y / h;
}

void Scroll::setVerticalNormalizedPosition(float value) {
    if (!content) return;
    const float before = verticalNormalizedPosition();
    value = std::clamp(value, 0.0f, 1.0f);
    engine::Vec3 p = content->localPosition();
    p.y = std::max(0.0f, (1 - value) * CaculateDeltaSize());
    content->setLocalPosition(p);
    if (verticalNormalizedPosition() != before) raiseOnScroll();
}

engine::Vec2 Scroll::ConvertEventData(const engine::PointerEvent& ev) const {
    // The world point is the pointer's pixel already taken through the camera, so its share of the
    // camera's view times the canvas size is the world point in canvas units from the bottom left.
    return {ev.world.x * 100 + kCanvasWidth * 0.5f, ev.world.y * 100 + kCanvasHeight * 0.5f};
}

void Scroll::OffsetContent(float givenOffset) {
    if (content) {
        const float h = CaculateDeltaSize();
        engine::Vec3 p = content->localPosition();
        // With a scrollable height of 1200, y 1150 and an offset of 100 stop at 1200. When nothing
        // can scroll, h is 0 and the content goes back to y 0.
        const float y = std::max(0.0f, std::min(h, p.y + givenOffset));
        if (p.y != y) {
            p.y = y;
            content->setLocalPosition(p);
        }
    }
    // Raised even when y stayed the same, so that listeners also hear of a new viewport or content
    // size.
    raiseOnScroll();
}

void Scroll::UpdateOffsets() {
    if (dragCoordinates.size() < 2) return;
    offsets.push_back(dragCoordinates.back().y - dragCoordinates[dragCoordinates.size() - 2].y);
    if (int(offsets.size()) > offsetsAveraged) offsets.erase(offsets.begin());
}

void Scroll::onPointerDown(const engine::PointerEvent& ev) {
    velocity = 0;
    dragCoordinates.clear();
    offsets.clear();
    dragCoordinates.push_back(ConvertEventData(ev));
}

void Scroll::drag(const engine::PointerEvent& ev) {
    dragCoordinates.push_back(ConvertEventData(ev));
    UpdateOffsets();
    if (!offsets.empty()) OffsetContent(offsets.back());
}

void Scroll::onDrag(const engine::PointerEvent& ev) { drag(ev); }

void Scroll::onPointerUp(const engine::PointerEvent& ev) {
    drag(ev);
    // The sum is divided by offsetsAveraged, not by the number of steps held: 10, 30 and a release
    // without movement (0) give 40 / 4 = 10 units a frame.
    velocity = std::accumulate(offsets.begin(), offsets.end(), 0.0f) / float(offsetsAveraged);
    dragCoordinates.clear();
    offsets.clear();
}

void Scroll::lateUpdate() {
    const Rect v = rectOf(viewport), c = rectOf(content);
    // The old rectangles start empty, so the first frame with a picture counts as a change too and
    // brings the content into range.
    if (!(v == viewportOld)) {
        changesMade = true;
        viewportOld = v;
    }
    if (!(c == contentOld)) {
        changesMade = true;
        contentOld = c;
    }
    if (velocity != 0) {
        changesMade = true;
        const float sign = velocity > 0 ? 1.0f : -1.0f;
        // The floor works on the magnitude, so both directions slow alike and reach 0: 10 goes to
        // 8, 6, 5, 4, 3, 2, 1, 0. Flooring a negative speed itself would hold it at -1 for good.
        velocity = sign * std::floor(std::fabs(velocity) * (1 - decelration));
        offset = velocity;
    }
    if (changesMade) {
        OffsetContent(offset);
        offset = 0;
        changesMade = false;
    }
}

void Scroll::raiseOnScroll() {
    for (auto& listener : onScroll) listener();
}

}  // namespace game
