#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/app_main.h"
#include "app/script_driver.h"
#include "app/state_dump.h"
#include "engine/core/behaviour_registry.h"
#include "engine/core/sound.h"
#include "engine/platform/headless/headless_device.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace engine;

// Notes the back key and stands in for the level's GameScript (the driver finds the board
// through a behaviour of that name and its "gemstile" grid).
class BoardStandIn : public BehaviourOf<BoardStandIn> {
public:
    const char* typeName() const override { return "GameScript"; }
    void describe(Fields& f) override {
        f.grid("gemstile", gemstile);
        f.field("backs", backs);
    }
    void update() override {
        if (engine().backKeyDown()) ++backs;
    }
    Grid<Object*> gemstile;
    int backs = 0;
};

class DriverTest : public ::testing::Test {
protected:
    // Loading may already have moved the frame counter, so tests measure from a count taken at
    // their start.
    void SetUp() override { h_.loadScene("Demo"); }
    void run(const std::string& script) { driver_.run(script); }
    // The first object of that name wins. A miss gives a null value instead of a failure, which
    // lets a test assert on is_null().
    json objectNamed(const json& dump, const std::string& name) {
        for (const json& o : dump["objects"])
            if (o["name"] == name) return o;
        return nullptr;
    }
    // Reads the counter through the behaviour's described fields, so the test needs no knowledge
    // of its class. The object must exist; -1 means it carries no behaviour and cannot be mistaken
    // for a count.
    int demoDropped() { return h_.find("demo")->get<Behaviour>() ? app::describedFields(*h_.find("demo")->get<Behaviour>())["dropped"].get<int>() : -1; }

    qvtest::Harness h_;
    // Declared after `h_` because it is built from that harness's runtime; members are destroyed
    // in reverse order, so the driver goes first.
    app::ScriptDriver driver_{h_.runtime()};
};

TEST_F(DriverTest, FramesSecondsAndSceneRunTheFramesTheySay) {
    long long f0 = h_.engine().frameCount();
    run("frames 5\n# a comment\n\nseconds 0.5\n");
    // Half a second at 60 frames a second is 30 frames, on top of the 5; the comment and the blank
    // line cost none.
    EXPECT_EQ(h_.engine().frameCount(), f0 + 5 + 30);
    run("scene Demo");
    EXPECT_EQ(h_.engine().frameCount(), f0 + 36);
    // The scene command runs one frame: the load is noted at count f0 + 35, and the counter then
    // stands at f0 + 36.
    EXPECT_EQ(h_.engine().sceneLoadFrame(), f0 + 35);
    EXPECT_EQ(h_.engine().sceneName(), "Demo");
}

TEST_F(DriverTest, PressClicksTheButtonOverTwoFrames) {
    long long f0 = h_.engine().frameCount();
    run("press dropbutton");
    EXPECT_EQ(h_.engine().frameCount(), f0 + 2);
    EXPECT_EQ(demoDropped(), 1);
    ASSERT_NE(h_.find("box1"), nullptr);
    bool clicked = false;
    // A later match overwrites an earlier one, so the flag tells whether the last click sound came
    // in the second frame, the one of the release.
    for (const auto& ev : h_.engine().events())
        if (ev.kind == "sound" && ev.detail.find("clicksound") == 0) clicked = ev.frame == f0 + 2;
    EXPECT_TRUE(clicked);
}

TEST_F(DriverTest, PointerEventsWaitForTheNextFrame) {
    Vec3 at = h_.find("dropbutton")->position();
    std::ostringstream s;
    s << "down " << at.x << " " << at.y << "\n";
    run(s.str());
    // The script has only queued the press; no frame has run to hand it to the engine.
    EXPECT_EQ(h_.engine().pressedObject(), nullptr);
    run("frames 1");
    EXPECT_EQ(h_.engine().pressedObject(), h_.find("dropbutton"));
    std::ostringstream m;
    // A shift of 0.01 stays over the button, so this still counts as a click; the move and the
    // release are both handled in the single frame that follows.
    m << "move " << at.x + 0.01f << " " << at.y << "\nup " << at.x << " " << at.y << "\nframes 1\n";
    run(m.str());
    EXPECT_EQ(demoDropped(), 1);
    // Released away from the button: no click.
    run("down 0 -5.4\nframes 1\nup 3 6\nframes 1\n");
    // The count is still 1 from the click before, so a second drop would show as 2.
    EXPECT_EQ(demoDropped(), 1);
}

