#include "engine/data/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/area.h"
#include "engine/core/behaviour_registry.h"
#include "engine/core/body.h"
#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace engine;

// A behaviour with one field of every kind a scene file can set.
class LoaderProbe : public BehaviourOf<LoaderProbe> {
public:
    // Scene files use this string as the component's "type", and button targets use it as their
    // middle part, as in "brain.LoaderProbe.Hit".
    const char* typeName() const override { return "LoaderProbe"; }
    // The names given here are the keys a scene may use under "fields"; a key that is not listed,
    // such as "spede", makes the load fail. The call chosen for a member decides how its JSON
    // value is checked, so a new member needs the call that fits its meaning and not just its C++
    // type.
    void describe(Fields& f) override {
        f.field("flag", flag);
        f.field("count", count);
        f.field("speed", speed);
        f.field("title", title);
        f.field("offset", offset);
        f.field("target3", target3);
        f.field("ints", ints);
        f.field("reals", reals);
        f.field("words", words);
        f.field("bits", bits);
        // References are written as names: "tile" means an object, "#piece" means a template. An
        // unknown name, or one shared by several objects, is refused.
        f.object("partner", partner);
        f.objects("friends", friends);
        // Stored as a plain string like title, but the loader also requires an image of that name
        // to exist.
        f.sprite("picture", picture);
        f.sprites("pictures", pictures);
        // Described but not loadable: a scene that gives "board" a value is refused as run-time
        // state.
        f.grid("board", board);
        // The lambda captures this, so a call through the name "Hit" counts on the very instance
        // that was described.
        f.method("Hit", [this] { ++hits; });
    }
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Vec2 offset;
    Vec3 target3;
    std::vector<int> ints;
    std::vector<float> reals;
    std::vector<std::string> words;
    std::vector<bool> bits;
    Object* partner = nullptr;
    std::vector<Object*> friends;
    std::string picture;
    std::vector<std::string> pictures;
    Grid<Object*> board;
    // Left out of describe(), so a scene cannot preset it and the count comes from calls to Hit
    // alone.
    int hits = 0;
};
QV_BEHAVIOUR(LoaderProbe);

// GoogleTest builds a new fixture object for each test, so engine state does not carry over from
// one test to the next.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qvtest::makeTempDir("qv-loader");
        fs::create_directories(fs::path(dir_) / "images" / "tiles");
        fs::create_directories(fs::path(dir_) / "scenes");
        fs::create_directories(fs::path(dir_) / "sounds");
        // A sprite name is the path below images without its extension: "tiles/kind1" stands for
        // images/tiles/kind1.svg.
        std::ofstream(fs::path(dir_) / "images" / "tiles" / "kind1.svg") << "<svg/>";
        std::ofstream(fs::path(dir_) / "images" / "tiles" / "kind2.svg") << "<svg/>";
        // The keys of this object are the known clip names. "beep" can therefore be used by a
        // Sound, while "boom" in the fault table is refused.
        std::ofstream(fs::path(dir_) / "sounds" / "recipes.json") << R"({"beep": {"length": 0.1, "layers": []}})";
        // The builder is tied to dir_, so loading "Good" reads scenes/Good.json below it.
        engine_.setSceneBuilder(sceneFileBuilder(dir_));
    }
    // Runs before the fixture's members are destroyed, so engine_ still exists while its asset
    // files are removed.
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before a test loads it. Writing the same name again replaces the earlier content.
    void write(const std::string& name, const json& doc) {
        std::ofstream(fs::path(dir_) / "scenes" / (name + ".json")) << doc.dump(1);
    }

    // A scene using every component and field kind.
    static json goodScene() {
        // Several values are here for their edge cases. Positions come with two and with three
        // numbers, and scale is a single number. "brain" refers to "tile", which sits under the
        // inactive "canvas", and to the template "piece", which appears later in the file. "piece"
        // in turn refers to its own child, to itself and to a scene object. Tests compare against
        // these literals, so a change here has to be matched there.
        return json::parse(R"({
          "scene": "Good",
          "objects": [
            {"name": "fon", "position": [1, 2], "rotation": 90, "scale": 2,
             "components": [{"type": "Image", "sprite": "tiles/kind1", "size": [50, 60], "color": [1, 0, 0, 0.5], "sortingOrder": 3}],
             "children": [
               {"name": "canvas", "position": [0, 1, 0], "active": false,
                "children": [{"name": "tile", "components": [{"type": "Label", "text": "Niveau", "fontSize": 20, "align": "left"}]}]},
               {"name": "box", "components": [{"type": "Body", "bodyType": "static"}, {"type": "BoxArea", "size": [10, 20], "isTrigger": true}]}
             ]},
            {"name": "ding", "components": [{"type": "Sound", "clip": "beep", "volume": 0.5, "loop": true}]},
            {"name": "brain", "components": [{"type": "LoaderProbe", "fields": {
               "flag": true, "count": 7, "speed": 1.5, "title": "Münzen", "offset": [1, 2], "target3": [1, 2, 3],
               "ints": [1, 2], "reals": [0.5], "words": ["a", "b"], "bits": [true, false],
               "partner": "tile", "friends": ["fon", null, "#piece"], "picture": "tiles/kind2", "pictures": ["tiles/kind1"]}}]},
            {"name": "press", "components": [{"type": "Image", "sprite": "tiles/kind1", "sortingOrder": 10}, {"type": "Button", "onClick": ["brain.LoaderProbe.Hit"]}]}
          ],
          "templates": [
            {"name": "piece", "components": [{"type": "LoaderProbe", "fields": {"partner": "inner", "friends": ["brain", "piece"]}}],
             "children": [{"name": "inner"}]}
          ]
        })");
    }

    std::string dir_;
    Engine engine_;
};

