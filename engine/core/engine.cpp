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

namespace {
Engine* g_current = nullptr;

// Points the references of copied behaviours at the copies of the objects they referred to.
class Remapper : public FieldsAdapter {
public:
    explicit Remapper(const std::map<Object*, Object*>& m) : map_(m) {}
    void object(const char*, Object*& ref) override {
        auto it = map_.find(ref);
        if (it != map_.end()) ref = it->second;
    }
    void objects(const char*, std::vector<Object*>& refs) override {
        for (auto& r : refs) object("", r);
    }

private:
    const std::map<Object*, Object*>& map_;
};
}  // namespace

Engine::Engine() : previous_(g_current) { g_current = this; }

Engine::~Engine() {
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (auto* s = dynamic_cast<Sound*>(c.get())) s->onDestroyed();
    if (physics_) physics_->clear();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
bool Engine::hasCurrent() { return g_current != nullptr; }

Store& Engine::store() const {
    if (!store_) throw std::logic_error("the engine has no player-state store");
    return *store_;
}
Device& Engine::device() const {
    if (!device_) throw std::logic_error("the engine has no device services");
    return *device_;
}

void Engine::setPhysics(std::unique_ptr<PhysicsSystem> p) { physics_ = std::move(p); }

Object* Engine::newObject(const std::string& name, Object* parent, bool isTemplate) {
    auto obj = std::make_unique<Object>(this, nextId_++, name);
    Object* raw = obj.get();
    raw->template_ = isTemplate || (parent && parent->template_);
    raw->order_ = nextOrder_++;
    raw->transformStamp_ = ++transformEpoch_;
    (raw->template_ ? templates_ : objects_).push_back(std::move(obj));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else if (!raw->template_) {
        roots_.push_back(raw);
    }
    structureChanged();
    markChanged();
    return raw;
}

Object* Engine::createObject(const std::string& name, Object* parent) {
    Object* o = newObject(name, parent, false);
    if (building_) built_.push_back(o);
    return o;
}

Object* Engine::createTemplate(const std::string& name, Object* parent) { return newObject(name, parent, true); }

Object* Engine::copyTree(Object* src, Object* parent, std::map<Object*, Object*>& map) {
    Object* dst = newObject(src->name, parent, false);
    dst->copy_ = true;
    map[src] = dst;
    dst->active_ = src->active_;
    dst->localPos_ = src->localPos_;
    dst->localRot_ = src->localRot_;
    dst->localScale_ = src->localScale_;
    dst->transformStamp_ = ++transformEpoch_;
    for (auto& c : src->components_) {
        auto copy = c->clone();
        copy->owner_ = dst;
        Component* raw = copy.get();
        if (auto* b = dynamic_cast<Behaviour*>(raw)) b->awoken = b->started = false;
        dst->components_.push_back(std::move(copy));
        if (dynamic_cast<Body*>(raw) || dynamic_cast<Area*>(raw)) {
            if (std::find(physicsObjects_.begin(), physicsObjects_.end(), dst) == physicsObjects_.end())
                physicsObjects_.push_back(dst);
        }
    }
    for (Object* child : src->children_) copyTree(child, dst, map);
    return dst;
}

Object* Engine::instantiate(Object* tmpl, Object* parent) {
    if (!tmpl) throw std::invalid_argument("instantiate: no template");
    if (parent && !parent->alive()) parent = nullptr;
    std::map<Object*, Object*> map;
    Object* root = copyTree(tmpl, parent, map);
    for (auto& [src, dst] : map)
        for (auto& c : dst->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                Remapper r(map);
                b->describe(r);
            }
    if (building_)
        built_.push_back(root);
    else if (root->activeInHierarchy())
        awakeTree(root);
    return root;
}

void Engine::awakeTree(Object* obj) {
    if (!obj->alive() || obj->template_ || !obj->activeInHierarchy()) return;
    // Components added while waking (rare) are woken by onComponentAdded.
    size_t n = obj->components_.size();
    for (size_t i = 0; i < n && i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            if (!b->awoken) {
                b->awoken = true;
                b->awake();
            }
        } else if (auto* s = dynamic_cast<Sound*>(c)) {
            s->onAwake();
        }
        if (!obj->alive()) return;
    }
    std::vector<Object*> kids = obj->children_;
    for (Object* k : kids) awakeTree(k);
}

