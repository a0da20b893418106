#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A contact area. Solid areas collide through the physics system; trigger areas report the first
// overlap with another enabled area to both objects (onTriggerEnter), whatever their bodies.
class Area : public Component {
public:
    Vec2 offset;             // local units
    bool isTrigger = false;
    void* native = nullptr;  // owned by the physics system; never copied
    unsigned shapeVersion = 0;  // bumped when size or offset changes at run time
protected:
    Area() = default;
    Area(const Area& o) : Component(o), offset(o.offset), isTrigger(o.isTrigger) {}
};

class BoxArea : public ComponentOf<BoxArea, Area> {
public:
    static constexpr Kind kKind = Kind::BoxArea;
    const char* typeName() const override { return "BoxArea"; }
    Vec2 size{100, 100};  // local units
};

class CircleArea : public ComponentOf<CircleArea, Area> {
public:
    static constexpr Kind kKind = Kind::CircleArea;
    const char* typeName() const override { return "CircleArea"; }
    float radius = 50;  // local units
};

}  // namespace engine