TEST_F(SceneLoaderTest, BuildsObjectsComponentsAndFields) {
    write("Good", goodScene());
    engine_.loadSceneNow("Good");

    Object* fon = engine_.find("fon");
    ASSERT_NE(fon, nullptr);
    // Two numbers in the file leave z at 0.
    EXPECT_EQ(fon->localPosition(), Vec3(1, 2, 0));
    EXPECT_NEAR(fon->localRotation().zDegrees(), 90, 1e-4);
    // The single number 2 is spread over all three axes.
    EXPECT_EQ(fon->localScale(), Vec3(2, 2, 2));
    Image* im = fon->get<Image>();
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->sprite, "tiles/kind1");
    EXPECT_EQ(im->size, Vec2(50, 60));
    EXPECT_EQ(im->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(im->sortingOrder, 3);

    // canvas is loaded with "active": false, which also makes its child tile inactive in the
    // hierarchy, so both are looked up with the search that includes inactive objects.
    Object* canvas = engine_.findIncludingInactive("canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_EQ(canvas->parent(), fon);
    Object* tile = engine_.findIncludingInactive("tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->get<Label>()->text, "Niveau");
    EXPECT_EQ(tile->get<Label>()->align, Label::Align::Left);

    Object* box = engine_.find("box");
    EXPECT_EQ(box->get<Body>()->type, Body::Type::Static);
    EXPECT_EQ(box->get<BoxArea>()->size, Vec2(10, 20));
    EXPECT_TRUE(box->get<BoxArea>()->isTrigger);
    EXPECT_EQ(engine_.find("ding")->get<Sound>()->clip, "beep");
    EXPECT_FLOAT_EQ(engine_.find("ding")->get<Sound>()->volume(), 0.5f);

    auto* p = engine_.find("brain")->get<LoaderProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->title, "Münzen");
    EXPECT_EQ(p->offset, Vec2(1, 2));
    EXPECT_EQ(p->target3, Vec3(1, 2, 3));
    EXPECT_EQ(p->ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->bits, (std::vector<bool>{true, false}));
    // The reference resolves although tile is inactive: name lookup during loading does not skip
    // such objects.
    EXPECT_EQ(p->partner, tile);
    ASSERT_EQ(p->friends.size(), 3u);
    EXPECT_EQ(p->friends[0], fon);
    // A null in the list keeps its place as a null pointer, which is why the size is 3 and the
    // later indices do not shift.
    EXPECT_EQ(p->friends[1], nullptr);
    // "#piece" yields the template itself, not a fresh copy of it.
    EXPECT_EQ(p->friends[2], engine_.findTemplate("piece"));
    EXPECT_EQ(p->picture, "tiles/kind2");
    // Components of active objects have already been awoken when loadSceneNow returns.
    EXPECT_TRUE(p->awoken);
}

TEST_F(SceneLoaderTest, ButtonCallsTheDescribedMethod) {
    write("Good", goodScene());
    engine_.loadSceneNow("Good");
    Object* press = engine_.find("press");
    Button* b = press->get<Button>();
    // The string "brain.LoaderProbe.Hit" is split at its first dot only: the object name goes to
    // target, and class and method stay together in method.
    ASSERT_EQ(b->onClick.size(), 1u);
    EXPECT_EQ(b->onClick[0].target, "brain");
    EXPECT_EQ(b->onClick[0].method, "LoaderProbe.Hit");
    // The pointer is aimed at the object's own position, so the test keeps working if press is
    // moved in the scene.
    Vec3 at = press->position();
    // Press and release go into separate frames. The counter is read after both, so the pair has
    // to produce exactly one call, not one per event.
    engine_.queuePointer({PointerInput::Type::Down, at.xy(), {}});
    engine_.frame(1 / 60.0f);
    engine_.queuePointer({PointerInput::Type::Up, at.xy(), {}});
    engine_.frame(1 / 60.0f);
    EXPECT_EQ(engine_.find("brain")->get<LoaderProbe>()->hits, 1);
}

TEST_F(SceneLoaderTest, TemplateCopiesPointIntoTheCopy) {
    write("Good", goodScene());
    engine_.loadSceneNow("Good");
    Object* tmpl = engine_.findTemplate("piece");
    ASSERT_NE(tmpl, nullptr);
    auto* tp = tmpl->get<LoaderProbe>();
    ASSERT_NE(tp->partner, nullptr);
    // Within the template, "inner" resolves to the template's own child, which is itself marked as
    // a template and not a live scene object.
    EXPECT_TRUE(tp->partner->isTemplate());
    EXPECT_EQ(tp->partner->parent(), tmpl);

    // Two copies are made so that a reference shared between them, or still pointing into the
    // template, would show up.
    Object* a = engine_.instantiate(tmpl);
    Object* b = engine_.instantiate(tmpl);
    auto* pa = a->get<LoaderProbe>();
    auto* pb = b->get<LoaderProbe>();
    // Fatal on purpose, because the next lines index children()[0].
    ASSERT_EQ(a->children().size(), 1u);
    EXPECT_EQ(pa->partner, a->children()[0]);
    EXPECT_EQ(pb->partner, b->children()[0]);
    // A reference out of the template stays on the scene object; one to the template root
    // becomes the copy itself.
    EXPECT_EQ(pa->friends[0], engine_.find("brain"));
    EXPECT_EQ(pa->friends[1], a);
}

// The cases below fill this by position, so the order of the members matters. The pointers are to
// string literals, which live for the whole run.
struct BadCase {
    const char* what;
    const char* patch;   // JSON merge-patch applied to goodScene()... or a full replacement below
    const char* path;    // object path expected in the message
    const char* field;   // field expected in the message
    const char* reason;  // words expected in the message
};

// Adds the case parameter to the ordinary fixture, so TEST_P bodies have write() and engine_ as
// well as GetParam().
class BadSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadCase> {};

// Each case puts one fault into the "brain" object (or a child of "fon") of a small scene.
json badScene(const BadCase& c) {
    // The second root, tile2, carries no components. It serves the case that looks for a
    // LoaderProbe on it and the case in which a child of the same name makes a reference
    // ambiguous.
    json doc = json::parse(R"({"objects": [
        {"name": "fon", "children": [{"name": "canvas", "children": [{"name": "tile"}]}]},
        {"name": "tile2"}]})");
    // The whole tile object is replaced and nothing is merged, so each patch must repeat "name":
    // "tile" for the path fon/canvas/tile to hold.
    doc["objects"][0]["children"][0]["children"][0] = json::parse(c.patch);
    return doc;
}

