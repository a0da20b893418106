// Trigger reports: the engine's own overlap pass, whatever bodies the objects carry.
#include "engine/physics/contact_pass.h"

#include <functional>
#include <memory>
#include <optional>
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

using engine::Area;
using engine::Body;
using engine::BoxArea;
using engine::CircleArea;
using engine::ContactPass;
using engine::Object;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// Records who entered; optionally does something to the world from inside the callback.
class TestBehaviour : public engine::BehaviourOf<TestBehaviour> {
public:
    // The name only labels the behaviour type; no test here looks it up.
    const char* typeName() const override { return "TestBehaviour"; }
    void onTriggerEnter(Object& other) override {
        // The name is copied before the action runs, so an action that renames or destroys the
        // other object cannot change what was recorded.
        entered.push_back(other.name);
        // An empty std::function tests false; calling one would throw, so plain watchers need this
        // check.
        if (action) action(other);
    }
    std::vector<std::string> entered;
    std::function<void(Object&)> action;
};

// Googletest builds a new fixture for every test, so each starts with an empty engine and no
// remembered pairs.
class TriggerTest : public ::testing::Test {
protected:
    TriggerTest() {
        auto p = std::make_unique<engine::Box2DPhysics>(e);
        // The raw pointer is taken first, because the move below leaves p empty. The engine then
        // owns the physics and the fixture only looks at it.
        physics = p.get();
        e.setPhysics(std::move(p));
    }

    // The position is local to the parent; without a parent it is also the world position. The
    // tests rely on both readings.
    Object* make(const std::string& name, Vec3 pos, Object* parent = nullptr) {
        Object* o = e.createObject(name, parent);
        o->setLocalPosition(pos);
        return o;
    }
    // Returns the area so that a test can later switch it off or shift its offset.
    BoxArea* box(Object* o, Vec2 size, bool trigger) {
        auto* a = o->add<BoxArea>();
        a->size = size;
        a->isTrigger = trigger;
        return a;
    }
    CircleArea* circle(Object* o, float radius, bool trigger) {
        auto* a = o->add<CircleArea>();
        a->radius = radius;
        a->isTrigger = trigger;
        return a;
    }
    TestBehaviour* watch(Object* o) { return o->add<TestBehaviour>(); }
    // Every frame lasts 0.02 s, so a body with velocity 5 travels 0.1 units per frame. The
    // distances in the tests are chosen around that figure.
    void steps(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02f);
    }

    engine::Engine e;
    engine::Box2DPhysics* physics = nullptr;
};

using Names = std::vector<std::string>;

// None means that the object gets no Body component at all, which differs from having a static
// one.
enum class Kind { None, Static, Kinematic, FloatingDynamic };

struct BodyPair {
    const char* name;
    Kind a, b;
};

void giveBody(Object* o, Kind k) {
    if (k == Kind::None) return;
    Body* b = o->add<Body>();
    // Without gravity a dynamic body stays where the test put it, so overlaps depend on the
    // placements alone and not on a fall.
    b->gravityScale = 0;
    b->type = k == Kind::Static ? Body::Type::Static : k == Kind::Kinematic ? Body::Type::Kinematic : Body::Type::Dynamic;
}

