/*
 * Mirrors a Scroll's position in the thumb's local y. start() places the thumb once; after that
 * OnScroll(), published by name in describe(), runs whenever the view raises onScroll.
 */
#include "game/home/scroll_bar_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/home/scroll.h"

namespace game {

QV_BEHAVIOUR(ScrollBarScript);

void ScrollBarScript::describe(engine::Fields& f) {
    f.object("scroll", scroll);
    f.object("thumb", thumb);
    f.field("top", top);
    f.field("bottom", bottom);
    f.method("OnScroll", [this] { OnScroll(); });
}

void ScrollBarScript::start() { OnScroll(); }

void ScrollBarScript::OnScroll() {
    engine::Object* mark = thumb ? thumb : object();
    const Scroll* view = scroll ? scroll->get<Scroll>() : nullptr;
    if (!view) return;
    const bool scrollable = view->CaculateDeltaSize() > 0;
    if (mark->activeSelf() != scrollable) mark->setActive(scrollable);
    engine::Vec3 p = mark->localPosition();
    // With bottom -100 and top 300, a view at 0.75 puts the thumb at 200.
    const float y = bottom + (top - bottom) * view->verticalNormalizedPosition();
    if (p.y != y) {
        p.y = y;
        mark->setLocalPosition(p);
    }
}

}  // namespace game