TEST_P(BadSceneTest, IsRefusedNamingFileObjectAndFieldAndLeavesNothing) {
    const BadCase& c = GetParam();
    write("Bad", badScene(c));
    try {
        // Must throw std::runtime_error. Exceptions of the JSON library do not derive from that
        // class, so one that escaped the loader unwrapped would miss the catch and fail the test.
        engine_.loadSceneNow("Bad");
        FAIL() << c.what << ": loaded";
    } catch (const std::runtime_error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("scenes/Bad.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.path), std::string::npos) << msg;
        // The field is searched for with its quotes, so a bare word elsewhere in the message, such
        // as type, does not count as naming it.
        EXPECT_NE(msg.find(std::string("\"") + c.field + "\""), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    }
    // fon and canvas come before the faulty tile in the file, so these two checks would catch a
    // half-built scene left behind by the failed load.
    EXPECT_TRUE(engine_.roots().empty()) << c.what;
    EXPECT_TRUE(engine_.liveObjects().empty()) << c.what;
}

// Each row holds one fault and the words its message must contain. For a bad enum value such as
// "floaty" the expected word is "dynamic", so the message has to mention a value that is accepted.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadSceneTest,
    ::testing::Values(
        BadCase{"unknown class", R"({"name": "tile", "components": [{"type": "NoSuchScript", "fields": {}}]})", "fon/canvas/tile",
                "type", "NoSuchScript"},
        BadCase{"unknown field", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"spede": 1}}]})",
                "fon/canvas/tile", "spede", "unknown field"},
        BadCase{"unknown object", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"partner": "nobody"}}]})",
                "fon/canvas/tile", "partner", "unknown object \"nobody\""},
        BadCase{"unknown template", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"partner": "#nope"}}]})",
                "fon/canvas/tile", "partner", "unknown template"},
        BadCase{"unknown sprite", R"({"name": "tile", "components": [{"type": "Image", "sprite": "tiles/kind9"}]})", "fon/canvas/tile",
                "sprite", "unknown sprite \"tiles/kind9\""},
        BadCase{"sprite outside the images", R"({"name": "tile", "components": [{"type": "Image", "sprite": "../scenes/Bad"}]})",
                "fon/canvas/tile", "sprite", "unknown sprite"},
        BadCase{"unknown sprite field", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"pictures": ["x"]}}]})",
                "fon/canvas/tile", "pictures", "unknown sprite"},
        BadCase{"unknown clip", R"({"name": "tile", "components": [{"type": "Sound", "clip": "boom"}]})", "fon/canvas/tile", "clip",
                "unknown clip"},
        BadCase{"unknown method", R"({"name": "tile", "components": [{"type": "LoaderProbe"}, {"type": "Button", "onClick": ["tile.LoaderProbe.Miss"]}]})",
                "fon/canvas/tile", "onClick", "unknown method \"Miss\""},
        BadCase{"method of a missing class", R"({"name": "tile", "components": [{"type": "Button", "onClick": ["tile2.LoaderProbe.Hit"]}]})",
                "fon/canvas/tile", "onClick", "has no LoaderProbe"},
        BadCase{"string for an int", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"count": "7"}}]})",
                "fon/canvas/tile", "count", "expected an integral number"},
        BadCase{"fraction for an int", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"count": 7.5}}]})",
                "fon/canvas/tile", "count", "integral"},
        BadCase{"number for a bool", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"flag": 1}}]})",
                "fon/canvas/tile", "flag", "expected a bool"},
        BadCase{"short vector", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"offset": [1]}}]})",
                "fon/canvas/tile", "offset", "expected 2 numbers"},
        BadCase{"number for a reference", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"partner": 3}}]})",
                "fon/canvas/tile", "partner", "expected an object name"},
        BadCase{"grid from a file", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"board": []}}]})",
                "fon/canvas/tile", "board", "run-time state"},
        BadCase{"duplicate name as a reference", R"({"name": "tile", "components": [{"type": "LoaderProbe", "fields": {"partner": "tile2"}}],
                  "children": [{"name": "tile2"}]})",
                "fon/canvas/tile", "partner", "more than one object"},
        BadCase{"unknown component property", R"({"name": "tile", "components": [{"type": "Image", "sprte": "tiles/kind1"}]})",
                "fon/canvas/tile", "sprte", "unknown property"},
        BadCase{"bad body type", R"({"name": "tile", "components": [{"type": "Body", "bodyType": "floaty"}]})", "fon/canvas/tile",
                "bodyType", "dynamic"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        // GoogleTest allows letters, digits and underscores in these names and needs them to be
        // unique. "string for an int" becomes string_for_an_int, so two cases must not differ in
        // punctuation alone.
        std::string n;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// Counterpart of the duplicate-name fault above: a shared name is refused when a reference has to
// choose between the objects, not for merely existing.
TEST_F(SceneLoaderTest, DuplicateNamesAreFineWhenNothingRefersToThem) {
    write("Twins", json::parse(R"({"objects": [{"name": "a"}, {"name": "a"}]})"));
    engine_.loadSceneNow("Twins");
    EXPECT_EQ(engine_.roots().size(), 2u);
}

TEST_F(SceneLoaderTest, MissingAndBrokenFilesAreRefused) {
    EXPECT_THROW(engine_.loadSceneNow("Nowhere"), std::runtime_error);
    std::ofstream(fs::path(dir_) / "scenes" / "Broken.json") << "{ not json";
    try {
        engine_.loadSceneNow("Broken");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The parse failure has to name the file, not just the position of the syntax error.
        EXPECT_NE(std::string(e.what()).find("scenes/Broken.json"), std::string::npos);
    }
    // Scene names may not climb out of the scenes directory; such a name ends in the same
    // exception type as a missing file.
    EXPECT_THROW(engine_.loadSceneNow("../settings"), std::runtime_error);
}

// A scene's own drawing rate comes with its load and goes with the next; only a whole number of
// pictures a second is taken.
TEST_F(SceneLoaderTest, TheDrawRateComesWithItsScene) {
    json paced = goodScene();
    paced["scene"] = "Paced";
    paced["drawRate"] = 30;
    write("Paced", paced);
    write("Good", goodScene());
    engine_.loadSceneNow("Paced");
    EXPECT_EQ(engine_.drawRate(), 30);
    engine_.loadSceneNow("Good");
    EXPECT_EQ(engine_.drawRate(), 0);
    for (const json& bad : {json(0), json(2.5), json("30"), json(1000)}) {
        SCOPED_TRACE(bad.dump());
        json doc = goodScene();
        doc["scene"] = "Bad";
        doc["drawRate"] = bad;
        write("Bad", doc);
        EXPECT_THROW(engine_.loadSceneNow("Bad"), std::runtime_error);
    }
}

// A scene built aside (for the pictures it will show) wakes nothing and leaves the scene on show.
TEST_F(SceneLoaderTest, ASceneBuiltAsideLeavesTheSceneOnShow) {
    write("Good", goodScene());
    json other = goodScene();
    other["scene"] = "Other";
    other["objects"].push_back({{"name", "elsewhere"}});
    write("Other", other);
    engine_.loadSceneNow("Good");
    const std::size_t shown = engine_.liveObjects().size();
    {
        Engine scratch;
        engine_.buildInto(scratch, "Other");
        EXPECT_NE(scratch.find("elsewhere"), nullptr);
        auto* probe = scratch.find("brain")->get<LoaderProbe>();
        EXPECT_EQ(probe->hits, 0);
        EXPECT_EQ(&Engine::current(), &scratch);
    }
    EXPECT_EQ(&Engine::current(), &engine_);
    EXPECT_EQ(engine_.liveObjects().size(), shown);
    EXPECT_NE(engine_.find("fon"), nullptr);
    EXPECT_EQ(engine_.find("elsewhere"), nullptr);
    EXPECT_EQ(engine_.sceneName(), "Good");
    EXPECT_THROW(engine_.buildInto(engine_, "Nowhere"), std::runtime_error);
}

TEST_F(SceneLoaderTest, ValidateAllScenesReportsEachRefusedScene) {
    write("Good", goodScene());
    // badScene() reads only the patch, so the other members are mere fillers.
    write("Bad", badScene({"x", R"({"name": "tile", "components": [{"type": "Nope"}]})", "", "", ""}));
    std::vector<std::string> problems = validateAllScenes(dir_);
    // Two files are checked and one entry comes back, so a scene that loads adds nothing to the
    // list. The check is fatal because problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("scenes/Bad.json"), std::string::npos);
}

TEST(ShippedScenes, AllLoad) {
    std::vector<std::string> problems = validateAllScenes(defaultAssetDir());
    // ADD_FAILURE does not stop the test, so one run lists all the refused scenes.
    for (const std::string& p : problems) ADD_FAILURE() << p;
    // Without this, a directory with no scenes would pass, since it has no problems to report
    // either.
    EXPECT_FALSE(sceneNames(defaultAssetDir()).empty());
}

}  // namespace