// Runs the same script of apart, together, apart and together for each pairing of bodies. Box2D
// itself makes no contacts between two static or kinematic bodies by default, so these cases hold
// only if the pass does its own overlap search.
TEST_F(TriggerTest, ReportsOncePerOverlapToBothObjectsWhateverTheirBodies) {
    const std::vector<BodyPair> cases = {
        {"no bodies", Kind::None, Kind::None},
        {"static-static", Kind::Static, Kind::Static},
        {"kinematic-kinematic", Kind::Kinematic, Kind::Kinematic},
        {"static-kinematic", Kind::Static, Kind::Kinematic},
        {"dynamic-none", Kind::FloatingDynamic, Kind::None},
    };
    for (const BodyPair& c : cases) {
        SCOPED_TRACE(c.name);
        Object* a = make("coin", {0, 0, 0});
        circle(a, 0.25f, true);
        giveBody(a, c.a);
        // The box's left edge is at 2.5 and the circle ends at 0.25, so the pair starts well
        // apart.
        Object* b = make("moneytext", {3, 0, 0});
        box(b, {1, 1}, false);
        giveBody(b, c.b);
        TestBehaviour* wa = watch(a);
        TestBehaviour* wb = watch(b);
        steps(3);
        EXPECT_TRUE(wa->entered.empty());

        // The box now covers x 0 to 1 and y -0.3 to 0.7, which takes in the circle's centre.
        b->setPosition({0.5f, 0.2f, 0});
        // Five steps of unbroken overlap must still give a single entry: a pair that is already
        // known is not reported again.
        steps(5);
        EXPECT_EQ(wa->entered, Names{"moneytext"});
        EXPECT_EQ(wb->entered, Names{"coin"});

        b->setPosition({3, 0, 0});  // apart: the pair is dropped
        // A step has to run while they are apart. Without it the second move would replace the
        // first, and the pass would see one continuous overlap.
        steps(2);
        b->setPosition({-0.5f, 0, 0});  // and a new overlap is reported again
        steps(2);
        EXPECT_EQ(wa->entered, (Names{"moneytext", "moneytext"}));
        EXPECT_EQ(wb->entered, (Names{"coin", "coin"}));

        // Leftovers from this case would sit at the origin under the same names and add reports to
        // the next one.
        e.destroy(a);
        e.destroy(b);
        steps(1);
    }
}

// The rocket covers 30 * 0.1 = 3 units, from x -2 to 1. With half widths 0.25 and 0.3 the boxes
// overlap while the centres are less than 0.55 apart, so it enters and leaves within the run and
// must be reported once.
TEST_F(TriggerTest, KinematicBodiesMovingByVelocityMeet) {
    Object* a = make("rocket", {-2, 0, 0});
    box(a, {0.5f, 0.2f}, true);
    giveBody(a, Kind::Kinematic);
    a->get<Body>()->setVelocity({5, 0});
    Object* b = make("7", {0, 0, 0});
    box(b, {0.6f, 0.6f}, false);
    giveBody(b, Kind::Kinematic);
    TestBehaviour* wa = watch(a);
    TestBehaviour* wb = watch(b);
    steps(30);  // a passes right through b
    EXPECT_EQ(wa->entered, Names{"7"});
    EXPECT_EQ(wb->entered, Names{"rocket"});
}

// Box2D skips sleeping bodies in its simulation, so a new overlap with one must be noticed without
// waking it by hand. Both directions are tried: the trigger comes to the tile, then the tile goes
// to a trigger.
TEST_F(TriggerTest, ReachesASleepingDynamicBodyMovedOntoEitherWay) {
    Object* floor = make("floor", {0, -0.5f, 0});
    box(floor, {20, 1}, false);
    // The floor's top is at y 0 and the tile is 0.6 high, so it starts exactly at rest and can
    // fall asleep quickly.
    Object* tile = make("3", {0, 0.3f, 0});
    box(tile, {0.6f, 0.6f}, false);
    tile->add<Body>();
    Object* hammer = make("hammer4", {-5, 3, 0});
    circle(hammer, 0.2f, true);
    // The guide's lower edge is at 0.15, above the floor, so the floor never appears in its list.
    Object* guide = make("testdemo", {5, 0.3f, 0});
    box(guide, {0.3f, 0.3f}, true);
    TestBehaviour* wt = watch(tile);
    TestBehaviour* wh = watch(hammer);
    TestBehaviour* wg = watch(guide);
    steps(100);
    // An assert, because the rest of the test proves nothing if the tile is still awake after
    // these two seconds.
    ASSERT_FALSE(physics->nativeBody(*tile)->IsAwake());
    EXPECT_TRUE(wt->entered.empty());

    // The circle's lowest point is at y 0.2, clear of the floor, so the tile is its only partner.
    hammer->setPosition({0.1f, 0.4f, 0});  // the trigger moves onto the sleeping tile
    steps(1);
    EXPECT_EQ(wh->entered, Names{"3"});
    EXPECT_EQ(wt->entered, Names{"hammer4"});

    tile->setPosition({5, 0.3f, 0});  // the sleeping tile is moved onto a trigger without a body
    steps(1);
    EXPECT_EQ(wg->entered, Names{"3"});
    EXPECT_EQ(wt->entered, (Names{"hammer4", "testdemo"}));
}

