// The quellivox program plays the driver script that uses every booster once on level 1: each
// stock ends one lower, and each booster left its mark (its sound, its points).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/runtime/runtime.h"
#include "tests/support/harness.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int sounds(const json& dump, const std::string& clip) {
    int n = 0;
    for (const json& ev : dump["events"])
        if (ev["kind"] == "sound" && ev["detail"].get<std::string>().rfind(clip + " (", 0) == 0) ++n;
    return n;
}

TEST(EveryBooster, TheScriptUsesEachBoosterOnceAndEachStockEndsOneLower) {
    const fs::path script = fs::path(engine::defaultAssetDir()) / ".." / "tests" / "game" / "boosters" / "every_booster.txt";
    ASSERT_TRUE(fs::exists(script)) << script;
    const fs::path dir = qvtest::makeTempDir("qv-every-booster");
    qvtest::ProgramRun run =
        qvtest::runProgram("--scene Game --data-dir '" + (dir / "data").string() + "' --script '" + script.string() + "'", dir);
    ASSERT_TRUE(run.ok) << run.output;
    std::ifstream f(dir / "every_booster.json");
    ASSERT_TRUE(f.good()) << run.output;
    json dump = json::parse(f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dump["store"]["quantity" + std::to_string(i)], 2) << "booster " << i;
    EXPECT_EQ(sounds(dump, "roketsound"), 2);
    EXPECT_EQ(sounds(dump, "sixgemssound"), 1);
    EXPECT_EQ(sounds(dump, "gbjsound"), 1);
    EXPECT_EQ(sounds(dump, "hammerboomsound"), 1);
    // The column cleared at 45 a tile, then the hammer's flat 80 on top.
    int score = qvtest::dumpedBehaviour(dump, "score", "ScoreScript")["newscore"];
    EXPECT_GE(score, 450 + 80);
    EXPECT_TRUE(fs::exists(dir / "every_booster.png"));
    fs::remove_all(dir);
}

}  // namespace
