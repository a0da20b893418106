// The engine's object model: transforms through parents, copies of templates, timed removal,
// look-ups, execution order, kept objects, pointer routing and the seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/behaviour_registry.h"
#include "engine/core/button.h"
#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/random.h"
#include "engine/core/sound.h"

using namespace engine;

namespace {

// Runs a real Engine frame by frame and checks what it calls, in which order, and what state that
// leaves. Probe behaviours write "name:event" entries through a global pointer, which the
// EngineTest fixture aims at its own journal for the length of one test. A typical step queues
// input or changes the objects, calls frame(kFrame) and then looks, because input, start, updates
// and removals wait for a frame. Tests clear the journal to drop set-up entries before the part
// they compare. The quaternion and random tests need no engine.
constexpr float kFrame = 1.0f / 60.0f;

// Records what the engine calls, in order, into a shared journal.
std::vector<std::string>* g_journal = nullptr;

class Probe : public BehaviourOf<Probe> {
public:
    const char* typeName() const override { return "Probe"; }
    // Read from a field so that one type can run at different places. Tests set it after add() has
    // returned, so the engine must not settle the order while adding.
    int executionOrder() const override { return order; }
    // The references are described as objects, not plain values; the copy test expects those that
    // point inside a template to end up inside the copy.
    void describe(Fields& f) override {
        f.object("target", target);
        f.objects("targets", targets);
        f.field("order", order);
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    bool takesPointer() const override { return true; }
    void onPointerDown(const PointerEvent&) override { note("down"); }
    void onBeginDrag(const PointerEvent&) override { note("begin"); }
    void onDrag(const PointerEvent&) override { note("drag"); }
    void onPointerUp(const PointerEvent&) override { note("up"); }
    void onEndDrag(const PointerEvent&) override { note("end"); }

    // Gives entries such as "coin:awake". Without a journal, as outside the fixture, it does
    // nothing.
    void note(const std::string& what) {
        if (g_journal) g_journal->push_back(object()->name + ":" + what);
    }
    Object* target = nullptr;
    std::vector<Object*> targets;
    int order = 0;
};

// The journal is declared after the engine and so destroyed before it; TearDown clears the global
// pointer first, so that nothing called while the engine goes down can write into a dead vector.
struct EngineTest : ::testing::Test {
    Engine e;
    std::vector<std::string> journal;
    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }

    Object* picture(const std::string& name, Vec3 pos, Vec2 size, Object* parent = nullptr) {
        Object* o = e.createObject(name, parent);
        o->setLocalPosition(pos);
        o->add<Image>()->size = size;
        return o;
    }
    // Keeps the entries that end in the suffix, in journal order: ":update" picks "early:update"
    // but not "early:start". The length check comes first because the unsigned subtraction would
    // wrap round for an entry shorter than the suffix.
    std::vector<std::string> only(const std::string& suffix) const {
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.size() > suffix.size() && j.compare(j.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(j);
        return out;
    }
};

void expectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(QuatTest, ZComponentIsSineOfHalfTheAngle) {
    // The angles stay within half a turn either way, since 200 and -160 degrees are the same
    // rotation and could not be told apart when read back.
    struct Case {
        float degrees;
    } cases[] = {{0}, {-34.9f}, {47.2f}, {90}, {179}, {-120}};
    for (auto c : cases) {
        Quat q = Quat::fromZDegrees(c.degrees);
        // Dividing by 360 instead of 180 turns degrees into radians and halves the angle in one
        // step: 90 degrees gives sin(45 degrees), about 0.707.
        EXPECT_NEAR(q.z, std::sin(c.degrees * 3.14159265f / 360.0f), 1e-6f) << c.degrees;
        EXPECT_NEAR(q.zDegrees(), c.degrees, 1e-3f) << c.degrees;
    }
    // Rotations about z compose by adding their angles.
    EXPECT_NEAR((Quat::fromZDegrees(30) * Quat::fromZDegrees(45)).zDegrees(), 75.0f, 1e-3f);
    // Positive angles turn counter-clockwise, from +x towards +y.
    expectNear(Quat::fromZDegrees(90).rotate({1, 0, 0}), {0, 1, 0});
}

TEST_F(EngineTest, WorldTransformsComeThroughTheParents) {
    Object* canvas = e.createObject("canvas");
    canvas->setLocalPosition({-3.625f, -7.2f, 0});
    canvas->setLocalScale({0.01f, 0.01f, 1});
    Object* tile = e.createObject("tile", canvas);
    tile->setLocalPosition({70, 260, 100});
    // The parent's scale applies to the offset before its position is added: -3.625 + 70 * 0.01 =
    // -2.925 and -7.2 + 260 * 0.01 = -4.6. The z scale is 1, so 100 stays.
    expectNear(tile->position(), {-2.925f, -4.6f, 100});
    expectNear(tile->lossyScale(), {0.01f, 0.01f, 1});

    // Setting a world position gives the local position that lands there.
    tile->setPosition({0, 0, -0.3f});
    // The same sum backwards: (0 + 3.625) / 0.01 = 362.5 and (0 + 7.2) / 0.01 = 720. Dividing by
    // 0.01 also magnifies rounding errors a hundredfold, hence the wider tolerance.
    expectNear(tile->localPosition(), {362.5f, 720, -0.3f}, 1e-3f);

    // A rotated parent turns its children's offsets and their own axes.
    Object* arm = e.createObject("arm");
    arm->setLocalRotation(Quat::fromZDegrees(90));
    Object* hand = e.createObject("hand", arm);
    hand->setLocalPosition({2, 0, 0});
    expectNear(hand->position(), {0, 2, 0});
    expectNear(hand->right(), {0, 1, 0});
    hand->translateSelf({1, 0, 0});  // along its own right axis: world +y
    expectNear(hand->position(), {0, 3, 0});
    hand->rotateZ(30);
    // The arm's 90 degrees plus the hand's own 30.
    EXPECT_NEAR(hand->rotation().zDegrees(), 120, 1e-3f);

    // Re-parenting keeps the local placement unless told to keep the world one.
    Object* other = e.createObject("other");
    other->setLocalPosition({5, 5, 0});
    hand->setParent(other);
    // The new parent is neither turned nor scaled, so the world position is a plain sum: {5, 5, 0}
    // + {3, 0, 0}.
    expectNear(hand->position(), Vec3{5, 5, 0} + hand->localPosition());
    Vec3 before = hand->position();
    // Keeping the world place {8, 5, 0} under the canvas means a new local position, with x = (8 +
    // 3.625) / 0.01 = 1162.5.
    hand->setParent(canvas, true);
    expectNear(hand->position(), before, 1e-4f);
}

TEST_F(EngineTest, SiblingIndexIsClampedAndOrdersChildren) {
    Object* p = e.createObject("p");
    Object* a = e.createObject("a", p);
    Object* b = e.createObject("b", p);
    Object* c = e.createObject("c", p);
    // Moving a child to the front shifts the others along and keeps their order among themselves.
    c->setSiblingIndex(0);
    EXPECT_EQ(p->children(), (std::vector<Object*>{c, a, b}));
    c->setSiblingIndex(500);  // past the end: the last place
    EXPECT_EQ(p->children(), (std::vector<Object*>{a, b, c}));
    EXPECT_EQ(b->siblingIndex(), 1);
}

TEST_F(EngineTest, CopiesPointIntoThemselvesAndWakeAtOnce) {
    Object* scene = e.createObject("scenething");
    Object* tmpl = e.createTemplate("coin");
    Object* part = e.createTemplate("shine", tmpl);
    auto* probe = tmpl->add<Probe>();
    probe->target = part;                 // a part of its own template
    // One reference of each kind: inside the template, outside it, and null. In the copy only the
    // first may change, to the copy's own part; the other two must come through as they are, in
    // the same places.
    probe->targets = {part, scene, nullptr};
    EXPECT_TRUE(journal.empty());         // templates never wake

    Object* copy = e.instantiate(tmpl, scene);
    ASSERT_EQ(copy->children().size(), 1u);
    Object* copiedPart = copy->children()[0];
    auto* copied = copy->get<Probe>();
    EXPECT_EQ(copied->target, copiedPart);
    EXPECT_EQ(copied->targets, (std::vector<Object*>{copiedPart, scene, nullptr}));
    EXPECT_EQ(probe->target, part);  // the template is untouched
    EXPECT_TRUE(copy->isCopy());
    EXPECT_EQ(copy->parent(), scene);
    // No frame has run yet, so awake must have been called inside instantiate().
    EXPECT_EQ(journal, (std::vector<std::string>{"coin:awake"}));

    // A copy starts before its first update, in the next frame.
    e.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"coin:awake", "coin:start", "coin:update", "coin:late"}));
    // The template has the same name, but find() must pass over it; only findTemplate() sees it.
    EXPECT_EQ(e.find("coin"), copy);
    EXPECT_EQ(e.findTemplate("coin"), tmpl);
}

