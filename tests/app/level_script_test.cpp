// A whole level played by the quellivox program itself, headless, from a script of cell presses:
// the presses come from a greedy play of the same level in the test harness, and the program's
// final state dumps must show the same score, the coins, the stored keys and the panels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/game/play/greedy_play.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qvtest::programPath;

const json* objectNamed(const json& dump, const std::string& name) { return qvtest::dumpedObject(dump, name); }

const json& behaviour(const json& dump, const std::string& object, const std::string& type) {
    return qvtest::dumpedBehaviour(dump, object, type);
}

class LevelScript : public ::testing::Test {
protected:
    void SetUp() override { dir_ = qvtest::makeTempDir("qv-level-script"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LevelScript, TheProgramPlaysLevelOneToTheEndFromCellPresses) {
    fs::path program = qvtest::programPath();
    ASSERT_TRUE(fs::exists(program)) << program;

    // The presses: greedy play of level 1 in the harness, with the frames waited before each.
    std::ostringstream script;
    int score = 0, coins = 0;
    {
        qvtest::LevelFixture lv;
        long long at = lv.h.engine().frameCount();  // the program, too, runs the first frame of its scene
        lv.untilPlayable();
        std::vector<playtest::Press> presses = playtest::playToTarget(lv);
        ASSERT_GE(lv.ss().newscore, lv.ls().newscore);
        script << "# level 1 by " << presses.size() << " presses of the largest group\n" << playtest::pressScript(presses, at);
        ASSERT_TRUE(lv.until([&] { return lv.gs().levelpassed; }, 200));
        score = lv.ss().newscore;
        coins = 100 - lv.gs().s;
    }
    const std::string before = (dir_ / "passed.json").string(), after = (dir_ / "next.json").string();
    script << "seconds 20\ndump " << before << "\npress buttonnext\nframes 2\ndump " << after << "\n";
    const fs::path scriptFile = dir_ / "level1.txt";
    std::ofstream(scriptFile) << script.str();

    qvtest::ProgramRun run = qvtest::runProgram(
        "--scene Game --data-dir '" + (dir_ / "data").string() + "' --script '" + scriptFile.string() + "'", dir_);
    const std::string& out = run.output;
    ASSERT_TRUE(run.ok) << out << "\nscript:\n" << script.str();

    std::ifstream f1(before), f2(after);
    ASSERT_TRUE(f1.good() && f2.good()) << out;
    json passed = json::parse(f1), next = json::parse(f2);

    EXPECT_EQ(passed["scene"], "Game");
    EXPECT_EQ(behaviour(passed, "score", "ScoreScript")["newscore"], score);
    EXPECT_EQ(behaviour(passed, "fon", "GameScript")["money"], coins);
    EXPECT_TRUE(behaviour(passed, "fon", "GameScript")["levelpassed"].get<bool>());
    EXPECT_EQ((*objectNamed(passed, "moneytext"))["label"]["text"], std::to_string(coins));
    EXPECT_EQ(passed["store"]["RECORD"], score);
    // The pass was stored when the panel came up.
    EXPECT_EQ(passed["store"]["LEVEL"], 2);
    EXPECT_EQ(passed["store"]["MONEY"], coins);
    // The level-passed panel has dropped in and its fifteen fireworks are over.
    const json& panels = behaviour(passed, "panels", "PanelScript");
    EXPECT_TRUE(panels["stopbool"].get<bool>());
    EXPECT_FALSE(panels["level_off"].get<bool>());
    EXPECT_LT((*objectNamed(passed, "completegameimg"))["position"][1].get<double>(), 0.25);
    int bangs = 0;
    for (const json& ev : passed["events"])
        if (ev.dump().find("salutsound") != std::string::npos) ++bangs;
    EXPECT_EQ(bangs, 15);

    // "Next" stored the same coins and the same next level (not one more) and went on to the loading scene.
    EXPECT_EQ(next["scene"], "Loading");
    EXPECT_EQ(next["store"]["MONEY"], coins);
    EXPECT_EQ(next["store"]["LEVEL"], 2);
    EXPECT_EQ(next["store"]["RECORD"], score);
}

}  // namespace
