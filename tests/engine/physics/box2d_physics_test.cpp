// Bodies under the physics system: stacks of tiles, forces, velocities, gravity scale, and areas
// switched off or reshaped while something rests on them.
#include "engine/physics/box2d_physics.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "engine/core/area.h"
#include "engine/core/body.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace {

using engine::Body;
using engine::BoxArea;
using engine::CircleArea;
using engine::Object;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        auto p = std::make_unique<engine::Box2DPhysics>(e);
        physics = p.get();
        e.setPhysics(std::move(p));
    }

    void runSeconds(float seconds, float frameTime = 1.0f / 60.0f) {
        int frames = int(std::lround(seconds / frameTime));
        for (int i = 0; i < frames; ++i) e.frame(frameTime);
    }

    Object* solid(const std::string& name, Vec3 localPos, Vec2 size, Object* parent = nullptr) {
        Object* o = e.createObject(name, parent);
        o->setLocalPosition(localPos);
        o->add<BoxArea>()->size = size;
        return o;
    }

    Body* dynamicBox(Object* o, Vec2 size, float mass = 1) {
        o->add<BoxArea>()->size = size;
        Body* b = o->add<Body>();
        b->mass = mass;
        return b;
    }

    engine::Engine e;
    engine::Box2DPhysics* physics = nullptr;
};

// The board as the game lays it out: a canvas scaled 0.01, tiles 60 x 67 units in columns 65
// units apart, dropped 75 units apart and resting on cells 67 units apart above the floor.
class BoardTest : public PhysicsTest {
protected:
    static constexpr int kColumns = 10, kRows = 10;
    static constexpr float kFloorTop = 226.5f;

    BoardTest() {
        canvas = e.createObject("canvas");
        canvas->setLocalPosition({-3.2f, -4.5f, 0});
        canvas->setLocalScale({0.01f, 0.01f, 0.01f});
        solid("floor", {362.5f, kFloorTop - 50, 0}, {800, 100}, canvas);
        solid("wallLeft", {10, 900, 0}, {50, 1500}, canvas);
        solid("wallRight", {715, 900, 0}, {50, 1500}, canvas);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kColumns; ++x) {
                Object* t = e.createObject(std::to_string(x) + "," + std::to_string(y), canvas);
                t->setLocalPosition({65.0f * x + 70, 75.0f * y + 500, 100});
                Body* b = dynamicBox(t, {60, 67});
                if (t->position().x > -4) b->gravityScale = 0.5f;
                tiles[x][y] = t;
            }
    }

    Vec3 cell(int x, int y) const { return canvas->transformPoint({65.0f * x + 70, 67.0f * y + 260, 100}); }

    // The largest distance of a tile from its cell, over the whole board.
    float worstOffset() const {
        float worst = 0;
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows; ++y) {
                Vec3 d = tiles[x][y]->position() - cell(x, y);
                worst = std::max({worst, std::fabs(d.x), std::fabs(d.y)});
            }
        return worst;
    }

    Object* canvas = nullptr;
    Object* tiles[kColumns][kRows] = {};
};

TEST_F(BoardTest, TenStacksOfTenSettleOverTheirCells) {
    runSeconds(3);
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y) {
            SCOPED_TRACE(tiles[x][y]->name);
            Vec3 p = tiles[x][y]->position(), c = cell(x, y);
            EXPECT_NEAR(p.x, c.x, 0.01f);
            EXPECT_NEAR(p.y, c.y, 0.01f);
            EXPECT_FLOAT_EQ(p.z, c.z);  // physics keeps the object's own depth
            EXPECT_NEAR(tiles[x][y]->get<Body>()->velocity.length(), 0, 0.01f);
        }
}

TEST_F(BoardTest, ATileWhoseAreaIsSwitchedOffFallsThroughAndTheStackCloses) {
    runSeconds(3);
    ASSERT_LT(worstOffset(), 0.01f);
    Object* gone = tiles[3][0];
    gone->get<BoxArea>()->enabled = false;
    gone->get<Body>()->addForce({0, 8});
    runSeconds(3);
    EXPECT_LT(gone->position().y, canvas->transformPoint({0, kFloorTop, 0}).y - 1);
    // Everything above it has dropped one row and rests again. A stack that lands on the one
    // below sinks a little deeper into it than a stack built from the floor up (Box2D leaves
    // resting contacts anywhere between one and three linear slops deep): up to about 2 cm at
    // the top, still far inside the board's tolerance of 0.1.
    for (int y = 1; y < kRows; ++y) {
        SCOPED_TRACE(y);
        Vec3 p = tiles[3][y]->position(), c = cell(3, y - 1);
        EXPECT_NEAR(p.x, c.x, 0.01f);
        EXPECT_NEAR(p.y, c.y, 0.03f);
    }
    // The neighbouring columns did not move.
    for (int y = 0; y < kRows; ++y) {
        EXPECT_NEAR(tiles[2][y]->position().y, cell(2, y).y, 0.01f);
        EXPECT_NEAR(tiles[4][y]->position().y, cell(4, y).y, 0.01f);
    }
}