TEST_F(EngineTest, TimedRemovalHappensAtTheEndOfTheDueFrame) {
    Object* now = e.createObject("now");
    Object* later = e.createObject("later");
    Object* child = e.createObject("child", later);
    // Even with no delay the object lives to the end of the next frame, so code running in that
    // frame can still use it.
    e.destroy(now);
    e.destroy(later, 0.05f);
    EXPECT_TRUE(now->alive());  // not before the end of the frame
    e.frame(kFrame);
    // Removed objects are still asked alive() here and passed to destroy() below, so the engine
    // must keep their memory valid after removal.
    EXPECT_FALSE(now->alive());
    EXPECT_TRUE(later->alive());
    e.frame(kFrame);
    EXPECT_TRUE(later->alive());
    e.frame(kFrame);  // 3 frames of 1/60 s cover 0.05 s
    EXPECT_FALSE(later->alive());
    EXPECT_FALSE(child->alive());
    EXPECT_EQ(e.find("later"), nullptr);
    EXPECT_EQ(e.find("child"), nullptr);
    e.destroy(later);  // destroying twice is harmless
    e.frame(kFrame);
}

TEST_F(EngineTest, FindSeesActiveObjectsInHierarchyOrder) {
    Object* first = e.createObject("x");
    Object* holder = e.createObject("holder");
    Object* second = e.createObject("x", holder);
    second->add<Probe>();
    EXPECT_EQ(e.find("x"), first);
    first->setActive(false);
    EXPECT_EQ(e.find("x"), second);
    EXPECT_EQ(e.findIncludingInactive("x"), first);
    EXPECT_EQ(e.findOfType<Probe>(), second->get<Probe>());
    // The object's own flag is still on; an inactive parent is enough to hide it from the
    // look-ups.
    holder->setActive(false);
    EXPECT_EQ(e.find("x"), nullptr);
    EXPECT_EQ(e.findOfType<Probe>(), nullptr);
}

TEST_F(EngineTest, ExecutionOrderThenCreationOrder) {
    Object* late = e.createObject("late");
    late->add<Probe>()->order = 5;
    Object* early = e.createObject("early");
    early->add<Probe>()->order = -100;
    Object* plain = e.createObject("plain");
    plain->add<Probe>();
    journal.clear();
    e.frame(kFrame);
    // Lower orders run first: -100, then the default 0, then 5. The objects are created in a
    // different order, so creation order alone would fail this.
    EXPECT_EQ(only(":start"), (std::vector<std::string>{"early:start", "plain:start", "late:start"}));
    EXPECT_EQ(only(":update"), (std::vector<std::string>{"early:update", "plain:update", "late:update"}));
}

TEST_F(EngineTest, InactiveObjectsWakeWhenFirstShown) {
    Object* o = e.createObject("hidden");
    // Must come before add(), so that the behaviour is never on an active object until
    // setActive(true) below.
    o->setActive(false);
    o->add<Probe>();
    e.frame(kFrame);
    EXPECT_TRUE(journal.empty());
    o->setActive(true);
    // Waking happens inside setActive(), while start still waits for the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"hidden:awake"}));
    e.frame(kFrame);
    EXPECT_EQ(only(":start").size(), 1u);
}