void Engine::endBuild() {
    building_ = false;
    std::vector<Object*> built;
    built.swap(built_);
    for (Object* o : built)
        if (o->alive() && (!o->parent_ || std::find(built.begin(), built.end(), o->parent_) == built.end())) awakeTree(o);
}

void Engine::onComponentAdded(Object& obj, Component& c) {
    structureChanged();
    markChanged();
    if (dynamic_cast<Body*>(&c) || dynamic_cast<Area*>(&c)) {
        if (!obj.template_ && std::find(physicsObjects_.begin(), physicsObjects_.end(), &obj) == physicsObjects_.end())
            physicsObjects_.push_back(&obj);
    }
    if (building_ || obj.template_ || !obj.activeInHierarchy()) return;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->awoken = true;
        b->awake();
    }
}

void Engine::onActivated(Object& obj) {
    structureChanged();
    if (!building_) awakeTree(&obj);
}

void Engine::noteReorder(Object* parent) {
    for (const auto& [p, before] : reordered_)
        if (p == parent) return;
    reordered_.emplace_back(parent, parent ? parent->children_ : roots_);
}

void Engine::settleReorders() {
    for (const auto& [p, before] : reordered_)
        if (!(p ? (p->alive() && p->children_ == before) : roots_ == before)) {
            ++structureVersion_;
            break;
        }
    reordered_.clear();
}

void Engine::onDeactivated(Object& obj) {
    structureChanged();
    std::vector<Object*> stack{&obj};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (physics_) physics_->forget(*o);
        for (auto& c : o->components_)
            if (auto* s = dynamic_cast<Sound*>(c.get())) s->stop();
        if (pressed_ == o) pressed_ = nullptr;
        for (Object* k : o->children_) stack.push_back(k);
    }
}

void Engine::destroy(Object* obj, float delaySeconds) {
    if (!obj || !obj->alive() || obj->template_) return;
    removals_.push_back({obj, delaySeconds > 0 ? time_ + double(delaySeconds) : -1.0});
}

void Engine::destroyNow(Object* obj) {
    if (!obj || !obj->alive() || obj->template_) return;
    std::vector<Object*> kids = obj->children_;
    for (Object* k : kids) destroyNow(k);
    for (auto& c : obj->components_)
        if (auto* s = dynamic_cast<Sound*>(c.get())) s->onDestroyed();
    if (physics_) physics_->forget(*obj);
    auto& siblings = obj->parent_ ? obj->parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), obj), siblings.end());
    physicsObjects_.erase(std::remove(physicsObjects_.begin(), physicsObjects_.end(), obj), physicsObjects_.end());
    if (pressed_ == obj) pressed_ = nullptr;
    obj->destroyed_ = true;
    obj->parent_ = nullptr;
    obj->transformStamp_ = ++transformEpoch_;
    obj->children_.clear();
    structureChanged();
    markChanged();
}

void Engine::keepAcrossLoads(Object* obj) {
    if (!obj || !obj->alive() || obj->template_) return;
    // Only whole trees can be kept: keep the object's root.
    while (obj->parent_) obj = obj->parent_;
    obj->keep_ = true;
}

Object* Engine::keepOnlyOne(Object* obj) {
    if (!obj || !obj->alive() || obj->template_ || obj->parent_) return obj;
    for (Object* r : roots_)
        if (r != obj && r->keep_ && r->alive() && r->name == obj->name) {
            destroyNow(obj);
            return r;
        }
    obj->keep_ = true;
    return obj;
}

namespace {
bool runnable(Behaviour* b) {
    Object* o = b->object();
    return o && o->alive() && b->enabled && o->activeInHierarchy();
}

void markKept(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (Object* k : o->children()) markKept(k, out);
}
}  // namespace

