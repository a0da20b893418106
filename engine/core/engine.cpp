// The engine's objects (made, copied, woken, kept, found, removed), scene loads, events and the log.
//
// Sections: the engine and its services · objects made and copied · bookkeeping · removal and
// objects kept across loads · the game held still · scenes · finding objects · scene loads · events
// and the log.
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
// What Engine::current() returns. A new engine remembers the one before it in previous_ and its
// destructor puts that one back, so engines can be nested.
Engine* g_current = nullptr;

// Points the references of copied behaviours at the copies of the objects they referred to.
class Remapper : public FieldsAdapter {
public:
    explicit Remapper(const std::map<Object*, Object*>& m) : map_(m) {}
    // A reference not found in the map, null included, is left as it is: a copy goes on pointing
    // at the same outside object as its source.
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

// ---- the engine and its services ----

Engine::Engine() {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Sounds are told while their objects still exist, and physics is cleared before the members
    // go, since bodies and areas carry native pointers that physics owns.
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

void EngineRoom::setPhysics(std::unique_ptr<PhysicsSystem> p) { physics_ = std::move(p); }

// ---- objects made and copied ----

Object* EngineRoom::newObject(const std::string& name, Object* parent, bool isTemplate) {
    auto obj = std::make_unique<Object>(&self(), nextId_++, name);
    Object* raw = obj.get();
    // A child of a template is a template too, whatever the caller asked for. Templates are owned
    // by their own list and a parentless one never enters roots_, so walks from the roots don't
    // meet it.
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
    return raw;
}

Object* Engine::createObject(const std::string& name, Object* parent) {
    Object* o = newObject(name, parent, false);
    // During a scene build nothing wakes yet; the object is noted for endBuild().
    if (building_) built_.push_back(o);
    return o;
}

Object* EngineRoom::createTemplate(const std::string& name, Object* parent) { return newObject(name, parent, true); }

Object* EngineRoom::copyTree(Object* src, Object* parent, std::map<Object*, Object*>& map) {
    Object* dst = newObject(src->name, parent, false);
    dst->copy_ = true;
    map[src] = dst;
    dst->active_ = src->active_;
    dst->takesPresses_ = src->takesPresses_;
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
    // A removed parent counts as none, so the copy becomes a root.
    if (parent && !parent->alive()) parent = nullptr;
    std::map<Object*, Object*> map;
    Object* root = copyTree(tmpl, parent, map);
    // References are redirected only once the whole tree is copied, since a behaviour may refer to
    // a part that is copied after it, and before waking, so that awake() already sees the copy's
    // own parts.
    for (auto& [src, dst] : map)
        for (auto& c : dst->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                Remapper r(map);
                b->describe(r);
            }
    // During a build endBuild() wakes the copy later; an inactive copy sleeps until onActivated().
    if (building_)
        built_.push_back(root);
    else if (root->activeInHierarchy())
        awakeTree(root);
    return root;
}

void EngineRoom::awakeTree(Object* obj) {
    // An inactive object stops the walk for its whole subtree, which wakes when the object is
    // activated.
    if (!obj->alive() || obj->template_ || !obj->activeInHierarchy()) return;
    // Components added while waking (rare) are woken by onComponentAdded.
    size_t n = obj->components_.size();
    // Goes by index because awake() may add components and so move the vector's storage. The bound
    // n leaves out the added ones, and the second test covers a list that has become shorter.
    for (size_t i = 0; i < n && i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            if (!b->awoken) {
                // Set before the call, so that an awake() that leads back here, for instance by
                // activating its own object, isn't run a second time.
                b->awoken = true;
                b->awake();
            }
        } else if (auto* s = dynamic_cast<Sound*>(c)) {
            s->onAwake();
        }
        // awake() can remove its own object at once, as keepOnlyOne() does with a duplicate; the
        // remaining components and the children must then stay asleep.
        if (!obj->alive()) return;
    }
    // Walks a copy, since waking a child may change the list. A child removed meanwhile is still
    // allocated, because destroyNow() only marks it, and is skipped by the alive() test.
    std::vector<Object*> kids = obj->children_;
    for (Object* k : kids) awakeTree(k);
}

void EngineRoom::endBuild() {
    // Cleared before anything wakes, so that objects made from within awake() wake at once instead
    // of joining a list that has already been taken.
    building_ = false;
    std::vector<Object*> built;
    built.swap(built_);
    // Only the tops of the built trees are woken here. If A and its child B were both built, A is
    // woken and awakeTree() reaches B from it.
    for (Object* o : built)
        if (o->alive() && (!o->parent_ || std::find(built.begin(), built.end(), o->parent_) == built.end())) awakeTree(o);
}

// ---- bookkeeping ----

void EngineRoom::onComponentAdded(Object& obj, Component& c) {
    structureChanged();
    if (dynamic_cast<Body*>(&c) || dynamic_cast<Area*>(&c)) {
        if (!obj.template_ && std::find(physicsObjects_.begin(), physicsObjects_.end(), &obj) == physicsObjects_.end())
            physicsObjects_.push_back(&obj);
    }
    // These cases wake later, through endBuild() or onActivated(); a template never wakes itself,
    // only its copies do.
    if (building_ || obj.template_ || !obj.activeInHierarchy()) return;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->awoken = true;
        b->awake();
    }
}