TEST_F(DriverTest, TouchesBackStoreAndClock) {
    auto* board = h_.engine().createObject("board")->add<BoardStandIn>();
    run("touches 2");
    EXPECT_EQ(h_.engine().touchCount(), 2);
    run("back");
    EXPECT_EQ(board->backs, 0);
    run("frames 1");
    EXPECT_EQ(board->backs, 1);
    // The blanks around the name are dropped and the one inside it is kept; a negative number is
    // accepted.
    run("store-int LEVEL 12\nstore-string NAME  Jean Dupont \nstore-int MONEY -3");
    EXPECT_EQ(h_.store().getInt("LEVEL"), 12);
    EXPECT_EQ(h_.store().getString("NAME"), "Jean Dupont");
    EXPECT_EQ(h_.store().getInt("MONEY"), -3);
    run("frames 1");
    // Saved at the end of the frame in which it changed.
    std::ifstream saved(fs::path(h_.dataDir()) / "player-state.json");
    ASSERT_TRUE(saved.good());
    EXPECT_EQ(json::parse(saved)["LEVEL"], 12);

    run("clock 2024-02-28 23:59:30");
    EXPECT_EQ(formatDateTime(h_.device().now()), "2024-02-28 23:59:30");
    // A signed value shifts the clock by seconds: 86400 is one day, which lands on 29 February
    // because 2024 is a leap year.
    run("clock +86400");
    EXPECT_EQ(formatDateTime(h_.device().now()), "2024-02-29 23:59:30");
}

TEST_F(DriverTest, CellPressesTheBoardTile) {
    auto* board = h_.engine().createObject("board")->add<BoardStandIn>();
    // Two columns by three rows: x runs from 0 to 1 and y from 0 to 2, so cell 1 2 is the far
    // corner. The drop button serves as the tile there, which makes the press visible in its
    // counter.
    board->gemstile = Grid<Object*>(2, 3);
    board->gemstile(1, 2) = h_.find("dropbutton");
    run("cell 1 2");
    EXPECT_EQ(demoDropped(), 1);
    try {
        // Inside the grid but empty, which has its own message; x = 2 further down is outside the
        // grid.
        run("cell 0 0");
        FAIL();
    } catch (const app::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("holds no tile"), std::string::npos);
    }
    EXPECT_THROW(run("cell 2 0"), app::ScriptError);
}

TEST_F(DriverTest, DumpHoldsTheStateOfEveryObject) {
    std::string file = h_.dataDir() + "/dump.json";
    // The dump comes last and runs no frame after itself, so its frame and time can be compared
    // with the engine's present values. The press before it leaves a dropped box and a click that
    // is still sounding.
    run("store-int LEVEL 4\nstore-string LANG DE\npress dropbutton\ndump " + file);
    std::ifstream in(file);
    json d = json::parse(in);
    EXPECT_EQ(d["scene"], "Demo");
    EXPECT_EQ(d["frame"], h_.engine().frameCount());
    EXPECT_NEAR(d["time"].get<double>(), h_.engine().time(), 1e-9);
    EXPECT_EQ(d["store"]["LEVEL"], 4);
    EXPECT_EQ(d["store"]["LANG"], "DE");

    // Objects refer to one another by id in the dump, so links are checked against the id of the
    // dumped object they point to.
    json canvas = objectNamed(d, "canvas");
    json title = objectNamed(d, "title4");
    EXPECT_EQ(title["parent"], canvas["id"]);
    EXPECT_EQ(title["label"]["text"], "Münzen");
    EXPECT_TRUE(title["active"].get<bool>());
    json kind1 = objectNamed(d, "kind1");
    EXPECT_EQ(kind1["image"]["sprite"], "tiles/kind1");
    EXPECT_EQ(kind1["image"]["color"].size(), 4u);
    EXPECT_NEAR(kind1["position"][0].get<double>(), -2.6, 1e-5);  // world units
    // Scales are held as floats, and 0.01 has no exact binary form, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(kind1["scale"][0].get<double>(), 0.01, 1e-7);
    EXPECT_EQ(kind1["rotationZ"], 0.0);
    json click = objectNamed(d, "clicksound");
    EXPECT_TRUE(click["sound"]["playing"].get<bool>());
    EXPECT_NEAR(click["sound"]["volume"].get<double>(), 0.8, 1e-6);

    json demo = objectNamed(d, "demo")["behaviours"]["DemoScript"];
    EXPECT_EQ(demo["dropped"], 1);
    EXPECT_EQ(demo["click"], click["id"]);
    EXPECT_EQ(demo["boxes"], objectNamed(d, "boxes")["id"]);
    ASSERT_FALSE(objectNamed(d, "box1").is_null());

    bool sceneEvent = false, soundEvent = false;
    // Flags are used instead of positions, so further events or another order do not disturb the
    // test.
    for (const json& e : d["events"]) {
        ASSERT_TRUE(e.contains("frame"));
        if (e["kind"] == "scene" && e["detail"] == "Demo") sceneEvent = true;
        if (e["kind"] == "sound") soundEvent = true;
    }
    EXPECT_TRUE(sceneEvent);
    EXPECT_TRUE(soundEvent);
}