void Engine::unloadScene() {
    // What goes is told first, while everything is still in place.
    std::vector<Behaviour*> told = orderedBehaviours();
    for (Behaviour* b : told) {
        if (!runnable(b) || !b->started) continue;
        Object* root = b->object();
        while (root->parent_) root = root->parent_;
        if (!root->keep_) b->onSceneUnload();
    }
    std::vector<Object*> roots = roots_;
    for (Object* r : roots)
        if (!r->keep_) destroyNow(r);
    std::vector<Object*> kept;
    for (Object* r : roots_) markKept(r, kept);
    // Free the memory of everything that is gone; kept trees stay.
    std::vector<std::unique_ptr<Object>> keep;
    for (auto& o : objects_)
        if (std::find(kept.begin(), kept.end(), o.get()) != kept.end()) keep.push_back(std::move(o));
    objects_.clear();
    objects_ = std::move(keep);
    templates_.clear();
    removals_.erase(std::remove_if(removals_.begin(), removals_.end(),
                                   [&](const Removal& r) { return std::find(kept.begin(), kept.end(), r.obj) == kept.end(); }),
                    removals_.end());
    endOfFrame_.clear();
    reordered_.clear();
    pressed_ = nullptr;
    dragging_ = false;
    held_ = false;
    pointerQueue_.clear();
    structureChanged();
    markChanged();
}

void Engine::collect(Object* o, std::vector<Object*>& out) const {
    out.push_back(o);
    for (Object* k : o->children_) collect(k, out);
}

std::vector<Object*> Engine::liveObjects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    for (Object* r : roots_) collect(r, out);
    return out;
}

Object* Engine::find(const std::string& name) const {
    std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->active_) continue;
        if (o->name == name) return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

Object* Engine::findIncludingInactive(const std::string& name) const {
    for (Object* o : liveObjects())
        if (o->name == name) return o;
    return nullptr;
}

Object* Engine::findTemplate(const std::string& name) const {
    for (auto& t : templates_)
        if (!t->parent_ && t->name == name) return t.get();
    return nullptr;
}

Object* Engine::byId(int id) const {
    for (auto& o : objects_)
        if (o->id_ == id && o->alive()) return o.get();
    for (auto& o : templates_)
        if (o->id_ == id) return o.get();
    return nullptr;
}

const std::vector<Behaviour*>& Engine::orderedBehaviours() {
    if (!orderDirty_) return ordered_;
    orderDirty_ = false;
    ordered_.clear();
    struct Entry {
        int order;
        long long created;
        size_t index;
        Behaviour* b;
    };
    std::vector<Entry> entries;
    for (Object* o : liveObjects())
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (o->components_[i]->kind() == Component::Kind::Behaviour) {
                auto* b = static_cast<Behaviour*>(o->components_[i].get());
                entries.push_back({b->executionOrder(), o->order_, i, b});
            }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.created != b.created) return a.created < b.created;
        return a.index < b.index;
    });
    for (auto& e : entries) ordered_.push_back(e.b);
    return ordered_;
}


void Engine::frame(float dt) {
    if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    if (dt < 0) dt = 0;
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;

    // Physics at the fixed step, as many steps as this frame covers.
    physicsClock_ += dt;
    while (physicsClock_ + 1e-7 >= fixedDeltaTime_) {
        physicsClock_ -= fixedDeltaTime_;
        if (physics_) physics_->step(fixedDeltaTime_);
    }

    deliverInput();

    std::vector<Behaviour*> list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runnable(b) && !b->started) {
            b->started = true;
            b->start();
        }
    list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runnable(b) && b->started) b->update();
    list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runnable(b) && b->started) b->lateUpdate();

    // End of the frame: routines, due removals, a requested scene load, the store.
    std::vector<std::function<void()>> routines;
    routines.swap(endOfFrame_);
    for (auto& r : routines) r();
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
    if (!pendingScene_.empty()) {
        std::string next;
        next.swap(pendingScene_);
        loadSceneNow(next);
    }
    backDown_ = false;
}

void Engine::notifyLeaving() {
    std::vector<Behaviour*> list = orderedBehaviours();
    for (Behaviour* b : list)
        if (runnable(b) && b->started) b->onLeaving();
}

void Engine::requestScene(const std::string& name) {
    if (sceneCheck_ && !sceneCheck_(name)) {
        log("scene \"" + name + "\" does not exist: the load is refused and scene \"" + sceneName_ + "\" stays");
        return;
    }
    pendingScene_ = name;
    recordEvent("scene-request", name);
}