void EngineRoom::onActivated(Object& obj) {
    structureChanged();
    // Behaviours that woke before are passed over by their awoken flag, but sounds get onAwake()
    // at each activation.
    if (!building_) awakeTree(&obj);
}

// Must be called before the order changes, as it takes a copy of the current one. Further calls
// for the same parent keep the first copy; a null parent stands for the roots.
void EngineRoom::noteReorder(Object* parent) {
    for (const auto& [p, before] : reordered_)
        if (p == parent) return;
    reordered_.emplace_back(parent, parent ? parent->children_ : roots_);
}

void EngineRoom::settleReorders() {
    // Compares each list with its first copy, so A, B turned into B, A and back again changes
    // nothing. One real difference, or a removed parent, is enough to raise the version, once for
    // the whole batch.
    for (const auto& [p, before] : reordered_)
        if (!(p ? (p->alive() && p->children_ == before) : roots_ == before)) {
            ++structureVersion_;
            break;
        }
    reordered_.clear();
}

void EngineRoom::onDeactivated(Object& obj) {
    structureChanged();
    // Covers the whole subtree, since children go inactive with their parent: physics drops them,
    // their sounds stop and a press held on one of them is forgotten.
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

// ---- removal and objects kept across loads ----

void Engine::destroy(Object* obj, float delaySeconds) {
    if (!obj || !obj->alive() || obj->template_) return;
    // A due time of -1 means the end of this frame. A delay of 2 asked for at time 10 is due at
    // 12. Queuing an object twice does no harm, as destroyNow() ignores one already removed.
    removals_.push_back({obj, delaySeconds > 0 ? time_ + double(delaySeconds) : -1.0});
}

void EngineRoom::destroyNow(Object* obj) {
    if (!obj || !obj->alive() || obj->template_) return;
    if (obj == holdExcept_) self().releaseHold();  // what held the game still goes
    // Children go first, from a copy of the list, because each one erases itself from children_.
    std::vector<Object*> kids = obj->children_;
    for (Object* k : kids) destroyNow(k);
    for (auto& c : obj->components_)
        if (auto* s = dynamic_cast<Sound*>(c.get())) s->onDestroyed();
    if (physics_) physics_->forget(*obj);
    auto& siblings = obj->parent_ ? obj->parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), obj), siblings.end());
    physicsObjects_.erase(std::remove(physicsObjects_.begin(), physicsObjects_.end(), obj), physicsObjects_.end());
    if (pressed_ == obj) pressed_ = nullptr;
    // The object is only marked and detached here; its memory stays in objects_, so pointers to it
    // can still be asked alive() until that list lets it go.
    obj->destroyed_ = true;
    obj->parent_ = nullptr;
    obj->transformStamp_ = ++transformEpoch_;
    obj->children_.clear();
    structureChanged();
}

void Engine::keepAcrossLoads(Object* obj) {
    if (!obj || !obj->alive() || obj->template_) return;
    // Only whole trees can be kept: keep the object's root.
    while (obj->parent_) obj = obj->parent_;
    obj->keep_ = true;
}

Object* Engine::keepOnlyOne(Object* obj) {
    // An object with a parent is returned as it is and isn't marked as kept; only roots take part.
    if (!obj || !obj->alive() || obj->template_ || obj->parent_) return obj;
    for (Object* r : roots_)
        if (r != obj && r->keep_ && r->alive() && r->name == obj->name) {
            // This changes roots_ under the loop, which is why the function returns straight after
            // it.
            destroyNow(obj);
            return r;
        }
    obj->keep_ = true;
    return obj;
}

namespace {
void markKept(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (Object* k : o->children()) markKept(k, out);
}
}  // namespace

// ---- the game held still ----

void Engine::holdStillExcept(Object* except) {
    if (!except || !except->alive()) return;
    // Sounds are paused only when a hold begins; a second call while held just changes which
    // object may run.
    if (!holdExcept_) holdSounds(true);
    holdExcept_ = except;
}

void Engine::releaseHold() {
    if (!holdExcept_) return;
    holdExcept_ = nullptr;
    holdSounds(false);
}

void EngineRoom::holdSounds(bool hold) {
    // The kind test lets this use static_cast, and removed objects still in the lists are passed
    // over.
    for (auto* list : {&objects_, &kept_})
        for (auto& o : *list) {
            if (!o->alive()) continue;
            for (auto& c : o->components_)
                if (c->kind() == Component::Kind::Sound) {
                    auto* s = static_cast<Sound*>(c.get());
                    if (hold)
                        s->holdPause();
                    else
                        s->holdResume();
                }
        }
}

// ---- scenes ----

