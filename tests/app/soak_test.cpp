#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_main.h"
#include "app/soak_runner.h"
#include "engine/core/area.h"
#include "engine/core/behaviour_registry.h"
#include "game/board/game_script.h"
#include "tests/support/level_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// ---- the checks, each broken once on a running level ----

struct Breakage {
    const char* what;
    // The repair captures the objects and old values it needs, so it has to run while the same
    // fixture is alive.
    std::function<std::function<void()>(qvtest::LevelFixture&)> breakIt;  // returns the repair
    const char* says;  // "" = every check holds
};

TEST(SoakChecks, EachInvariantIsCaughtOnTheLevelScene) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    app::SoakChecks checks(lv.h.runtime());
    // The repair writes 3, a value the checks accept, and not the number that was stored before.
    auto storeInt = [](const char* key, int v) {
        return [key, v](qvtest::LevelFixture& l) {
            l.h.store().setInt(key, v);
            return [&l, key] { l.h.store().setInt(key, 3); };
        };
    };
    // The object pointer stays valid until the repair because the case loop runs no engine frame
    // in between.
    auto renameCell = [](bool tile, std::string name) {
        return [tile, name](qvtest::LevelFixture& l) {
            Object* o = tile ? l.tile(2, 3) : l.cell(2, 3);
            std::string was = o->name;
            o->name = name;
            return [o, was] { o->name = was; };
        };
    };
    // With keep set, both objects are also marked to survive scene loads, which is what the click
    // sound rule counts. The repair runs a frame after the two destroy calls, before the next
    // check looks.
    auto twoNamed = [](const char* name, bool keep) {
        return [name, keep](qvtest::LevelFixture& l) {
            Object* a = l.h.engine().createObject(name);
            Object* b = l.h.engine().createObject(name);
            if (keep) {
                l.h.engine().keepAcrossLoads(a);
                l.h.engine().keepAcrossLoads(b);
            }
            return [&l, a, b] {
                l.h.engine().destroy(a);
                l.h.engine().destroy(b);
                l.h.frames(1);
            };
        };
    };
    std::vector<Breakage> cases = {
        {"nothing broken", [](qvtest::LevelFixture&) { return [] {}; }, ""},
        {"coins below zero", storeInt("MONEY", -1), "the stored \"MONEY\" is -1"},
        {"a stock below zero", storeInt("quantity4", -3), "the stored \"quantity4\" is -3"},
        {"a cell outside the vocabulary", renameCell(false, "x"), "cell (2, 3) is named \"x\""},
        {"a tile named like a doomed cell", renameCell(true, "8"), "tile (2, 3) is named \"8\""},
        {"a tile named empty", renameCell(true, "9"), "tile (2, 3) is named \"9\""},
        {"the level's purse below zero",
         [](qvtest::LevelFixture& l) {
             l.gs().money = -2;
             return [&l] { l.gs().money = 0; };
         },
         "coin balance (GameScript.money) is -2"},
        // After a fall settles (the board still for a few frames), every cell holding a kind has
        // one tile of its name lying on it, and an empty cell none.
        {"a named cell whose tile is gone",
         [](qvtest::LevelFixture& l) {
             // The tile is switched off rather than destroyed, so the repair can bring the same
             // one back.
             l.tile(2, 9)->setActive(false);
             return [&l] { l.tile(2, 9)->setActive(true); };
         },
         "after the fall settled, cell (2, 9)"},
        {"a tile of another kind on its cell",
         [](qvtest::LevelFixture& l) {
             Object* t = l.tile(2, 3);
             std::string was = t->name;
             // The new name must differ from whatever kind the level dealt here: a "4" becomes
             // "5", and anything else becomes "4".
             t->name = was == "4" ? "5" : "4";
             return [t, was] { t->name = was; };
         },
         "cell (2, 3)"},
        {"an empty cell with a tile on it",
         [](qvtest::LevelFixture& l) {
             Object* c = l.cell(2, 9);
             std::string was = c->name;
             c->name = "9";
             return [c, was] { c->name = was; };
         },
         "cell (2, 9) \"9\" has a tile lying on it"},
        {"two home musics", twoNamed("fonmusichoume", false), "2 home musics"},
        {"two kept click sounds", twoNamed("clicksound", true), "2 kept click sounds"},
        {"one kept click sound beside the scene's own", twoNamed("clicksound", false), ""},
    };
    for (const Breakage& c : cases) {
        auto repair = c.breakIt(lv);
        // (The board's check waits for the board to stay as it is for some frames.)
        std::string got;
        // Up to eight checks run over an unchanged board and stop at the first complaint. A case
        // that expects silence therefore has to stay silent through all eight.
        for (int frame = 0; frame < 8 && got.empty(); ++frame) got = checks.afterFrame();
        if (*c.says)
            EXPECT_NE(got.find(c.says), std::string::npos) << c.what << ": " << got;
        else
            EXPECT_EQ(got, "") << c.what;
        repair();
        // A complaint left over here would be blamed on the next case.
        EXPECT_EQ(checks.afterFrame(), "") << "after repairing " << c.what;
    }
}

