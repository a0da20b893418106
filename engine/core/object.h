#pragma once
// Objects: a name, an active flag, a parent with ordered children, a transform and components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;
class EngineRoom;

class Object {
public:
    Object(Engine* engine, int id, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int id() const { return id_; }
    Engine& engine() const { return *engine_; }

    // The game reads and writes names: the board's state lives in them.
    std::string name;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // While false, presses pass through this object and everything under it to what lies beneath,
    // though it still shows (a panel on its way out, its dim still fading).
    bool takesPresses() const { return takesPresses_; }
    void setTakesPresses(bool on) { takesPresses_ = on; }

    // False once destroyed; the object stays in memory until its scene is unloaded, so old
    // references never dangle, but it is out of the hierarchy and takes no part in anything.
    bool alive() const { return !destroyed_; }
    bool isTemplate() const { return template_; }
    // True for objects made by instantiate (copies of a template or of another object).
    bool isCopy() const { return copy_; }
    // True when the object's tree lives on across scene loads.
    bool keptAcrossLoads() const {
        const Object* o = this;
        while (o->parent_) o = o->parent_;
        return o->keep_;
    }

    // Hierarchy. The child order is the draw order among siblings.
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Appends this object as the last child of p (nullptr: a root). With keepWorld the world
    // placement is kept; otherwise the local placement is kept.
    void setParent(Object* p, bool keepWorld = false);
    int siblingIndex() const;
    void setSiblingIndex(int index);  // clamped to the sibling range
    bool isDescendantOf(const Object* other) const;

    // Local transform.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // World transform, derived through the parents.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 lossyScale() const;
    Vec3 transformPoint(Vec3 local) const;         // local point -> world
    Vec3 inverseTransformPoint(Vec3 world) const;  // world point -> local
    Vec3 up() const;     // the object's own +y axis in world space
    Vec3 right() const;  // the object's own +x axis in world space
    // Moves by delta given in the object's own axes (rotation only, like a step along "up").
    void translateSelf(Vec3 delta);
    void translateWorld(Vec3 delta);
    void rotateZ(float degrees);

    // Increments whenever the local transform of this object changes.
    unsigned transformVersion() const { return transformVersion_; }
    // A stamp that grows whenever the local transform of this object or of any of its parents
    // changes, or the object moves to another parent: equal stamps mean an unchanged world
    // placement. Stamps come from one counter of the engine, so they never repeat.
    unsigned long long worldStamp() const {
        unsigned long long s = transformStamp_;
        for (const Object* o = parent_; o; o = o->parent_) s = o->transformStamp_ > s ? o->transformStamp_ : s;
        return s;
    }

    // Components.
    template <class T>
    T* get() const {
        if constexpr (requires { T::kKind; }) {
            // Engine components: a tag comparison instead of a dynamic_cast.
            for (auto& c : components_)
                if (c->kind() == T::kKind) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T, class... Args>
    T* add(Args&&... args) {
        return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* addComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class EngineRoom;
    Engine* engine_;
    int id_;
    bool active_ = true;
    bool takesPresses_ = true;
    bool destroyed_ = false;
    bool template_ = false;
    bool copy_ = false;
    bool keep_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_{1, 1, 1};
    unsigned transformVersion_ = 0;
    unsigned long long transformStamp_ = 0;
    void transformChanged();
    // World values as last worked out, with the world stamp they were worked out at.
    mutable unsigned long long positionStamp_ = 0, rotationStamp_ = 0, scaleStamp_ = 0;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
    std::vector<std::unique_ptr<Component>> components_;
    long long order_ = 0;  // creation order, for execution-order ties
};

}  // namespace engine