// Objects kept across loads stay one of a kind: a later load of a scene that brings its own copy
// of a kept object uses the one that lives on, and the scene's references reach it.
TEST_F(SceneLoaderTest, AKeptObjectStaysTheOnlyOneOfItsNameAndReferencesReachIt) {
    write("Home", json::parse(R"({"objects": [
        {"name": "music", "keep": true, "components": [{"type": "Sound", "clip": "beep", "loop": true, "playOnAwake": true}]},
        {"name": "brain", "components": [{"type": "LoaderProbe", "fields": {"partner": "music"}}]}
      ]})"));
    write("Away", json::parse(R"({"objects": [{"name": "elsewhere"}]})"));
    // Counts matches instead of using find(), which returns a single object and would hide a
    // second one of the same name.
    auto alive = [&](const std::string& name) {
        int n = 0;
        for (Object* o : engine_.liveObjects()) n += o->name == name;
        return n;
    };
    // Counts the sound events recorded so far. The total is compared again after the last load, so
    // it has to span all the scene changes.
    auto plays = [&] {
        int n = 0;
        for (const auto& ev : engine_.events()) n += ev.kind == "sound";
        return n;
    };
    engine_.loadSceneNow("Home");
    Object* music = engine_.find("music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(plays(), 1);
    // The sequence covers leaving Home, coming back, reloading Home directly on top of itself, and
    // leaving and returning once more. It must end on Home, because the check after the loop needs
    // that scene's LoaderProbe.
    for (const char* next : {"Away", "Home", "Home", "Away", "Home"}) {
        SCOPED_TRACE(next);
        // requestScene only queues the load; the following frame carries it out.
        engine_.requestScene(next);
        engine_.frame(0.02f);
        EXPECT_EQ(alive("music"), 1);
        // Compares pointers, so a new object that merely has the same name would not pass.
        EXPECT_EQ(engine_.find("music"), music);
        // The beep has a length of 0.1 and the five frames add up to 5 x 0.02 = 0.1 seconds, so
        // the loop flag matters for it to be playing still.
        EXPECT_TRUE(music->get<Sound>()->isPlaying());
    }
    EXPECT_EQ(engine_.findOfType<LoaderProbe>()->partner, music);
    EXPECT_EQ(plays(), 1);  // the copies that came with later loads never woke
}