void Engine::loadSceneNow(const std::string& name) {
    unloadScene();
    sceneName_ = name;
    sceneLoadFrame_ = frameCount_;
    if (!builder_) throw std::logic_error("the engine has no scene loader");
    building_ = true;
    built_.clear();
    try {
        builder_(*this, name);
    } catch (...) {
        building_ = false;
        built_.clear();
        unloadScene();
        throw;
    }
    recordEvent("scene", name);
    endBuild();
}

void Engine::recordEvent(const std::string& kind, const std::string& detail) {
    events_.push_back({frameCount_, kind, detail});
    if (events_.size() > 20000) events_.pop_front();
}

void Engine::log(const std::string& line) {
    recordEvent("log", line);
    if (logSink_)
        logSink_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void Engine::collectDrawables(Object* o, Object* mask, std::vector<Drawable>& out, std::vector<const Component*>* disabled) {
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

void Engine::drawList(std::vector<Drawable>& out) const {
    thread_local std::vector<const Component*> disabled;
    drawList(out, disabled);
}

void Engine::drawList(std::vector<Drawable>& out, std::vector<const Component*>& disabled) const {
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
        if (count <= 16 && std::find(orders, orders + count, v) == orders + count) {
            if (count < 16) orders[count] = v;
            ++count;
        }
    }
    if (sorted) return;
    if (count > 16) {
        std::stable_sort(out.begin(), out.end(), [](const Drawable& a, const Drawable& b) { return a.sortingOrder < b.sortingOrder; });
        return;
    }
    std::sort(orders, orders + count);
    thread_local std::vector<Drawable> gathered;
    gathered.clear();
    gathered.reserve(out.size());
    for (int k = 0; k < count; ++k)
        for (const Drawable& d : out)
            if (d.sortingOrder == orders[k]) gathered.push_back(d);
    out.swap(gathered);
}

std::vector<Drawable> Engine::drawList() const {
    std::vector<Drawable> out;
    drawList(out);
    return out;
}

Object* Engine::hitTest(Vec2 world) const {
    std::vector<Drawable> list = drawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->component->kind() != Component::Kind::Image) continue;
        auto* im = static_cast<Image*>(it->component);
        if (!im->raycastTarget) continue;
        // A picture scaled to nothing covers nothing.
        Vec3 sc = it->object->lossyScale();
        if (std::fabs(sc.x) < 1e-9f || std::fabs(sc.y) < 1e-9f) continue;
        Vec3 p = it->object->inverseTransformPoint({world.x, world.y, 0});
        float x0 = -im->pivot.x * im->size.x, y0 = -im->pivot.y * im->size.y;
        if (p.x >= x0 && p.x <= x0 + im->size.x && p.y >= y0 && p.y <= y0 + im->size.y) return it->object;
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

Object* Engine::pointerTarget(Object* o) {
    for (; o; o = o->parent())
        if (handlesPointer(o)) return o;
    return nullptr;
}

void Engine::deliverPointer(Object* target, int kind, const PointerEvent& ev) {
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

void Engine::deliverInput() {
    backDown_ = backQueued_;
    backQueued_ = false;
    if (backDown_) recordEvent("key", "back");
    std::vector<PointerInput> queue;
    queue.swap(pointerQueue_);
    for (const PointerInput& p : queue) {
        PointerEvent ev{p.world, p.screen};
        switch (p.type) {
            case PointerInput::Type::Down: {
                held_ = true;
                ++pointerPresses_;
                dragging_ = false;
                pressScreen_ = p.world;
                pressed_ = pointerTarget(hitTest(p.world));
                if (Button* btn = pressed_ ? pressed_->get<Button>() : nullptr) btn->pressedLook = true;
                deliverPointer(pressed_, 0, ev);
                break;
            }
            case PointerInput::Type::Move: {
                if (!held_ || !pressed_) break;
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
                pressed_ = nullptr;
                if (!target || !target->alive()) break;
                deliverPointer(target, 3, ev);
                if (Button* btn = target->get<Button>()) {
                    btn->pressedLook = false;
                    Object* over = pointerTarget(hitTest(p.world));
                    if (btn->interactable && over == target && target->activeInHierarchy()) {
                        auto calls = btn->onClick;
                        for (auto& call : calls)
                            if (call.call) call.call();
                    }
                }
                if (dragging_) deliverPointer(target, 4, ev);
                dragging_ = false;
                markChanged();
                break;
            }
        }
    }
}

}  // namespace engine
