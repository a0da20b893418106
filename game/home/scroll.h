#pragma once
// A vertical scroll view: a tall content rectangle moves up and down inside a fixed viewport while
// the player drags, and glides on after the finger lifts, with the average of the last drag steps
// as its speed, losing 13.5 % of it every frame (cut to whole canvas units). The content's local y
// is its place: 0 shows its top, the scrollable height its bottom. Every move of the content raises
// onScroll, whose listeners the scene names as "Object.Class.Method".
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class Scroll : public engine::BehaviourOf<Scroll> {
public:
    // A rectangle in the picture's own units, as the pivot places it: (x, y, width, height).
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    const char* typeName() const override { return "Scroll"; }
    void describe(engine::Fields& f) override;
    void awake() override;
    void start() override;
    void lateUpdate() override;

    bool takesPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent& ev) override;
    void onDrag(const engine::PointerEvent& ev) override;
    void onPointerUp(const engine::PointerEvent& ev) override;

    // The scrollable height: how much taller the content is than the viewport (at least 0).
    float CaculateDeltaSize() const;
    // 1 at the top, 0 at the bottom (0 when nothing can scroll).
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float value);
    // The pointer in canvas units (720 x 1280, origin at the bottom left of the screen).
    engine::Vec2 ConvertEventData(const engine::PointerEvent& ev) const;
    void OffsetContent(float givenOffset);
    void UpdateOffsets();

    // The rectangle of an object's picture (empty when it has none).
    static Rect rectOf(const engine::Object* o);

    engine::Object* mainCamera = nullptr;
    engine::Object* canvasRect = nullptr;
    engine::Object* viewport = nullptr;
    engine::Object* content = nullptr;
    Rect viewportOld, contentOld;
    std::vector<engine::Vec2> dragCoordinates;
    std::vector<float> offsets;
    int offsetsAveraged = 4;
    float offset = 0;
    float velocity = 0;
    bool changesMade = false;
    float decelration = 0.135f;
    // Listeners of onScroll, as "Object.Class.Method"; bound when the scene starts.
    std::vector<std::string> onScrollListeners;
    std::vector<std::function<void()>> onScroll;

private:
    void raiseOnScroll();
    void drag(const engine::PointerEvent& ev);
};

}  // namespace game