TEST_F(EngineTest, KeptObjectsSurviveASceneLoad) {
    // Each scene's object carries the scene's name, so a look-up tells which scene was built and
    // whether the old one is gone.
    e.setSceneBuilder([](Engine& en, const std::string& name) { en.createObject("built-" + name); });
    e.loadSceneNow("A");
    Object* music = e.createObject("music");
    music->add<Sound>()->clip = "loop";
    e.keepAcrossLoads(music);
    Object* gone = e.find("built-A");
    e.requestScene("B");
    EXPECT_EQ(e.sceneName(), "A");  // the load waits for the end of the frame
    e.frame(kFrame);
    EXPECT_EQ(e.sceneName(), "B");
    EXPECT_EQ(e.find("music"), music);
    EXPECT_NE(e.find("built-B"), nullptr);
    EXPECT_EQ(e.find("built-A"), nullptr);
    (void)gone;
}

TEST_F(EngineTest, AFailedSceneBuildLeavesNothingBuilt) {
    e.setSceneBuilder([](Engine& en, const std::string&) {
        en.createObject("half");
        throw std::runtime_error("scenes/Bad.json: object \"half\", field \"x\": unknown");
    });
    // Two things are required: the builder's exception reaches the caller, and the object made
    // before the throw is removed again.
    EXPECT_THROW(e.loadSceneNow("Bad"), std::runtime_error);
    EXPECT_TRUE(e.roots().empty());
}

TEST_F(EngineTest, PressGoesToTheTopmostPictureAndDragsStayWithIt) {
    Object* below = picture("below", {0, 0, 0}, {2, 2});
    below->add<Probe>();
    Object* above = picture("above", {0, 0, 0}, {1, 1});
    above->add<Probe>();
    Object* elsewhere = picture("elsewhere", {3, 0, 0}, {1, 1});
    elsewhere->add<Probe>();
    // Pictures reach half their size to each side: "above" covers -0.5 to 0.5 and "below" -1 to 1.
    // Both cover 0.2, and the later root wins; 0.8 lies only in "below".
    EXPECT_EQ(e.hitTest({0.2f, 0.2f}), above);
    EXPECT_EQ(e.hitTest({0.8f, 0.8f}), below);
    EXPECT_EQ(e.hitTest({9, 9}), nullptr);

    e.frame(kFrame);
    journal.clear();
    e.queuePointer({PointerInput::Type::Down, {0.1f, 0.1f}, {}});
    e.frame(kFrame);
    EXPECT_EQ(e.touchCount(), 1);  // the mouse counts as one touch while held
    e.queuePointer({PointerInput::Type::Move, {3, 0}, {}});  // over another object: still ours
    e.queuePointer({PointerInput::Type::Move, {3.1f, 0}, {}});
    // All three inputs are handled in order within one frame. The first move gives both begin and
    // drag, the second only drag, and the release gives up before end.
    e.queuePointer({PointerInput::Type::Up, {3.1f, 0}, {}});
    e.frame(kFrame);
    EXPECT_EQ(e.touchCount(), 0);
    std::vector<std::string> pointer;
    for (auto& j : journal)
        if (j.find(":update") == std::string::npos && j.find(":late") == std::string::npos) pointer.push_back(j);
    EXPECT_EQ(pointer, (std::vector<std::string>{"above:down", "above:begin", "above:drag", "above:drag", "above:up",
                                                 "above:end"}));

    // Sorting order beats hierarchy order.
    below->get<Image>()->sortingOrder = 1;
    EXPECT_EQ(e.hitTest({0.2f, 0.2f}), below);
    // A picture scaled to nothing covers nothing.
    below->setLocalScale({0, 0, 1});
    EXPECT_EQ(e.hitTest({0.2f, 0.2f}), above);
}

