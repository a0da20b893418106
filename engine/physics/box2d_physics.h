#pragma once
// The physics system: Box2D bodies for the objects that carry a Body or solid areas, stepped at
// the engine's fixed step, followed by the engine's own trigger pass.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/body.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/contact_pass.h"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Area;

class Box2DPhysics : public PhysicsSystem {
public:
    static constexpr float kGravity = -9.81f;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 10;

    explicit Box2DPhysics(Engine& engine);
    ~Box2DPhysics() override;
    Box2DPhysics(const Box2DPhysics&) = delete;
    Box2DPhysics& operator=(const Box2DPhysics&) = delete;

    void step(float dt) override;
    void forget(Object& obj) override;
    void clear() override;

    // For tests and tools: the Box2D body made for obj (nullptr when it has none yet).
    const b2Body* nativeBody(const Object& obj) const;
    const ContactPass& contacts() const { return contacts_; }

private:
    // What a solid area's fixture was built from.
    struct FixtureKey {
        const Area* area;
        bool circle;
        Vec2 offset;
        Vec2 size;  // box size, or (radius, 0)
        unsigned shapeVersion;
        bool operator==(const FixtureKey&) const = default;
    };
    struct Record {
        std::size_t componentCount = 0;
        bool scanned = false;
        Body* body = nullptr;
        std::vector<Area*> areas;
        std::vector<const CircleArea*> circles;  // per area: the area as a circle, or nullptr

        b2Body* native = nullptr;
        std::vector<FixtureKey> built;  // the solid, enabled areas the fixtures stand for
        std::vector<b2Fixture*> fixtures;
        Vec3 builtScale;
        float builtFriction = 0, builtRestitution = 0;
        Body::Type type = Body::Type::Static;
        float mass = 0;
        bool fixedRotation = true;

        unsigned long long stamp = 0;  // the object's world stamp when position..scale were read
        Vec3 position;                 // the object's world placement at that stamp
        Quat rotation;
        Vec3 seenPosition;  // the object's world placement as physics last left it
        Quat seenRotation;
        Vec2 axisX;  // the object's x axis in world space, and its lossy scale, this step
        Vec3 scale;
        std::size_t entryBegin = 0, entryEnd = 0;  // this step's trigger-pass entries
        float bodyX = 0, bodyY = 0, bodyAngle = 0;  // the body's transform when last written back

        // What the game could change without the engine seeing it, as the last step left it.
        struct BodySeen {
            Body::Type type;
            bool fixedRotation, enabled, velocityDirty;
            float gravityScale, mass, linearDamping, angularDamping, friction, restitution;
            Vec2 velocity, pendingForce;
            bool operator==(const BodySeen&) const = default;
        };
        struct AreaSeen {
            bool enabled, isTrigger;
            unsigned shapeVersion;
            Vec2 offset, size;  // size: box size, or (radius, 0)
            bool operator==(const AreaSeen&) const = default;
        };
        BodySeen bodySeen{};
        std::vector<AreaSeen> areasSeen;
    };
    static Record::BodySeen bodySeen(const Body& b);
    static Record::AreaSeen areaSeen(const Area& a, const CircleArea* circle);
    // True when nothing a step reads changed since the last one and every body sleeps: the step
    // would leave everything as it is.
    bool quiet(const std::vector<Object*>& objects) const;
    void remember(const std::vector<Object*>& objects);
    unsigned long long seenEpoch_ = ~0ull, seenStructure_ = ~0ull;
    bool asleep_ = false;  // after the last step every body slept

    void scan(Object& obj, Record& r);
    void sync(Object& obj, Record& r, Vec3 position, Quat rotation);
    void createBody(Record& r, Vec3 position, Quat rotation);
    bool fixturesStale(const Record& r, Vec3 scale) const;
    void buildFixtures(Record& r, Vec3 scale);
    void applyMass(Record& r);
    void writeBack(Object& obj, Record& r);
    void destroyBody(Record& r);
    void wakeAround(b2Body* body);

    Engine& engine_;
    std::unique_ptr<b2World> world_;
    std::unordered_map<const Object*, Record> records_;
    // The records of engine_.physicsObjects(), in its order, while that list is unchanged.
    std::vector<Object*> cachedObjects_;
    std::vector<Record*> cachedRecords_;
    bool hierarchyMoved_ = false;  // a body with children was moved by the step
    // Something was done to the Box2D world that a step must see (new fixtures, a body placed,
    // its type or state changed); without it and with every body asleep a step changes nothing.
    bool worldTouched_ = true;
    bool anyBodyAwake() const;
    std::vector<std::pair<Object*, Record*>> stepped_;  // objects with a moving body, this step
    std::vector<ContactPass::Entry> entries_;
    ContactPass contacts_;
};

}  // namespace engine
