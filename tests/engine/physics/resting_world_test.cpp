// A world at rest: physics skips the work for objects that did not move, and the trigger pass
// keeps its pairs while the areas stand still; both must still see every change.
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "engine/core/area.h"
#include "engine/core/behaviour.h"
#include "engine/core/body.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/box2d_physics.h"

namespace {

using engine::Body;
using engine::BoxArea;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

class Counter : public engine::BehaviourOf<Counter> {
public:
    const char* typeName() const override { return "Counter"; }
    void onTriggerEnter(Object& other) override { entered.push_back(other.name); }
    std::vector<std::string> entered;
};

class RestingWorld : public ::testing::Test {
protected:
    RestingWorld() {
        auto p = std::make_unique<engine::Box2DPhysics>(e);
        physics = p.get();
        e.setPhysics(std::move(p));
        canvas = e.createObject("canvas");
        floor = e.createObject("floor", canvas);
        floor->setLocalPosition({0, -1, 0});
        floor->add<BoxArea>()->size = {10, 1};
        tile = e.createObject("tile", canvas);
        tile->setLocalPosition({0, 0.5f, 0});
        tile->add<BoxArea>()->size = {1, 1};
        tile->add<Body>();
        cell = e.createObject("cell", canvas);
        cell->setLocalPosition({3, 0, 0});
        auto* a = cell->add<BoxArea>();
        a->size = {1, 1};
        a->isTrigger = true;
        counter = cell->add<Counter>();
        for (int i = 0; i < 300; ++i) e.frame(0.02f);  // the tile falls and goes to sleep
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02f);
    }

    engine::Engine e;
    engine::Box2DPhysics* physics = nullptr;
    Object* canvas = nullptr;
    Object* floor = nullptr;
    Object* tile = nullptr;
    Object* cell = nullptr;
    Counter* counter = nullptr;
};

TEST_F(RestingWorld, TheTileRestsAsleepAndStaysPut) {
    ASSERT_FALSE(physics->nativeBody(*tile)->IsAwake());
    Vec3 before = tile->position();
    frames(50);
    EXPECT_EQ(tile->position(), before);
    EXPECT_TRUE(counter->entered.empty());
}

TEST_F(RestingWorld, MovingAParentReachesTheSleepingTileAndTheTrigger) {
    // The cell's world place changes through its parent only: the trigger pass must see it.
    canvas->setLocalPosition({-3, 0, 0});
    frames(1);
    ASSERT_EQ(counter->entered.size(), 0u) << "the tile moved with the canvas, so they do not meet";
    cell->setLocalPosition({0, 0.4f, 0});
    frames(1);
    EXPECT_EQ(counter->entered, std::vector<std::string>{"tile"});
}

TEST_F(RestingWorld, ASleepingTileWokenByAVelocityMovesAgain) {
    Vec3 before = tile->position();
    tile->get<Body>()->setVelocity({0, 3});
    frames(5);
    EXPECT_GT(tile->position().y, before.y + 0.1f);
}

TEST_F(RestingWorld, AStillOverlapIsReportedAgainAfterTheObjectCameBack) {
    cell->setLocalPosition({0, 0.4f, 0});
    frames(3);
    ASSERT_EQ(counter->entered.size(), 1u);
    // Off and on again between two steps: the same geometry, but the overlap is new.
    tile->setActive(false);
    tile->setActive(true);
    frames(2);
    EXPECT_EQ(counter->entered.size(), 2u);
}

TEST_F(RestingWorld, AChangedAreaSizeIsSeenWithoutAnyMove) {
    cell->setLocalPosition({1.6f, 0.4f, 0});
    frames(2);
    ASSERT_TRUE(counter->entered.empty());
    cell->get<BoxArea>()->size = {3, 1};  // a plain field: no transform changes
    frames(1);
    EXPECT_EQ(counter->entered, std::vector<std::string>{"tile"});
}

TEST(WorldStamp, GrowsWithEveryChangeAlongTheChainAndCachedPlacesFollow) {
    engine::Engine e;
    Object* a = e.createObject("a");
    Object* b = e.createObject("b", a);
    Object* c = e.createObject("c", b);
    Object* other = e.createObject("other");
    c->setLocalPosition({1, 0, 0});
    unsigned long long s = c->worldStamp();
    EXPECT_EQ(c->position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(c->worldStamp(), s) << "reading changes nothing";

    a->setLocalScale({2, 2, 2});
    EXPECT_GT(c->worldStamp(), s);
    EXPECT_EQ(c->position(), (Vec3{2, 0, 0}));
    EXPECT_EQ(c->lossyScale(), (Vec3{2, 2, 2}));
    s = c->worldStamp();

    b->setLocalRotation(engine::Quat::fromZDegrees(90));
    EXPECT_GT(c->worldStamp(), s);
    EXPECT_NEAR(c->position().y, 2, 1e-5f);
    EXPECT_NEAR(c->rotation().zDegrees(), 90, 1e-3f);
    s = c->worldStamp();

    // A new parent with an old stamp still makes the stamp grow.
    c->setParent(other);
    EXPECT_GT(c->worldStamp(), s);
    EXPECT_EQ(c->position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(c->lossyScale(), (Vec3{1, 1, 1}));

    // A destroyed object reads its own placement, as a root.
    b->setParent(other);
    Object* d = e.createObject("d", b);
    d->setLocalPosition({1, 0, 0});
    other->setLocalPosition({5, 0, 0});
    EXPECT_NEAR(d->position().x, 5, 1e-5f);
    e.destroy(d);
    e.frame(0.02f);
    EXPECT_EQ(d->position(), (Vec3{1, 0, 0}));
}

}  // namespace
