#pragma once
// A scroll view's position mark: a thumb that slides along its track as the view scrolls (a
// listener of Scroll's onScroll) and hides when there is nothing to scroll.
#include "engine/core/engine.h"

namespace game {

class ScrollBarScript : public engine::BehaviourOf<ScrollBarScript> {
public:
    const char* typeName() const override { return "ScrollBarScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void OnScroll();

    engine::Object* scroll = nullptr;  // the object that carries the Scroll
    engine::Object* thumb = nullptr;   // the mark that moves (this object when none is given)
    float top = 0, bottom = 0;         // the thumb's local y at the top and at the bottom
};

}  // namespace game
