// The frame (physics, input, the hooks, end-of-frame work), pointer delivery, the draw list, hit tests.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/area.h"
#include "engine/core/body.h"
#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/core/sound.h"

namespace engine {


// Input is delivered after physics and before the hooks, so start() and update() already see this
// frame's contacts and presses. The behaviour list is copied anew for the three passes, so a hook
// that changes the structure cannot disturb the loop it was called from, and runs() is asked again
// right before a hook.
void EngineRoom::frame(float dt) {
    // A stall of two seconds counts as a third of a second, which bounds the physics steps below:
    // at a step of 0.02 that is 16 or 17.
    if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    if (dt < 0) dt = 0;
    // Held still, the game's time stands: no physics, no timed waits, no removals fall due.
    if (holdExcept_) dt = 0;
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;

    // Physics at the fixed step, as many steps as this frame covers.
    physicsClock_ += dt;
    // What is left over stays in the clock: with a step of 0.02, a frame of 0.05 runs two steps
    // and carries 0.01, so the next such frame runs three. The small tolerance lets a sum that
    // rounding left just short still count as a whole step.
    while (physicsClock_ + 1e-7 >= fixedDeltaTime_) {
        physicsClock_ -= fixedDeltaTime_;
        if (physics_) physics_->step(fixedDeltaTime_);
    }

    deliverInput();

    std::vector<Behaviour*> list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runs(b) && !b->started) {
            // Set before the call, so start() runs once per behaviour.
            b->started = true;
            b->start();
        }
    // A behaviour created during the start pass can appear in this list but has not started, so
    // both update passes skip it until the next frame.
    list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runs(b) && b->started) b->update();
    list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runs(b) && b->started) b->lateUpdate();

    // End of the frame: routines, due removals, a requested scene load, the store.
    std::vector<std::function<void()>> routines;
    // Swapped out first: a routine that queues another one adds it to the emptied member, where it
    // waits for the next frame.
    routines.swap(endOfFrame_);
    for (auto& r : routines) r();
    // Due entries leave removals_ before anything is destroyed, so destroyNow() never runs while
    // that vector is being walked.
    std::vector<Removal> due;
    for (auto it = removals_.begin(); it != removals_.end();) {
        if (it->due <= time_ + 1e-9) {
            due.push_back(*it);
            it = removals_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : due) destroyNow(r.obj);
    settleReorders();
    // Loading comes last, when none of the behaviour lists above is being walked any more. The
    // swap empties the request before the load starts.
    if (!pendingScene_.empty()) {
        std::string next;
        next.swap(pendingScene_);
        loadSceneNow(next);
    }
    // The back key is down from deliverInput() to this point, so the hooks of one frame see it.
    backDown_ = false;
}

bool EngineRoom::runs(const Behaviour* b) const {
    return runnable(b) && (!holdExcept_ || leftRunning(b->object()));
}

bool EngineRoom::leftRunning(const Object* o) const {
    for (; o; o = o->parent()) if (o == holdExcept_) return true;
    return false;
}

void EngineRoom::setTouchCount(int n) {
    // Fingers that come down on what holds the game still are not the game's.
    if (holdExcept_ && touchCount_ >= 0 && n > touchCount_) return;
    // While held with a count of 1, a report of 2 is dropped and 0 is taken; a following 1 is then
    // dropped too. A count of -1 means no report yet, so the first one is taken even then.
    touchCount_ = n;
}

void EngineRoom::notifyLeaving() {
    std::vector<Behaviour*> list = orderedBehaviours();
    // Asks runnable() and not runs(), so behaviours that a hold has stopped are told as well.
    for (Behaviour* b : list)
        if (runnable(b) && b->started) b->onLeaving();
}