// The enabled flag is a plain field on the area, so the pass has to read it again at each step
// instead of waiting for a transform change.
TEST_F(TriggerTest, DisabledAreasTakeNoPartUntilEnabled) {
    Object* a = make("newsixgobj", {0, 0, 0});
    BoxArea* piece = box(a, {1, 1}, true);
    piece->enabled = false;
    Object* b = make("2", {0.2f, 0, 0});
    box(b, {0.5f, 0.5f}, false);
    TestBehaviour* wa = watch(a);
    TestBehaviour* wb = watch(b);
    steps(3);
    EXPECT_TRUE(wa->entered.empty());
    EXPECT_TRUE(wb->entered.empty());
    piece->enabled = true;
    steps(3);
    EXPECT_EQ(wa->entered, Names{"2"});
    EXPECT_EQ(wb->entered, Names{"newsixgobj"});
    // Switched off and on again while still overlapping: a new report.
    piece->enabled = false;
    steps(1);
    // Switching the area off removes the remembered pair, and that is what makes the later overlap
    // count as new.
    EXPECT_EQ(physics->contacts().pairCount(), 0u);
    piece->enabled = true;
    steps(1);
    EXPECT_EQ(wa->entered, (Names{"2", "2"}));
}

// Three areas overlap here, but a pair needs two different objects and at least one trigger. That
// leaves one of the three combinations.
TEST_F(TriggerTest, SolidAgainstSolidAndAreasOfOneObjectNeverPair) {
    Object* a = make("a", {0, 0, 0});
    box(a, {1, 1}, false);
    box(a, {1, 1}, true);  // overlaps its own solid area
    Object* b = make("b", {0.3f, 0, 0});
    box(b, {1, 1}, false);
    TestBehaviour* wa = watch(a);
    TestBehaviour* wb = watch(b);
    steps(2);
    // Only a's trigger against b's solid box.
    EXPECT_EQ(wa->entered, Names{"b"});
    // One entry although both of a's boxes cover b: the solid one adds no report.
    EXPECT_EQ(wb->entered, Names{"a"});
    EXPECT_EQ(physics->contacts().pairCount(), 1u);
}

// The centres are 0.6 apart and the radii add up to 1, so the two triggers overlap from the start.
TEST_F(TriggerTest, EveryEnabledBehaviourHearsAndTwoTriggersPair) {
    Object* a = make("a", {0, 0, 0});
    circle(a, 0.5f, true);
    Object* b = make("b", {0.6f, 0, 0});
    circle(b, 0.5f, true);
    TestBehaviour* first = watch(a);
    TestBehaviour* off = watch(a);
    // This switches off the listener, not the area: the pair still exists and the other two
    // behaviours on the object are still told.
    off->enabled = false;
    TestBehaviour* second = watch(a);
    steps(1);
    EXPECT_EQ(first->entered, Names{"b"});
    EXPECT_TRUE(off->entered.empty());
    EXPECT_EQ(second->entered, Names{"b"});
}

// Destroys one side of a pair from inside its own callback, while the pass is still delivering
// reports.
TEST_F(TriggerTest, ADestroyedObjectsPairIsDropped) {
    Object* a = make("moneytext", {0, 0, 0});
    box(a, {1, 1}, true);
    Object* coin = make("newmoney", {0, 0, 0});
    circle(coin, 0.2f, true);
    TestBehaviour* wa = watch(a);
    // The coin removes itself when it reaches the counter.
    watch(coin)->action = [&](Object& other) {
        if (other.name == "moneytext") e.destroy(coin);
    };
    steps(1);
    // The counter is told about the coin even though the coin destroys itself in that same step.
    EXPECT_EQ(wa->entered, Names{"newmoney"});
    // The pointer is still read after the destroy, so the engine must keep the object's storage at
    // least until here.
    EXPECT_FALSE(coin->alive());
    EXPECT_EQ(physics->contacts().pairCount(), 0u);
    Object* next = make("newmoney", {0.1f, 0, 0});
    circle(next, 0.2f, true);
    steps(2);
    // The newcomer has the old coin's name but is another object, so its overlap is reported as a
    // new one.
    EXPECT_EQ(wa->entered, (Names{"newmoney", "newmoney"}));
}