TEST_F(BoardTest, MovingTheCanvasCarriesTheRestingTiles) {
    runSeconds(3);
    canvas->setLocalPosition(canvas->localPosition() + Vec3{0.5f, 0.25f, 0});
    runSeconds(1);
    EXPECT_LT(worstOffset(), 0.01f);
}

struct ForceCase {
    float mass;
    Vec2 force;
    Vec2 velocity;  // after one 0.02 s step without gravity
};

TEST_F(PhysicsTest, AForceActsOverOneStepWithTheBodysOwnMass) {
    const std::vector<ForceCase> cases = {
        {1, {0, 10}, {0, 0.2f}},
        {2, {0, 10}, {0, 0.1f}},
        {0.5f, {4, -1}, {0.16f, -0.04f}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.mass);
        Object* o = e.createObject("box");
        o->setLocalScale({0.01f, 0.01f, 1});
        Body* b = dynamicBox(o, {300, 80}, c.mass);  // the shape's area must not change the mass
        b->gravityScale = 0;
        b->addForce(c.force);
        e.frame(0.02f);
        EXPECT_NEAR(b->velocity.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(b->velocity.y, c.velocity.y, 1e-5f);
        EXPECT_EQ(b->pendingForce, Vec2());
        // The force is spent: the body coasts on.
        e.frame(0.02f);
        EXPECT_NEAR(b->velocity.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(b->velocity.y, c.velocity.y, 1e-5f);
        EXPECT_NEAR(o->position().y, c.velocity.y * 0.04f, 1e-5f);
        e.destroy(o);
        e.frame(0);
    }
}

TEST_F(PhysicsTest, GravityScaleZeroFreezesAndAChangeActsAtOnce) {
    Object* o = e.createObject("coin");
    o->setLocalPosition({1, 2, 0});
    Body* b = dynamicBox(o, {0.5f, 0.5f});
    b->gravityScale = 0;
    runSeconds(2);  // long enough for Box2D to put the body to sleep
    EXPECT_EQ(o->position(), Vec3(1, 2, 0));
    EXPECT_EQ(b->velocity, Vec2());
    b->gravityScale = 1;
    e.frame(0.02f);
    EXPECT_NEAR(b->velocity.y, -9.81f * 0.02f, 1e-4f);
    EXPECT_LT(o->position().y, 2);
}

TEST_F(PhysicsTest, AVelocitySetByTheGameIsKeptAndReadBack) {
    Object* o = e.createObject("text");
    Body* b = o->add<Body>();  // a body without any area
    b->gravityScale = 0;
    b->setVelocity({1, -0.5f});
    runSeconds(0.5f, 0.02f);
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(o->position().y, -0.25f, 1e-4f);
    EXPECT_NEAR(b->velocity.x, 1, 1e-5f);
    EXPECT_FALSE(b->velocityDirty);
}

TEST_F(PhysicsTest, KinematicBodyUnderAScaledParentKeepsItsDepth) {
    Object* parent = e.createObject("canvas");
    parent->setLocalPosition({1, 2, 3});
    parent->setLocalScale({0.01f, 0.01f, 0.01f});
    Object* o = e.createObject("rocket", parent);
    o->setLocalPosition({100, 0, -50});
    o->add<CircleArea>()->radius = 20;
    Body* b = o->add<Body>();
    b->type = Body::Type::Kinematic;
    b->setVelocity({2, 0});
    runSeconds(1, 0.02f);
    EXPECT_NEAR(o->position().x, 4, 1e-4f);
    EXPECT_NEAR(o->position().y, 2, 1e-5f);
    EXPECT_FLOAT_EQ(o->position().z, 2.5f);
    EXPECT_NEAR(o->localPosition().x, 300, 1e-2f);
}

TEST_F(PhysicsTest, AGameMoveTeleportsASleepingBody) {
    solid("floor", {0, -0.5f, 0}, {10, 1});
    Object* o = e.createObject("tile");
    o->setLocalPosition({0, 0.3f, 0});
    dynamicBox(o, {0.6f, 0.6f});
    runSeconds(2);
    ASSERT_NE(physics->nativeBody(*o), nullptr);
    EXPECT_FALSE(physics->nativeBody(*o)->IsAwake());
    EXPECT_NEAR(o->position().y, 0.3f, 0.005f);
    o->setPosition({2, 3, 0});
    e.frame(0.02f);
    EXPECT_NEAR(o->position().x, 2, 1e-5f);
    EXPECT_LT(o->position().y, 3);  // awake again and falling
    runSeconds(2);
    EXPECT_NEAR(o->position().y, 0.3f, 0.005f);
}

struct RotationCase {
    bool fixedRotation;
    float expectDegrees;  // at rest, modulo 90
};

TEST_F(PhysicsTest, RotationIsWrittenBackOnlyForFreeBodies) {
    solid("floor", {0, -0.5f, 0}, {20, 1});
    const std::vector<RotationCase> cases = {{true, 30}, {false, 0}};
    float x = -5;
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.fixedRotation);
        Object* o = e.createObject("tile");
        o->setLocalPosition({x, 1, 0});
        o->setLocalRotation(Quat::fromZDegrees(30));
        Body* b = dynamicBox(o, {0.6f, 0.6f});
        b->fixedRotation = c.fixedRotation;
        b->gravityScale = c.fixedRotation ? 0 : 1;  // a fixed tilted box would slide on its corner
        runSeconds(3);
        float deg = std::fmod(o->rotation().zDegrees() + 360.0f, 90.0f);
        if (deg > 45) deg -= 90;
        EXPECT_NEAR(deg, c.expectDegrees, 0.5f);
        x += 5;
    }
}

