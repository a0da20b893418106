#pragma once
#include <memory>
#include <string>

namespace engine {

class Object;

// Something attached to an object: a picture, a label, a sound, a body, an area or a behaviour.
class Component {
public:
    // The engine's own component kinds, so hot loops can tell them apart without dynamic_cast.
    enum class Kind { Other, Image, Label, Sound, Body, BoxArea, CircleArea, Button, Particles, Behaviour };
    virtual ~Component() = default;
    Kind kind() const { return kind_; }
    bool isArea() const { return kind_ == Kind::BoxArea || kind_ == Kind::CircleArea; }
    Object* object() const { return owner_; }
    // The component's type name as scene files and the state dump know it ("Image", "GameScript").
    virtual const char* typeName() const = 0;
    // A copy for a template copy; the new owner is set by the caller.
    virtual std::unique_ptr<Component> clone() const = 0;
    bool enabled = true;

protected:
    Component() = default;
    Component(const Component& o) : enabled(o.enabled), kind_(o.kind_) {}
    Kind kind_ = Kind::Other;
    Component& operator=(const Component&) = delete;

private:
    friend class Object;
    friend class Engine;
    friend class EngineRoom;
    Object* owner_ = nullptr;
};

// Copy support for concrete components: the copy constructor does the work.
template <class T, class Base = Component>
class ComponentOf : public Base {
public:
    ComponentOf() {
        if constexpr (requires { T::kKind; }) this->kind_ = T::kKind;
    }
    ComponentOf(const ComponentOf&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

}  // namespace engine