TEST_F(DriverTest, DumpShowsGoneReferencesAsNullAndGridsAsColumns) {
    auto* board = h_.engine().createObject("board")->add<BoardStandIn>();
    board->gemstile = Grid<Object*>(2, 3);
    board->gemstile(1, 0) = h_.find("kind1");
    // A frame runs between the destruction and the dump; the demo script's reference to the sound
    // must then read as null, not as a stale id.
    h_.engine().destroy(h_.find("clicksound"));
    h_.frames(1);
    json d = h_.dump();
    json demo = objectNamed(d, "demo")["behaviours"]["DemoScript"];
    EXPECT_TRUE(demo["click"].is_null());
    // The outer index is x, so the object put at (1, 0) is found at grid[1][0], and unfilled cells
    // are null.
    json grid = objectNamed(d, "board")["behaviours"]["GameScript"]["gemstile"];
    ASSERT_EQ(grid.size(), 2u);     // x
    ASSERT_EQ(grid[0].size(), 3u);  // y
    EXPECT_EQ(grid[1][0], h_.find("kind1")->id());
    EXPECT_TRUE(grid[0][0].is_null());
}

TEST_F(DriverTest, ScreenshotWritesAPng) {
    std::string file = h_.dataDir() + "/shot.png";
    run("screenshot " + file);
    std::ifstream in(file, std::ios::binary);
    // A PNG file begins with one non-letter byte and then the letters "PNG", hence the comparison
    // from index 1. The zeroed buffer makes a missing or empty file fail the comparison.
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

// `line` counts from 1 and includes comments and blanks: in "frames 1\n\ndown 1\n" the bad line is
// 3. `words` needs to be only a part of the message.
struct BadLine {
    const char* script;
    int line;
    const char* words;
};

// Inherits the scene fixture, so each row runs with its own harness and a freshly loaded scene.
class DriverErrorTest : public DriverTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(DriverErrorTest, StopsAtTheBadLineWithAClearMessage) {
    const BadLine& c = GetParam();
    try {
        run(c.script);
        // FAIL records the failure and returns; it is reached only when the script ran through
        // without an error.
        FAIL() << c.script;
    } catch (const app::ScriptError& e) {
        EXPECT_EQ(e.line, c.line) << c.script;
        EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DriverErrorTest,
                         ::testing::Values(BadLine{"frames 1\njump 3\n", 2, "unknown command \"jump\""},
                                           BadLine{"# x\npress nobody\n", 2, "no active object named \"nobody\""},
                                           BadLine{"frames x", 1, "frame count"}, BadLine{"frames -1", 1, "frame count"},
                                           BadLine{"frames 1 2", 1, "usage: frames N"}, BadLine{"seconds abc", 1, "number"},
                                           BadLine{"frames 1\n\ndown 1\n", 3, "usage: down X Y"},
                                           BadLine{"move 1 nan", 1, "number"}, BadLine{"store-int K 1.5", 1, "whole number"},
                                           BadLine{"touches -2", 1, "fingers"},
                                           BadLine{"clock 2024-13-01 00:00:00", 1, "clock wants"},
                                           BadLine{"cell 1 1", 1, "no GameScript"}, BadLine{"scene Nowhere", 1, "no such scene"},
                                           BadLine{"dump", 1, "usage: dump FILE"},
                                           BadLine{"wait-file", 1, "usage: wait-file FILE"}),
                         // Each case is named after its bad line, e.g. "frames_1_2".
                         [](const ::testing::TestParamInfo<BadLine>& info) {
                             // Reads up to the bad line and turns what is not a letter or digit
                             // into "_", since test names allow nothing else. Names must also be
                             // unique, so two rows whose bad lines differ only in punctuation
                             // would clash.
                             std::istringstream in(info.param.script);
                             std::string line;
                             for (int i = 0; i < info.param.line; ++i) std::getline(in, line);
                             for (char& ch : line)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return line;
                         });

// In a window the same script runs in real time: the window loop asks the driver before every
// frame. Here a plain loop stands in for the window's.
TEST_F(DriverTest, InRealTimeTheDriverPacesTheFramesOfTheLoop) {
    std::string flag = h_.dataDir() + "/ready";
    std::string dump = h_.dataDir() + "/d.json";
    // start() only takes the script; the pump() calls below carry it forward, with one frame run
    // after each that returns true.
    driver_.start("frames 3\npress dropbutton\nseconds 0.05\nwait-file " + flag + "\ndump " + dump + "\n");
    long long f0 = h_.engine().frameCount();
    auto t0 = std::chrono::steady_clock::now();
    int loops = 0;
    while (driver_.pump()) {
        h_.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a window's frame takes a while
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next pump() looks for it.
        if (++loops == 20) std::ofstream(flag) << "go";  // someone outside says go
        // Turns a script that never ends into a failure instead of a hang.
        ASSERT_LT(loops, 100000);
    }
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Only a lower bound is checked, because a sleep may last longer than asked.
    EXPECT_GE(waited, 0.05);            // the seconds were wall-clock seconds
    EXPECT_GE(loops, 20);               // the dump waited for the file
    EXPECT_EQ(demoDropped(), 1);        // the press went through
    json d = json::parse(std::ifstream(dump));
    EXPECT_EQ(d["frame"], f0 + loops);  // written before the frame after the last wait
    EXPECT_FALSE(fs::exists(dump + ".part"));
    EXPECT_FALSE(driver_.pump());       // the script has ended: the game plays on

    driver_.start("frames 1\nbogus\n");
    EXPECT_TRUE(driver_.pump());
    h_.frames(1);
    try {
        driver_.pump();
        FAIL();
    } catch (const app::ScriptError& e) {
        EXPECT_EQ(e.line, 2);
    }
}

// The program as a whole: exit codes and messages.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = qvtest::makeTempDir("qv-app"); }
    void TearDown() override { fs::remove_all(dir_); }
    // Both streams are emptied first, so each call is judged by its own output, and the saved
    // state goes into the test's own folder.
    int app(std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        args.insert(args.end(), {"--data-dir", dir_ + "/data"});
        return app::runApp(args, out_, err_);
    }
    // Each call overwrites the same file, so an earlier script is gone once the next is written.
    std::string script(const std::string& text) {
        std::string f = dir_ + "/s.txt";
        std::ofstream(f) << text;
        return f;
    }
    std::string dir_;
    std::ostringstream out_, err_;
};

TEST_F(AppTest, ScriptRunsAndFailsWithTheLineNumber) {
    std::string f = script("frames 2\ndump " + dir_ + "/d.json\n");
    EXPECT_EQ(app({"--headless", "--script", f, "--seed", "7", "--fps", "30", "--lang", "FR"}), 0) << err_.str();
    std::ifstream in(dir_ + "/d.json");
    json d = json::parse(in);
    // One frame more than the script's two has run by the time of the dump; three frames at 30 a
    // second make the 0.1 s below.
    EXPECT_EQ(d["frame"], 3);
    EXPECT_NEAR(d["time"].get<double>(), 0.1, 1e-6);

    f = script("frames 1\nfly away\n");
    // An error inside a script exits with 1, while a command line that cannot be used exits with
    // 2.
    EXPECT_EQ(app({"--headless", "--script", f}), 1);
    EXPECT_NE(err_.str().find(f + ":2: unknown command \"fly\""), std::string::npos) << err_.str();
}

TEST_F(AppTest, BadCommandLinesExitWithUsage) {
    // The first row spells out its type so that the element type of the whole braced list can be
    // deduced; the other rows convert to it.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--bogus"}, {"--headless", "--fps", "0"}, {"--headless", "--lang", "IT"},
          {"--headless", "--seed"}, {"--headless", "--bot", "5-3"}, {"--headless", "--bot", "x"}, {"--bot", "1-2"},
          {"--soak", "10"}, {"--headless", "--soak", "0"}, {"--headless", "--report", "r.jsonl"},
          {"--headless", "--bot", "1", "--soak", "5"}, {"--headless", "--soak", "5", "--script", "x"},
          {"--headless", "--repro", "f"}, {"--checks"}, {"--headless", "--clock", "yesterday"}}) {
        EXPECT_EQ(app(args), 2) << args[0];
        EXPECT_NE(err_.str().find("usage:"), std::string::npos);
    }
    EXPECT_EQ(app({"--headless", "--script", dir_ + "/missing.txt"}), 2);
    EXPECT_EQ(app({"--headless", "--scene", "Nowhere"}), 2);
    EXPECT_NE(err_.str().find("Nowhere"), std::string::npos);
}