// Walks depth-first, an object before its children. An inactive object drops its whole subtree,
// while a disabled component drops just itself and the children are still visited.
void EngineRoom::collectDrawables(Object* o, Object* mask, std::vector<Drawable>& out, std::vector<const Component*>* disabled) {
    if (!o->active_) return;
    Object* childMask = mask;
    for (auto& c : o->components_) {
        if (!c->enabled) {
            const Component::Kind k = c->kind();
            if (disabled && (k == Component::Kind::Image || k == Component::Kind::Label || k == Component::Kind::Particles))
                disabled->push_back(c.get());
            continue;
        }
        switch (c->kind()) {
            case Component::Kind::Image: {
                auto* im = static_cast<Image*>(c.get());
                out.push_back({o, c.get(), im->sortingOrder, mask});
                // The picture itself was listed with the mask from above; its own clipping starts
                // with the children. An inner mask replaces the outer one, it is not combined with
                // it.
                if (im->clipChildren) childMask = o;
                break;
            }
            case Component::Kind::Label: out.push_back({o, c.get(), static_cast<Label*>(c.get())->sortingOrder, mask}); break;
            case Component::Kind::Particles:
                out.push_back({o, c.get(), static_cast<Particles*>(c.get())->sortingOrder, mask});
                break;
            default: break;
        }
    }
    for (Object* k : o->children_) collectDrawables(k, childMask, out, disabled);
}

void EngineRoom::drawList(std::vector<Drawable>& out) const {
    thread_local std::vector<const Component*> disabled;
    drawList(out, disabled);
}

void EngineRoom::drawList(std::vector<Drawable>& out, std::vector<const Component*>& disabled) const {
    out.clear();
    disabled.clear();
    for (Object* r : roots_) collectDrawables(r, nullptr, out, &disabled);
    // A stable sort by sorting order. Scenes use a handful of orders: gather each in turn.
    int orders[16];
    int count = 0;
    bool sorted = true;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int v = out[i].sortingOrder;
        if (i > 0 && v < out[i - 1].sortingOrder) sorted = false;
        // A count of 17 marks "more than 16 orders". The test on count comes first, so the search
        // never reads past the array once that mark is set.
        if (count <= 16 && std::find(orders, orders + count, v) == orders + count) {
            if (count < 16) orders[count] = v;
            ++count;
        }
    }
    // The walk already gave the right order, so nothing needs to move.
    if (sorted) return;
    if (count > 16) {
        std::stable_sort(out.begin(), out.end(), [](const Drawable& a, const Drawable& b) { return a.sortingOrder < b.sortingOrder; });
        return;
    }
    std::sort(orders, orders + count);
    thread_local std::vector<Drawable> gathered;
    gathered.clear();
    gathered.reserve(out.size());
    // One pass per order keeps hierarchy order among equals: 5, 0, 5, 2 gives the orders 0, 2, 5,
    // and both fives come out last in the order they were found.
    for (int k = 0; k < count; ++k)
        for (const Drawable& d : out)
            if (d.sortingOrder == orders[k]) gathered.push_back(d);
    out.swap(gathered);
}

std::vector<Drawable> EngineRoom::drawList() const {
    std::vector<Drawable> out;
    drawList(out);
    return out;
}

namespace {
bool takesPressesInHierarchy(const Object* o) {
    for (; o; o = o->parent())
        if (!o->takesPresses()) return false;
    return true;
}
}  // namespace

Object* EngineRoom::hitTest(Vec2 world) const {
    std::vector<Drawable> list = drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->component->kind() != Component::Kind::Image) continue;
        auto* im = static_cast<Image*>(it->component);
        if (!im->raycastTarget || !takesPressesInHierarchy(it->object)) continue;
        // A picture scaled to nothing covers nothing.
        Vec3 sc = it->object->lossyScale();
        if (std::fabs(sc.x) < 1e-9f || std::fabs(sc.y) < 1e-9f) continue;
        Vec3 p = it->object->inverseTransformPoint({world.x, world.y, 0});
        if (hitRect(*im).contains({p.x, p.y})) return it->object;
    }
    return nullptr;
}

namespace {
bool handlesPointer(Object* o) {
    for (auto& c : o->components()) {
        if (c->kind() == Component::Kind::Button) return true;
        if (c->kind() == Component::Kind::Behaviour && static_cast<Behaviour*>(c.get())->takesPointer()) return true;
    }
    return false;
}
}  // namespace