// Changes the world in the middle of delivery: the callback renames, deactivates and creates
// objects. Reports not yet delivered must respect the new state, and the created object must wait
// for the next step.
TEST_F(TriggerTest, CallbacksMayDeactivateOrCreateObjects) {
    Object* hammer = make("hammer4", {0, 0, 0});
    circle(hammer, 0.5f, true);
    Object* cell = make("5", {0.3f, 0, 0});
    box(cell, {0.6f, 0.6f}, true);
    // The cell covers x 0 to 0.6 and the tile -0.6 to 0. They only touch, so they form no pair,
    // and each meets just the hammer.
    Object* tile = make("5", {-0.3f, 0, 0});
    box(tile, {0.6f, 0.6f}, false);
    tile->add<Body>()->gravityScale = 0;
    TestBehaviour* wh = watch(hammer);
    TestBehaviour* wc = watch(cell);
    TestBehaviour* wt = watch(tile);
    // The first contact switches the cell off and drops a new piece onto the hammer.
    std::vector<Object*> made;
    wh->action = [&](Object& other) {
        // Both partners end up renamed to 8, yet the lists keep 5 from the first meeting because
        // the watcher stores the name before running this action.
        other.name = "8";
        if (&other == cell && made.empty()) {
            cell->setActive(false);
            // The piece spans y 0.37 to 0.47, above the cell and tile whose tops are at 0.3, while
            // its nearest corner is about 0.37 from the hammer's centre, inside the radius of 0.5.
            Object* piece = make("piece", {-0.1f, 0.42f, 0});
            box(piece, {0.1f, 0.1f}, false);
            made.push_back(piece);
        }
    };
    steps(1);
    // Two entries, one for each object named 5. The piece already exists but is not reported in
    // the step that created it.
    EXPECT_EQ(wh->entered, (Names{"5", "5"}));
    EXPECT_TRUE(wc->entered.empty());  // deactivated before its turn came
    EXPECT_EQ(wt->entered, Names{"hammer4"});
    ASSERT_EQ(made.size(), 1u);
    steps(1);
    EXPECT_EQ(wh->entered, (Names{"5", "5", "piece"}));
    // Back on while still overlapping: reported again to both.
    cell->setActive(true);
    steps(1);
    EXPECT_EQ(wc->entered, Names{"hammer4"});
    // The cell returns under its new name, and the untouched pairs with the tile and the piece add
    // nothing.
    EXPECT_EQ(wh->entered, (Names{"5", "5", "piece", "8"}));
}

// The pass sees the areas where this step's motion left them, including areas of objects that
// a moving body carries along as children.
TEST_F(TriggerTest, ReportsInTheStepThatBringsTheAreasTogether) {
    // In both rounds the circle starts at world x 1, once as an offset on the body's own object
    // and once on a child without a body, which moves only through its parent.
    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "child of the moving body" : "the moving body itself");
        Object* rocket = make("rocket", {0, 0, 0});
        Body* b = rocket->add<Body>();
        b->type = Body::Type::Kinematic;
        b->setVelocity({5, 0});  // 0.1 per step
        Object* nose = rocket;
        if (onChild) {
            nose = make("nose", {1, 0, 0}, rocket);
        } else {
            circle(rocket, 0.1f, true)->offset = {1, 0};
        }
        if (onChild) circle(nose, 0.1f, true);
        Object* target = make("7", {1.25f, 0, 0});
        // The circle's right edge starts at 1.1 and the target begins at 1.15. One step brings the
        // edge to 1.2, so a pass that ran before the motion would report a step too late.
        box(target, {0.2f, 0.2f}, true);  // reached once the rocket is past x 0.05
        TestBehaviour* w = watch(target);
        steps(1);
        EXPECT_NEAR(rocket->position().x, 0.1f, 1e-5f);
        // The report names the object that holds the area, so a child is reported as itself and
        // not as the body that carries it.
        EXPECT_EQ(w->entered, Names{nose->name});
        e.destroy(rocket);
        e.destroy(target);
        steps(1);
    }
}

// World-space shapes: boxes turn with their objects, offsets turn and scale, circles scale by
// the larger axis, and shapes that only touch do not overlap.
struct OverlapCase {
    const char* name;
    Vec3 posA;
    float degA;
    std::optional<Vec2> boxA;  // else a circle of radiusA
    float radiusA;
    // Only the first shape has an offset; the second is centred on its object.
    Vec2 offsetA;
    Vec3 posB;
    float degB;
    std::optional<Vec2> boxB;
    float radiusB;
    bool overlap;
};