TEST_F(AppTest, WithoutADisplayThePlainCommandRunsTheDemoHeadless) {
    // Tests run with SDL's dummy video driver, which shows nothing.
    EXPECT_EQ(app({}), 0) << err_.str();
    std::string out = out_.str();
    // rfind with position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(out.rfind("quellivox: no display", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;  // the notice and the run's summary
}

TEST(RuntimeTest, RewardedVideoEventsReachListenersAtTheNextFrame) {
    qvtest::Harness h;
    h.loadScene("Demo");
    std::vector<AdEvent> seen;
    // The listener holds `seen` by reference, so it must not be called once that vector is gone.
    int id = h.runtime().addAdListener([&](const AdEventRecord& r) { seen.push_back(r.event); });
    auto& video = h.device().rewardedVideo();
    int v = video.create(h.runtime().settings().rewardedAdUnit);
    video.load(v);
    EXPECT_TRUE(seen.empty());
    h.frames(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], AdEvent::Loaded);
    video.show(v);
    // Long enough for the headless device's video to run to its end, so Closed is the last event.
    h.seconds(3.5);
    EXPECT_EQ(seen.back(), AdEvent::Closed);
    h.runtime().removeAdListener(id);
    size_t n = seen.size();
    video.show(v);  // already shown: fails, but nobody listens now
    h.frames(1);
    EXPECT_EQ(seen.size(), n);
}