Object* EngineRoom::pointerTarget(Object* o) {
    for (; o; o = o->parent())
        if (handlesPointer(o)) return o;
    return nullptr;
}

// The receivers are gathered before the first call, because a handler may add components to the
// target and so upset a loop over them. After that, a target destroyed by one handler gets no
// further calls.
void EngineRoom::deliverPointer(Object* target, int kind, const PointerEvent& ev) {
    if (!target || !target->alive()) return;
    std::vector<Behaviour*> bs;
    for (auto& c : target->components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (b->takesPointer() && b->enabled) bs.push_back(b);
    for (Behaviour* b : bs) {
        if (!target->alive()) return;
        switch (kind) {
            case 0: b->onPointerDown(ev); break;
            case 1: b->onBeginDrag(ev); break;
            case 2: b->onDrag(ev); break;
            case 3: b->onPointerUp(ev); break;
            case 4: b->onEndDrag(ev); break;
        }
    }
}

// A press fixes its target in pressed_, and later moves and the release go there wherever the
// pointer is. Events queued by a handler wait for the next frame.
void EngineRoom::deliverInput() {
    // Held still, the back key is not the game's.
    backDown_ = backQueued_ && !holdExcept_;
    // Cleared during a hold too, so a back key pressed then is dropped, not delayed.
    backQueued_ = false;
    if (backDown_) recordEvent("key", "back");
    std::vector<PointerInput> queue;
    queue.swap(pointerQueue_);
    for (const PointerInput& p : queue) {
        PointerEvent ev{p.world, p.screen};
        switch (p.type) {
            case PointerInput::Type::Down: {
                held_ = true;
                dragging_ = false;
                // This is a world point, so the drag threshold below is in world units.
                pressScreen_ = p.world;
                pressed_ = pointerTarget(hitTest(p.world));
                // Held still, only what is left running takes a press.
                if (holdExcept_ && pressed_ && !leftRunning(pressed_)) pressed_ = nullptr;
                if (!holdExcept_) ++pointerPresses_;
                if (Button* btn = pressed_ ? pressed_->get<Button>() : nullptr) btn->pressedLook = true;
                deliverPointer(pressed_, 0, ev);
                break;
            }
            case PointerInput::Type::Move: {
                if (!held_ || !pressed_ || (holdExcept_ && !leftRunning(pressed_))) break;
                // Measured from the press, so slow movement adds up: from (1, 1), a move to (1.03,
                // 1.03) is 0.042 away and does nothing, (1.04, 1.04) is 0.057 away and starts the
                // drag. That same move also delivers the first onDrag.
                if (!dragging_ && (p.world - pressScreen_).length() >= 0.05f) {
                    dragging_ = true;
                    deliverPointer(pressed_, 1, ev);
                }
                if (dragging_) deliverPointer(pressed_, 2, ev);
                break;
            }
            case PointerInput::Type::Up: {
                held_ = false;
                Object* target = pressed_;
                // Cleared before the handlers run, so pressedObject() is already null in
                // onPointerUp and in click calls.
                pressed_ = nullptr;
                if (!target || !target->alive() || (holdExcept_ && !leftRunning(target))) break;
                deliverPointer(target, 3, ev);
                if (Button* btn = target->get<Button>()) {
                    btn->pressedLook = false;
                    // A click needs the release to resolve to the same target, so sliding off the
                    // button cancels it, while a release on a child picture without a handler of
                    // its own still counts.
                    Object* over = pointerTarget(hitTest(p.world));
                    if (btn->interactable && over == target && target->activeInHierarchy()) {
                        // Copied, since a call may change the button's list while it is being
                        // walked.
                        auto calls = btn->onClick;
                        for (auto& call : calls)
                            if (call.call) call.call();
                    }
                }
                // The end of a drag comes after the click; dragging does not prevent a click.
                if (dragging_) deliverPointer(target, 4, ev);
                dragging_ = false;
                break;
            }
        }
    }
}

}  // namespace engine