TEST(SoakChecks, ABoardHeldStillUnderACardIsNotTakenForSettled) {
    // A tile is destroyed and the names above it drop at once, and in that frame a video card
    // comes up and holds the game still: the tiles above hang over the gap, not moving, for as
    // long as the card stays. That is no fall that settled wrong; once the card goes they fall.
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    lv.h.frames(60);  // the walls settle on their cells
    app::SoakChecks checks(lv.h.runtime());
    Engine& e = lv.h.engine();
    for (int frame = 0; frame < 8; ++frame) ASSERT_EQ(checks.afterFrame(), "");
    Object* card = e.createObject("videocard");
    e.holdStillExcept(card);
    Object* gone = lv.tile(2, 4);
    gone->name = "null2";
    for (auto* a : gone->getAll<Area>())
        if (!a->isTrigger) a->enabled = false;
    for (int y = 4; y < 9; ++y) lv.cell(2, y)->name = lv.cell(2, y + 1)->name;
    lv.cell(2, 9)->name = "9";
    for (int frame = 0; frame < 30; ++frame) {
        lv.h.frames(1);
        ASSERT_EQ(checks.afterFrame(), "") << "held, frame " << frame;
    }
    e.destroy(card);  // the card goes, and the hold with it
    for (int frame = 0; frame < 240; ++frame) {
        lv.h.frames(1);
        ASSERT_EQ(checks.afterFrame(), "") << "released, frame " << frame;
    }
    EXPECT_FALSE(e.heldStill());
    // The column came down onto the gap: the board check ran on it and held.
    Object* fell = lv.tile(2, 5);
    EXPECT_NEAR(fell->position().y, lv.cell(2, 4)->position().y, 0.1f);
}

// ---- a whole soak over a scene with a trap in it, and its replay ----

// A button that sets the coins below zero at its third press: the soak must find it, say so, and
// leave a script that gets there again.
class SoakTrap : public BehaviourOf<SoakTrap> {
public:
    const char* typeName() const override { return "SoakTrap"; }
    void describe(Fields& f) override {
        f.field("presses", presses);
        // The scene's button reaches this by the path "trap.SoakTrap.Spring": object, behaviour,
        // method.
        f.method("Spring", [this] {
            // Equality makes the third press the only one that writes the store; later presses
            // just count.
            if (++presses == 3) store().setInt("MONEY", -5);
        });
    }
    int presses = 0;
};
// Registers the type by name, so the scene JSON can ask for a "SoakTrap" component.
QV_BEHAVIOUR(SoakTrap);

class SoakRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qvtest::makeTempDir("qv-soak");
        // Assets of their own: the game's pictures and sounds, one scene with the trap.
        fs::path assets = fs::path(dir_) / "assets";
        fs::create_directories(assets / "scenes");
        // Looked up before QV_ASSET_DIR is redirected below, so the links lead to the real
        // pictures and sounds.
        fs::path real = engine::defaultAssetDir();
        // A relative link target would be resolved from the link's own folder, hence the absolute
        // path.
        fs::create_directory_symlink(fs::absolute(real / "images"), assets / "images");
        fs::create_directory_symlink(fs::absolute(real / "sounds"), assets / "sounds");
        std::ofstream(assets / "settings.json") << R"({"firstScene": "Trap"})";
        std::ofstream(assets / "scenes" / "Trap.json") << R"({"scene": "Trap", "objects": [
            {"name": "trap", "scale": 0.01, "components": [
                {"type": "Image", "sprite": "ui/button_green", "size": [240, 90]},
                {"type": "Button", "onClick": ["trap.SoakTrap.Spring"]},
                {"type": "SoakTrap"}]}]})";
        const char* was = std::getenv("QV_ASSET_DIR");
        // Copied at once, since setenv may invalidate the pointer from getenv. Null, meaning
        // unset, cannot initialise a string and is kept as "".
        oldAssets_ = was ? was : "";
        setenv("QV_ASSET_DIR", assets.c_str(), 1);
    }
    void TearDown() override {
        setenv("QV_ASSET_DIR", oldAssets_.c_str(), 1);
        // Removes the two directory links themselves and does not follow them into the real
        // assets.
        fs::remove_all(dir_);
    }
    int app(const std::vector<std::string>& args) {
        // Emptied first, so both streams hold the output of the latest run only.
        out_.str("");
        err_.str("");
        return app::runApp(args, out_, err_);
    }
    std::string dir_, oldAssets_;
    std::ostringstream out_, err_;
};

TEST_F(SoakRunTest, AFailureNamesSeedAndEventAndItsScriptReplaysIt) {
    std::string repro = dir_ + "/repro.txt";
    EXPECT_EQ(app({"--headless", "--soak", "2000", "--seed", "5", "--repro", repro}), 1) << out_.str();
    std::string err = err_.str();
    EXPECT_NE(err.find("FAILED at event "), std::string::npos) << err;
    EXPECT_NE(err.find("with seed 5"), std::string::npos) << err;
    EXPECT_NE(err.find("the stored \"MONEY\" is -5"), std::string::npos) << err;
    ASSERT_TRUE(fs::exists(repro));

    std::ifstream in(repro);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(second.find("--headless --checks --script " + repro + " --seed 5"), std::string::npos) << second;
    // Starts at 2 for the two header lines already read.
    int lines = 2;
    for (std::string l; std::getline(in, l);) ++lines;

    // The replay, as its second line says, stops at the same check within the last event.
    EXPECT_EQ(app({"--headless", "--checks", "--script", repro, "--seed", "5", "--clock", "2026-01-01 12:00:00",
                   "--data-dir", dir_ + "/fresh"}),
              1);
    err = err_.str();
    EXPECT_NE(err.find("check failed: the stored \"MONEY\" is -5"), std::string::npos) << err;
    size_t colon = err.find(repro + ":");
    ASSERT_NE(colon, std::string::npos) << err;
    // The position found is the start of the path, so skipping the path and its colon lands on the
    // digits; atoi stops at the first character after them.
    int line = std::atoi(err.c_str() + colon + repro.size() + 1);
    // The stop must fall in the last twelve lines: a script of 40 lines allows 29 to 40.
    EXPECT_GT(line, lines - 12) << err;
    EXPECT_LE(line, lines);
}

TEST_F(SoakRunTest, ARunThatHoldsRemovesItsScriptAndSaysWhereItWent) {
    std::string repro = dir_ + "/repro.txt";
    // Too few events to press the trap three times.
    EXPECT_EQ(app({"--headless", "--soak", "3", "--seed", "5", "--repro", repro}), 0) << err_.str();
    EXPECT_FALSE(fs::exists(repro));
    EXPECT_NE(out_.str().find("3 events"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("every check held"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("Trap"), std::string::npos) << out_.str();
}

}  // namespace