TEST(RuntimeTest, SettingsComeFromTheFileAndTheCommandLine) {
    qvtest::Harness h;
    EXPECT_EQ(h.runtime().settings().firstScene, "Start");
    EXPECT_FALSE(h.runtime().settings().policyUrl.empty());
    EXPECT_EQ(Runtime::current(), &h.runtime());

    std::string dir = qvtest::makeTempDir("qv-settings");
    RuntimeOptions o;
    o.dataDir = dir;
    o.policyUrl = "https://example.org/p";
    o.adUnit = "unit-7";
    o.audio = false;
    {
        // The inner scope matters: this runtime becomes the current one while it lives, and its
        // end gives the place back to the harness's.
        Runtime rt(o);
        EXPECT_EQ(rt.settings().policyUrl, "https://example.org/p");
        EXPECT_EQ(rt.settings().rewardedAdUnit, "unit-7");
        // Not overridden in the options, so it keeps the same value as the harness's runtime.
        EXPECT_EQ(rt.settings().levelPolicyUrl, h.runtime().settings().levelPolicyUrl);
        EXPECT_EQ(Runtime::current(), &rt);
    }
    EXPECT_EQ(Runtime::current(), &h.runtime());
    fs::remove_all(dir);
}

TEST(RuntimeTest, HarnessPresetsTheStoreAndLanguage) {
    qvtest::HarnessOptions o;
    // The presets are in place once the harness is built, before the scene loads, so its scripts
    // start with them.
    o.lang = "RU";
    o.ints = {{"LEVEL", 9}};
    o.strings = {{"SOUND", "OFF"}};
    qvtest::Harness h(o);
    EXPECT_EQ(h.store().getInt("LEVEL"), 9);
    EXPECT_EQ(h.device().languageOverride(), "RU");
    h.loadScene("Demo");
    h.press("dropbutton");
    // Sound off: the box falls but no click is heard.
    EXPECT_NE(h.find("box1"), nullptr);
    // The fallen box proves that the press arrived, so the silence comes from the switch and not
    // from a missed click.
    EXPECT_FALSE(h.find("clicksound")->get<Sound>()->isPlaying());
}

}  // namespace