// Calls the overlap test directly, without stepping, so each row checks pure geometry.
TEST_F(TriggerTest, OverlapTestsInWorldSpace) {
    // Half of this is the distance from the centre to a corner of a unit box, about 0.707, which
    // is how far the box reaches along x once turned by 45 degrees.
    const float r2 = std::sqrt(2.0f);
    // Worked rows: the diamond holds points with |x| + |y| up to 0.707, and the other box's
    // nearest corner (0.55, 0.55) sums to 1.1, so it misses. From the box corner (0.5, 0.5) a
    // circle at (0.8, 0.8) is 0.424 away, outside its radius 0.4; at (0.75, 0.75) it is 0.354
    // away, inside. The parallel bars are about 0.267 apart across their length, more than the 0.2
    // of their two half heights.
    const std::vector<OverlapCase> cases = {
        {"boxes overlapping", {0, 0, 0}, 0, Vec2{1, 1}, 0, {}, {0.9f, 0.9f, 0}, 0, Vec2{1, 1}, 0, true},
        {"boxes touching edges", {0, 0, 0}, 0, Vec2{1, 1}, 0, {}, {1, 0, 0}, 0, Vec2{1, 1}, 0, false},
        {"boxes apart in y only", {0, 0, 0}, 0, Vec2{1, 1}, 0, {}, {0, 1.1f, 0}, 0, Vec2{1, 1}, 0, false},
        // A diamond's bounding box covers the other's corner, the diamond itself does not.
        {"turned box misses corner", {0, 0, 0}, 45, Vec2{1, 1}, 0, {}, {0.85f, 0.85f, 0}, 0, Vec2{0.6f, 0.6f}, 0, false},
        {"turned box reaches along axis", {0, 0, 0}, 45, Vec2{1, 1}, 0, {}, {r2 / 2 + 0.29f, 0, 0}, 0, Vec2{0.6f, 0.6f}, 0, true},
        {"both turned, parallel, apart", {0, 0, 0}, 30, Vec2{2, 0.2f}, 0, {}, {-0.1f, 0.25f, 0}, 30, Vec2{2, 0.2f}, 0, false},
        {"circle near box corner outside", {0, 0, 0}, 0, Vec2{1, 1}, 0, {}, {0.8f, 0.8f, 0}, 0, {}, 0.4f, false},
        {"circle near box corner inside", {0, 0, 0}, 0, Vec2{1, 1}, 0, {}, {0.75f, 0.75f, 0}, 0, {}, 0.4f, true},
        {"circle inside box", {0, 0, 0}, 0, Vec2{3, 3}, 0, {}, {0.1f, 0, 0}, 0, {}, 0.1f, true},
        {"circles touching", {0, 0, 0}, 0, {}, 0.5f, {}, {1, 0, 0}, 0, {}, 0.5f, false},
        {"circles overlapping", {0, 0, 0}, 0, {}, 0.5f, {}, {0.99f, 0, 0}, 0, {}, 0.5f, true},
        // The offset turns with the object: (1, 0) turned by 90 degrees points up.
        {"offset turned up", {0, 0, 0}, 90, Vec2{0.2f, 0.2f}, 0, {1, 0}, {0, 1, 0}, 0, Vec2{0.2f, 0.2f}, 0, true},
        {"offset not to the right", {0, 0, 0}, 90, Vec2{0.2f, 0.2f}, 0, {1, 0}, {1, 0, 0}, 0, Vec2{0.2f, 0.2f}, 0, false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Object* a = make("a", c.posA);
        a->setLocalRotation(Quat::fromZDegrees(c.degA));
        // The cast gives both branches a common type; BoxArea and CircleArea pointers do not
        // convert to each other.
        Area* areaA = c.boxA ? static_cast<Area*>(box(a, *c.boxA, true)) : circle(a, c.radiusA, true);
        areaA->offset = c.offsetA;
        Object* b = make("b", c.posB);
        b->setLocalRotation(Quat::fromZDegrees(c.degB));
        Area* areaB = c.boxB ? static_cast<Area*>(box(b, *c.boxB, true)) : circle(b, c.radiusB, true);
        EXPECT_EQ(ContactPass::overlaps(*a, *areaA, *b, *areaB), c.overlap);
        // The answer must not depend on which shape is passed first, so mixed rows exercise box
        // against circle and circle against box.
        EXPECT_EQ(ContactPass::overlaps(*b, *areaB, *a, *areaA), c.overlap);
        e.destroy(a);
        e.destroy(b);
        e.frame(0);
    }
}

// The probe is not under the canvas, so its radius stays 0.05 in world units while the cell
// shrinks with its parent.
TEST_F(TriggerTest, AreasScaleWithTheirParents) {
    Object* canvas = make("canvas", {1, 1, 0});
    canvas->setLocalScale({0.01f, 0.02f, 1});
    Object* cell = make("cell", {0, 0, 0}, canvas);
    BoxArea* cellArea = box(cell, {100, 100}, true);  // 1 x 2 world units
    cellArea->offset = {50, 0};                       // centred at world (1.5, 1)
    Object* probe = make("probe", {0, 0, 0});
    CircleArea* dot = circle(probe, 0.05f, true);
    struct Probe {
        Vec3 at;
        bool inside;
    };
    // The cell covers x 1 to 2 and y 0 to 2. The probe at x 0.9 reaches only 0.95, and at 2.1 it
    // reaches back only to 2.05, so both miss by 0.05.
    const std::vector<Probe> probes = {
        {{1.5f, 1, 0}, true}, {{1.9f, 1.9f, 0}, true}, {{0.9f, 1, 0}, false}, {{1.5f, 2.1f, 0}, false}, {{2.1f, 0.5f, 0}, false}};
    for (const Probe& p : probes) {
        probe->setPosition(p.at);
        EXPECT_EQ(ContactPass::overlaps(*cell, *cellArea, *probe, *dot), p.inside) << p.at.x << "," << p.at.y;
    }
    // A circle grows with the larger of its object's scales.
    Object* hammer = make("hammer", {0, 0, 0}, canvas);
    CircleArea* head = circle(hammer, 10, true);  // radius 0.2 world units
    // The reach is 0.2 + 0.05 = 0.25 from the hammer at x 1, so 0.24 hits and 0.26 misses. Scaling
    // by the smaller axis would give 0.15 and fail the first check.
    probe->setPosition({1.24f, 1, 0});
    EXPECT_TRUE(ContactPass::overlaps(*hammer, *head, *probe, *dot));
    probe->setPosition({1.26f, 1, 0});
    EXPECT_FALSE(ContactPass::overlaps(*hammer, *head, *probe, *dot));
}

// Checks that a crowded row yields neither missing nor extra pairs.
TEST_F(TriggerTest, ManyAreasFindExactlyTheOverlappingPairs) {
    // A row of 30 cell triggers 0.65 apart and 30 tiles; each tile sits on one cell.
    std::vector<TestBehaviour*> cells;
    for (int i = 0; i < 30; ++i) {
        Object* c = make("cell" + std::to_string(i), {0.65f * i, 0, 0});
        box(c, {0.6f, 0.6f}, true);
        cells.push_back(watch(c));
        // The shift of 0.02 leaves a gap of 0.03 to the next cell and 0.07 to the previous one, so
        // neighbours come close without overlapping.
        Object* t = make("tile" + std::to_string(i), {0.65f * i + 0.02f, 0.05f, 0});
        box(t, {0.6f, 0.67f}, false);
    }
    steps(1);
    EXPECT_EQ(physics->contacts().pairCount(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(cells[i]->entered, Names{"tile" + std::to_string(i)});
}

// With y scale 0 the panel collapses to a line through the middle of the tile. It must count as no
// shape at all, although that line crosses the tile.
TEST_F(TriggerTest, ZeroScaledAreasTouchNothing) {
    Object* panel = make("gemspanel", {0, 0, 0});
    panel->setLocalScale({1, 0, 1});
    box(panel, {4, 4}, true);
    Object* tile = make("1", {0, 0, 0});
    box(tile, {1, 1}, false);
    TestBehaviour* w = watch(tile);
    steps(2);
    EXPECT_TRUE(w->entered.empty());
    // At 0.55 the panel is 2.2 high and covers the tile; the scale change alone has to bring the
    // report.
    panel->setLocalScale({1, 0.55f, 1});
    steps(1);
    EXPECT_EQ(w->entered, Names{"gemspanel"});
}

}  // namespace