// Changes to a platform while a box rests on it: each one must take the box's support away.
struct PlatformChange {
    const char* what;
    void (*apply)(Object& platform);
};

TEST_F(PhysicsTest, ReshapedOrDisabledSupportLetsTheBoxFall) {
    const std::vector<PlatformChange> cases = {
        {"disabled", [](Object& p) { p.get<BoxArea>()->enabled = false; }},
        {"narrowed",
         [](Object& p) {
             p.get<BoxArea>()->size = {0.1f, 0.2f};
             ++p.get<BoxArea>()->shapeVersion;
         }},
        {"moved aside", [](Object& p) { p.get<BoxArea>()->offset = {3, 0}; ++p.get<BoxArea>()->shapeVersion; }},
        {"scaled down", [](Object& p) { p.setLocalScale({0.05f, 1, 1}); }},
        {"turned trigger", [](Object& p) { p.get<BoxArea>()->isTrigger = true; }},
    };
    for (const PlatformChange& c : cases) {
        SCOPED_TRACE(c.what);
        Object* platform = solid("platform", {0, 0, 0}, {2, 0.2f});
        Object* o = e.createObject("tile");
        o->setLocalPosition({0.5f, 0.5f, 0});
        dynamicBox(o, {0.4f, 0.4f});
        runSeconds(2);
        ASSERT_NEAR(o->position().y, 0.3f, 0.005f);
        ASSERT_FALSE(physics->nativeBody(*o)->IsAwake());
        c.apply(*platform);
        runSeconds(1);
        EXPECT_LT(o->position().y, -1);
        e.destroy(platform);
        e.destroy(o);
        e.frame(0);
    }
}

TEST_F(PhysicsTest, DestroyedOrDeactivatedObjectsLoseTheirBodies) {
    Object* a = e.createObject("a");
    dynamicBox(a, {1, 1});
    Object* b = solid("b", {5, 0, 0}, {1, 1});
    e.frame(0.02f);
    ASSERT_NE(physics->nativeBody(*a), nullptr);
    ASSERT_NE(physics->nativeBody(*b), nullptr);
    e.destroy(a);
    b->setActive(false);
    e.frame(0.02f);
    EXPECT_EQ(physics->nativeBody(*a), nullptr);
    EXPECT_EQ(physics->nativeBody(*b), nullptr);
    b->setActive(true);
    e.frame(0.02f);
    EXPECT_NE(physics->nativeBody(*b), nullptr);
}

TEST_F(PhysicsTest, TriggerOnlyObjectsMakeNoBox2DBody) {
    Object* o = e.createObject("cellguide");
    o->add<BoxArea>()->isTrigger = true;
    e.frame(0.02f);
    EXPECT_EQ(physics->nativeBody(*o), nullptr);
}

}  // namespace