// An object that no longer takes presses lets them through, with everything under it, while it
// still shows; copies keep the setting, and taking presses again restores it.
TEST_F(EngineTest, PressesPassThroughAnObjectThatNoLongerTakesThem) {
    Object* under = picture("under", {0, 0, 0}, {4, 4});
    under->add<Probe>();
    Object* panel = picture("panel", {0, 0, 0}, {2, 2});
    panel->add<Probe>();
    Object* caption = picture("caption", {0, 0, 0}, {1, 1}, panel);
    EXPECT_EQ(e.hitTest({0.1f, 0.1f}), caption);
    panel->setTakesPresses(false);
    EXPECT_EQ(e.hitTest({0.1f, 0.1f}), under);
    EXPECT_EQ(e.hitTest({0.9f, 0.9f}), under);
    EXPECT_FALSE(e.instantiate(panel)->takesPresses());

    e.frame(kFrame);
    journal.clear();
    e.queuePointer({PointerInput::Type::Down, {0.1f, 0.1f}, {}});
    e.queuePointer({PointerInput::Type::Up, {0.1f, 0.1f}, {}});
    e.frame(kFrame);
    EXPECT_EQ(only(":down"), (std::vector<std::string>{"under:down"}));

    panel->setTakesPresses(true);
    EXPECT_EQ(e.hitTest({0.1f, 0.1f}), caption);
}

// A press and its release may arrive in the same frame and still click. The button reaches 0.5 to
// each side, so a release at {0.1, 0} counts and one at {5, 5} does not.
TEST_F(EngineTest, ButtonsClickOnReleaseOverThemselves) {
    Object* btn = picture("btn", {0, 0, 0}, {1, 1});
    int clicks = 0;
    btn->add<Button>()->onClick.push_back({"btn", "Test.Click", [&] { ++clicks; }});
    Object* child = picture("caption", {0, 0, 0}, {0.5f, 0.5f}, btn);  // presses on the caption reach the button
    (void)child;
    e.queuePointer({PointerInput::Type::Down, {0, 0}, {}});
    e.queuePointer({PointerInput::Type::Up, {0.1f, 0}, {}});
    e.frame(kFrame);
    EXPECT_EQ(clicks, 1);
    e.queuePointer({PointerInput::Type::Down, {0, 0}, {}});
    e.queuePointer({PointerInput::Type::Up, {5, 5}, {}});  // released elsewhere: no click
    e.frame(kFrame);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EngineTest, TouchCountAndBackKey) {
    e.setTouchCount(2);
    EXPECT_EQ(e.touchCount(), 2);
    e.clearTouchCount();
    // With the set count cleared the engine's own count holds again, which is 0 as nothing is
    // pressed.
    EXPECT_EQ(e.touchCount(), 0);
    e.queueBackKey();
    bool seen = false;
    Object* o = e.createObject("watcher");
    struct Watch : BehaviourOf<Watch> {
        const char* typeName() const override { return "Watch"; }
        bool* seen = nullptr;
        void update() override {
            if (engine().backKeyDown()) *seen = true;
        }
    };
    // Must be set before the first frame, because update() writes through the pointer without
    // checking it.
    o->add<Watch>()->seen = &seen;
    e.frame(kFrame);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(e.backKeyDown());  // only for the frame it went down in
}

