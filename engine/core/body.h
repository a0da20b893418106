#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A rigid body, simulated by the physics system at the fixed step.
class Body : public ComponentOf<Body> {
public:
    static constexpr Kind kKind = Kind::Body;
    enum class Type { Dynamic, Kinematic, Static };
    const char* typeName() const override { return "Body"; }
    Body() = default;
    Body(const Body& o)
        : ComponentOf<Body>(o), type(o.type), gravityScale(o.gravityScale), mass(o.mass), linearDamping(o.linearDamping),
          angularDamping(o.angularDamping), fixedRotation(o.fixedRotation), friction(o.friction),
          restitution(o.restitution), velocity(o.velocity) {}

    Type type = Type::Dynamic;
    float gravityScale = 1;
    float mass = 1;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool fixedRotation = true;
    float friction = 0.4f;
    float restitution = 0;
    Vec2 velocity;  // world units per second; read back after each step

    // A force in world units applied over the next physics step (velocity gains F / m * step).
    void addForce(Vec2 f) { pendingForce = pendingForce + f; }
    Vec2 pendingForce;
    bool velocityDirty = false;  // set when the game writes velocity directly
    void setVelocity(Vec2 v) { velocity = v; velocityDirty = true; }

    void* native = nullptr;  // owned by the physics system; never copied
};

}  // namespace engine