// A load of a scene that has no file is refused with a log line; the scene on show stays.
TEST_F(SceneLoaderTest, ALoadOfAMissingSceneIsRefusedAndTheSceneStays) {
    write("Here", json::parse(R"({"objects": [{"name": "here"}]})"));
    // Gives the engine a way to ask whether a scene exists before it accepts a request for it.
    engine_.setSceneCheck([this](const std::string& name) { return sceneFileExists(dir_, name); });
    std::vector<std::string> lines;
    engine_.setLogSink([&](const std::string& l) { lines.push_back(l); });
    engine_.loadSceneNow("Here");
    // "../Here" is refused although a scene called Here exists, so the check does not reduce a
    // path to its last part.
    for (const char* missing : {"Bonus", "../Here", ""}) {
        SCOPED_TRACE(missing);
        engine_.requestScene(missing);
        // The refusal happens inside requestScene itself, so nothing is left pending for the frame
        // below.
        EXPECT_FALSE(engine_.sceneLoadPending());
        EXPECT_NO_THROW(engine_.frame(0.02f));
        EXPECT_EQ(engine_.sceneName(), "Here");
        EXPECT_NE(engine_.find("here"), nullptr);
    }
    // One line per refused request and none from the successful load of Here, as the sink was
    // already in place by then.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "scene \"Bonus\" does not exist: the load is refused and scene \"Here\" stays");
    // The scene on show may be requested again, and the refusals before it do not block a valid
    // request. It stays pending here because no frame runs afterwards.
    engine_.requestScene("Here");
    EXPECT_TRUE(engine_.sceneLoadPending());
}