void EngineRoom::unloadScene() {
    // Released first, so that sounds on kept objects don't stay paused into the next scene.
    self().releaseHold();
    // What goes is told first, while everything is still in place.
    std::vector<Behaviour*> told = orderedBehaviours();
    for (Behaviour* b : told) {
        // Only behaviours that have started are told, and runnable() is asked anew each time
        // because an earlier callback may have changed things.
        if (!runnable(b) || !b->started) continue;
        Object* root = b->object();
        while (root->parent_) root = root->parent_;
        // keep_ is set on roots only, so the root decides for the whole tree.
        if (!root->keep_) b->onSceneUnload();
    }
    // A copy, since destroyNow() erases from roots_. What is left there afterwards is the kept
    // roots, from which the kept objects are gathered.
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
    // Removals hold plain pointers, so those of freed objects must go too. A delayed removal of a
    // kept object stays due.
    removals_.erase(std::remove_if(removals_.begin(), removals_.end(),
                                   [&](const Removal& r) { return std::find(kept.begin(), kept.end(), r.obj) == kept.end(); }),
                    removals_.end());
    // Waiting end-of-frame calls are dropped altogether, including those asked for by kept
    // objects, since they may hold pointers into the old scene.
    endOfFrame_.clear();
    reordered_.clear();
    pressed_ = nullptr;
    dragging_ = false;
    held_ = false;
    pointerQueue_.clear();
    structureChanged();
}

// ---- finding objects ----

void EngineRoom::collect(Object* o, std::vector<Object*>& out) const {
    // A parent comes before its children, and inactive objects are included.
    out.push_back(o);
    for (Object* k : o->children_) collect(k, out);
}

std::vector<Object*> EngineRoom::liveObjects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    for (Object* r : roots_) collect(r, out);
    return out;
}

Object* Engine::find(const std::string& name) const {
    // Pushing in reverse makes the stack give hierarchy order: with roots A and B, and C under A,
    // the visits go A, C, B. An inactive object hides everything below it.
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

Object* EngineRoom::byId(int id) const {
    // Removed objects can still be in objects_, hence the alive() test.
    for (auto& o : objects_)
        if (o->id_ == id && o->alive()) return o.get();
    for (auto& o : templates_)
        if (o->id_ == id) return o.get();
    return nullptr;
}

const std::vector<Behaviour*>& EngineRoom::orderedBehaviours() {
    // The list is cached, and executionOrder() is read only when it is rebuilt. The reference is
    // to the cache itself, so a caller whose callbacks may change objects should walk a copy, as
    // unloadScene() does.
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
    // Sorts by execution order, then creation, then place on the object: order -1 created ninth
    // runs before order 0 created fifth.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.created != b.created) return a.created < b.created;
        return a.index < b.index;
    });
    for (auto& e : entries) ordered_.push_back(e.b);
    return ordered_;
}

// ---- scene loads ----

void Engine::requestScene(const std::string& name) {
    // With no check set, any name is accepted here.
    if (sceneCheck_ && !sceneCheck_(name)) {
        log("scene \"" + name + "\" does not exist: the load is refused and scene \"" + sceneName_ + "\" stays");
        return;
    }
    // Only one name is held, so a later request before the load replaces an earlier one.
    pendingScene_ = name;
    recordEvent("scene-request", name);
}

void EngineRoom::buildInto(Engine& scratch, const std::string& name) const {
    if (!builder_) throw std::logic_error("the engine has no scene loader");
    if (sceneCheck_ && !sceneCheck_(name)) throw std::runtime_error("scene \"" + name + "\" does not exist");
    scratch.beginBuild();
    builder_(scratch, name);
    // Every object and picture switched on and seen (nothing wakes while it builds): what the
    // scene's scripts show later (a dim fading in, a panel) is among what it draws.
    for (Object* o : scratch.liveObjects()) {
        o->setActive(true);
        for (auto& c : o->components()) {
            c->enabled = true;
            if (auto* im = dynamic_cast<Image*>(c.get()); im && im->color.a <= 0) im->color.a = 1;
            if (auto* lb = dynamic_cast<Label*>(c.get()); lb && lb->color.a <= 0) lb->color.a = 1;
        }
    }
}

void EngineRoom::loadSceneNow(const std::string& name) {
    unloadScene();
    sceneName_ = name;
    sceneLoadFrame_ = frameCount_;
    drawRate_ = 0;
    if (!builder_) throw std::logic_error("the engine has no scene loader");
    building_ = true;
    built_.clear();
    try {
        builder_(self(), name);
    } catch (...) {
        building_ = false;
        built_.clear();
        unloadScene();
        throw;
    }
    recordEvent("scene", name);
    endBuild();
}

// ---- events and the log ----

void EngineRoom::recordEvent(const std::string& kind, const std::string& detail) {
    events_.push_back({frameCount_, kind, detail});
    // Keeps the latest 20000 events: the 20001st pushes out the oldest.
    if (events_.size() > 20000) events_.pop_front();
}

void Engine::log(const std::string& line) {
    // Recorded first, so the line is in the events whether or not a sink is set; stderr is used
    // only without one.
    recordEvent("log", line);
    if (logSink_)
        logSink_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void Engine::debugLog(const std::string& line) { recordEvent("debug", line); }

}  // namespace engine
