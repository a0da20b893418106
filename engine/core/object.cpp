// Objects: names, the active flag, parents and ordered children, transforms through the parents, components.
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

Object::Object(Engine* engine, int id, std::string n) : name(std::move(n)), engine_(engine), id_(id) {}
Object::~Object() = default;

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return !destroyed_;
}

void Object::setActive(bool on) {
    if (active_ == on) return;
    // Compared with the state afterwards, so switching an object under an inactive parent changes
    // its flag but calls neither hook.
    bool before = activeInHierarchy();
    active_ = on;
    engine_->structureChanged();
    if (template_) return;
    bool after = activeInHierarchy();
    if (!before && after) engine_->onActivated(*this);
    if (before && !after) engine_->onDeactivated(*this);
}

void Object::setParent(Object* p, bool keepWorld) {
    // Setting the same parent again just moves the object to the end of its siblings; its
    // transform stays.
    if (p == parent_ && p) {
        setSiblingIndex(int(p->children_.size()) - 1);
        return;
    }
    if (p && (p == this || p->isDescendantOf(this))) return;  // no cycles
    // Read before relinking, because world values are worked out through parent_.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
    // A template without a parent is not in roots_, so there is no list to take it from.
    if (!template_ || parent_) siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = p;
    if (p)
        p->children_.push_back(this);
    else if (!template_)
        engine_->roots_.push_back(this);
    if (keepWorld) {
        // parent_ is already the new one, so these setters convert into its space. For the scale,
        // a world 2 under a parent of 4 becomes a local 0.5, and an axis the parent scales to 0
        // becomes 0.
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
        setLocalScale({ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0});
    }
    // Called even if the setters found equal local values and returned early, since the new parent
    // can change the world values all the same.
    transformChanged();
    engine_->structureChanged();
}

int Object::siblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : int(it - siblings.begin());
}

void Object::setSiblingIndex(int index) {
    auto& siblings = parent_ ? parent_->children_ : engine_->roots_;
    // Already there (the board puts its cells in order every frame): nothing to look for.
    if (!siblings.empty() && siblings[std::size_t(std::clamp(index, 0, int(siblings.size()) - 1))] == this) return;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return;
    int from = int(it - siblings.begin());
    int last = int(siblings.size()) - 1;
    // Out-of-range indices go to the nearest end: 9 among four siblings means 3.
    int to = std::clamp(index, 0, last);
    if (from == to) return;
    // Execution order does not follow sibling order, so only the picture (and its order) changes,
    // if the children are in another order when the frame ends.
    engine_->noteReorder(parent_);
    siblings.erase(it);
    // The index counts places after the removal: moving A to 2 in A B C D gives B C A D.
    siblings.insert(siblings.begin() + to, this);
}

void Object::transformChanged() {
    ++transformVersion_;
    // The stamp comes from one counter for the whole engine, so a later change has a higher stamp,
    // whichever object it was on.
    transformStamp_ = ++engine_->transformEpoch_;
}

bool Object::isDescendantOf(const Object* other) const {
    // Starts at the parent, so an object is not its own descendant; setParent() tests that case
    // separately.
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == other) return true;
    return false;
}

void Object::setLocalPosition(Vec3 p) {
    if (localPos_ == p) return;
    localPos_ = p;
    transformChanged();
}
void Object::setLocalRotation(Quat q) {
    if (localRot_ == q) return;
    localRot_ = q;
    transformChanged();
}
void Object::setLocalScale(Vec3 s) {
    if (localScale_ == s) return;
    localScale_ = s;
    transformChanged();
}

Vec3 Object::transformPoint(Vec3 local) const {
    // Scale, then rotation, then position: with position (10, 0), 90 degrees and scale 2, the
    // local point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    Vec3 p = localPos_ + localRot_.rotate(localScale_.mul(local));
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Object::inverseTransformPoint(Vec3 world) const {
    // Undoes transformPoint() from the root downwards, with the steps reversed. An axis of scale 0
    // cannot be undone and gives 0.
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 q = localRot_.inverse().rotate(p - localPos_);
    return {localScale_.x != 0 ? q.x / localScale_.x : 0, localScale_.y != 0 ? q.y / localScale_.y : 0,
            localScale_.z != 0 ? q.z / localScale_.z : 0};
}

Vec3 Object::position() const {
    if (!parent_) return localPos_;
    const unsigned long long stamp = worldStamp();
    // The cached value is good while worldStamp() stays the same; rotation() and lossyScale() work
    // alike, with a stamp of their own.
    if (positionStamp_ != stamp) {
        worldPosition_ = parent_->transformPoint(localPos_);
        positionStamp_ = stamp;
    }
    return worldPosition_;
}

void Object::setPosition(Vec3 world) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world); }

Quat Object::rotation() const {
    if (!parent_) return localRot_;
    const unsigned long long stamp = worldStamp();
    if (rotationStamp_ != stamp) {
        worldRotation_ = parent_->rotation() * localRot_;
        rotationStamp_ = stamp;
    }
    return worldRotation_;
}

// World is parent times local, so the parent's inverse has to stand on the left.
void Object::setRotation(Quat world) { setLocalRotation(parent_ ? parent_->rotation().inverse() * world : world); }

Vec3 Object::lossyScale() const {
    if (!parent_) return localScale_;
    const unsigned long long stamp = worldStamp();
    if (scaleStamp_ != stamp) {
        // Multiplied axis by axis without regard to rotation: under a parent of scale (2, 1), a
        // child turned by 90 degrees still reports (2, 1).
        worldScale_ = parent_->lossyScale().mul(localScale_);
        scaleStamp_ = stamp;
    }
    return worldScale_;
}

Vec3 Object::up() const { return rotation().rotate({0, 1, 0}); }
Vec3 Object::right() const { return rotation().rotate({1, 0, 0}); }

// The delta follows the object's own axes but is not scaled, so its length is in world units.
void Object::translateSelf(Vec3 delta) { setPosition(position() + rotation().rotate(delta)); }
void Object::translateWorld(Vec3 delta) { setPosition(position() + delta); }
void Object::rotateZ(float degrees) { setLocalRotation(localRot_ * Quat::fromZDegrees(degrees)); }

Component* Object::addComponent(std::unique_ptr<Component> c) {
    // The owner is set before the engine is told, so onComponentAdded() gets an attached
    // component. The object keeps ownership; the caller gets a plain pointer.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->onComponentAdded(*this, *raw);
    return raw;
}

}  // namespace engine