// Held still under a card, only the card runs and takes presses; the game's time stands, its
// sounds pause, its timed removals wait, the back key and rising finger counts are dropped; all
// of it comes back as it was when the card goes.
TEST_F(EngineTest, HeldStillOnlyTheCardRunsAndTheGameResumesAsItWas) {
    Object* game = picture("game", {0, 0, 0}, {4, 4});
    game->add<Probe>();
    Object* music = e.createObject("music");
    auto* song = music->add<Sound>();
    song->loop = true;
    Object* doomed = e.createObject("doomed");
    e.frame(kFrame);
    song->play();
    // The frame run before the hold uses up 1/60 s of this delay, leaving about 0.033 s to wait.
    e.destroy(doomed, 0.05f);
    e.setTouchCount(1);
    Object* card = picture("card", {0, 0, 0}, {1, 1});
    card->add<Probe>();
    e.frame(kFrame);
    const double time = e.time();

    e.holdStillExcept(card);
    EXPECT_TRUE(e.heldStill());
    EXPECT_FALSE(song->isPlaying()) << "the music pauses";
    journal.clear();
    e.queueBackKey();
    e.setTouchCount(2);  // a finger on the card
    // The game's picture reaches 2 units to each side and the card's only 0.5, so this press lies
    // on the game alone and must be lost, not saved for later.
    e.queuePointer({PointerInput::Type::Down, {1.5f, 1.5f}, {}});  // on the game, beside the card
    e.queuePointer({PointerInput::Type::Up, {1.5f, 1.5f}, {}});
    e.queuePointer({PointerInput::Type::Down, {0, 0}, {}});  // on the card
    e.queuePointer({PointerInput::Type::Up, {0, 0}, {}});
    // Ten frames are about 0.167 s, well past what is left of the removal's delay, so the object
    // survives only if that delay stands still.
    for (int i = 0; i < 10; ++i) e.frame(kFrame);
    // Pointer input is handed out before the updates of the same frame, so the press comes first
    // in the journal.
    EXPECT_EQ(journal.front(), "card:down");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "card:update"), 10);
    EXPECT_TRUE(only(":update").size() == 10 && only(":down").size() == 1) << "nothing of the game ran";
    EXPECT_FALSE(e.backKeyDown());
    // The count was 1 before the hold; the rise to 2 is dropped and not kept for the game.
    EXPECT_EQ(e.touchCount(), 1);
    EXPECT_EQ(e.time(), time);
    EXPECT_FLOAT_EQ(e.deltaTime(), 0);
    EXPECT_TRUE(doomed->alive()) << "its removal waits";

    journal.clear();
    e.destroy(card);  // the card's last frame: it goes at the end, and the hold with it
    e.frame(kFrame);
    EXPECT_FALSE(e.heldStill());
    EXPECT_TRUE(song->isPlaying());
    // The hold lasts until the card is removed at the frame's end, so the game does not update in
    // this frame yet.
    EXPECT_EQ(only(":update"), std::vector<std::string>{"card:update"});
    journal.clear();
    for (int i = 0; i < 4; ++i) e.frame(kFrame);
    EXPECT_EQ(only(":update"), std::vector<std::string>(4, "game:update"));
    EXPECT_FALSE(doomed->alive());
    // Only the four frames after the hold add time; the ten held ones and the card's last frame
    // add none.
    EXPECT_NEAR(e.time(), time + 4 * kFrame, 1e-6);
}

TEST_F(EngineTest, FrameTimeIsCappedAtAThirdOfASecond) {
    // A long stall must not reach the game as one huge step: of these 5 seconds only a third is
    // counted, in the step and in the total time alike. The fixed step does not depend on it.
    e.frame(5.0f);
    EXPECT_FLOAT_EQ(e.deltaTime(), 1.0f / 3.0f);
    EXPECT_NEAR(e.time(), 1.0 / 3.0, 1e-6);
    EXPECT_FLOAT_EQ(e.fixedDeltaTime(), 0.02f);
}

TEST(RandomTest, IntegerRangesAreHalfOpenAndRealRangesClosed) {
    Random r(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int v = r.range(4, 15);
        ASSERT_GE(v, 4);
        ASSERT_LT(v, 15);
        // The values are 4 to 14, eleven in all, so 20000 draws are ample to meet both ends; the
        // fixed seed makes the outcome the same on each run.
        sawLow |= v == 4;
        sawHigh |= v == 14;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound back.
    EXPECT_EQ(r.range(3, 3), 3);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float v = r.range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The outer 0.001 at each end is 1/4000 of the width of 4, so about 50 of the 200000 draws
    // should land there. The starting values 1 and 0 cannot pass these checks by themselves.
    EXPECT_LT(lo, -1.999f);
    EXPECT_GT(hi, 1.999f);
    // The same seed gives the same run.
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}
