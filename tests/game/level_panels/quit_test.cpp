// A passed level is never lost: quitting the game (the window's close, SIGTERM or SIGINT) or
// sending it to the background during the coin shower or on the level-passed panel stores the
// coins and the next level, as the "next" button would (in the coin shower the coins still in
// flight and still to turn too), and the next start finds them. Quitting in the middle of a level
// stores nothing new.
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/desktop/desktop_device.h"
#include "engine/platform/window_loop.h"
#include "tests/game/level_panels/panels.h"
#include "tests/game/play/greedy_play.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace panelstest;

enum class Phase { MidLevel, Shower, Panel };

const char* phaseName(Phase p) { return p == Phase::MidLevel ? "mid-level" : p == Phase::Shower ? "coin shower" : "panel"; }

json readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return json();
    try {
        return json::parse(in);
    } catch (const json::exception&) {
        return json();
    }
}

struct Started {
    int level, money;
};

// A new run on the saved state: the level scene it opens.
Started startAgain(const fs::path& savedFile) {
    const std::string dir = qvtest::makeTempDir("qv-start-again");
    fs::copy_file(savedFile, fs::path(dir) / "player-state.json");
    Started s{};
    {
        engine::RuntimeOptions ro;
        ro.dataDir = dir;
        ro.audio = false;
        engine::Runtime rt(ro);
        rt.loadScene("Game");
        auto* gs = rt.engine().findOfType<game::GameScript>();
        s = {gs ? gs->level : -1, gs ? gs->money : -1};
    }
    fs::remove_all(dir);
    return s;
}

// ---- the window: its close and the Android pause event, through the window loop ----

// Runs the window loop on the harness's engine (SDL's dummy video driver serves for a window)
// until it ends; `events` are pushed one a frame.
void runWindow(qvtest::LevelFixture& lv, std::vector<Uint32> events) {
    engine::DesktopDevice desk;
    auto pushNext = std::make_shared<std::function<void()>>();
    *pushNext = [&lv, events, i = size_t(0), pushNext]() mutable {
        if (i < events.size()) {
            SDL_Event ev{};
            ev.type = events[i++];
            SDL_PushEvent(&ev);
        }
        lv.h.engine().runAtEndOfFrame([pushNext] { (*pushNext)(); });
    };
    lv.h.engine().runAtEndOfFrame([pushNext] { (*pushNext)(); });
    engine::WindowOptions wo;
    wo.width = 180;
    wo.height = 320;
    EXPECT_EQ(engine::runWindow(lv.h.engine(), lv.h.runtime().renderer(), lv.h.store(), desk, wo), 0);
    *pushNext = nullptr;
}

void reach(qvtest::LevelFixture& lv, Phase phase) {
    lv.untilPlayable();
    if (phase == Phase::MidLevel) {
        lv.pressCell(0, 0);
        lv.h.frames(60);
        return;
    }
    passByOnePress(lv);
    if (phase == Phase::Shower) {
        ASSERT_TRUE(lv.until([&] { return lv.gs().money >= 50; }, 400));  // ten coins counted
        ASSERT_FALSE(lv.ps().level_on);
    } else {
        untilPassedPanelRests(lv);
    }
}

TEST(QuitKeepsThePass, TheWindowsCloseAndTheBackgroundEvent) {
    struct Case {
        Phase phase;
        const char* how;
        std::vector<Uint32> events;
    };
    const Case cases[] = {
        {Phase::MidLevel, "close", {SDL_QUIT}},
        {Phase::Shower, "close", {SDL_QUIT}},
        {Phase::Panel, "close", {SDL_QUIT}},
        {Phase::Shower, "background", {SDL_APP_WILLENTERBACKGROUND}},
        {Phase::Panel, "background", {SDL_APP_WILLENTERBACKGROUND}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(phaseName(c.phase)) + ", " + c.how);
        qvtest::LevelFixture lv(options({{"MONEY", 40}}));
        reach(lv, c.phase);
        if (HasFatalFailure()) return;
        const fs::path saved = fs::path(lv.h.dataDir()) / "player-state.json";
        const bool background = c.events[0] == SDL_APP_WILLENTERBACKGROUND;
        std::vector<Uint32> events = c.events;
        json onDisk;
        if (background) {
            // The game carries on after the pause event (taken at the start of the second frame):
            // look at the saved file at that frame's end, before the window is closed.
            lv.h.engine().runAtEndOfFrame([&] { lv.h.engine().runAtEndOfFrame([&] { onDisk = readJson(saved); }); });
            events.push_back(SDL_QUIT);
        }
        runWindow(lv, events);
        if (!background) onDisk = readJson(saved);
        ASSERT_TRUE(onDisk.is_object());
        if (c.phase == Phase::MidLevel) {
            EXPECT_EQ(onDisk["LEVEL"], 1);
            EXPECT_EQ(onDisk["MONEY"], 40);
            EXPECT_EQ(startAgain(saved).level, 1);
            continue;
        }
        EXPECT_EQ(onDisk["LEVEL"], 2);
        // Every coin of the level, in the shower those still in flight and still to turn too:
        // the crafted pass leaves 73 tiles.
        EXPECT_EQ(onDisk["MONEY"], 40 + 73);
        // The level itself is left as it was: "next" still stores the same.
        EXPECT_EQ(lv.gs().level, 1);
        const Started again = startAgain(saved);
        EXPECT_EQ(again.level, 2);
        EXPECT_EQ(again.money, readJson(saved)["MONEY"].get<int>());
    }
}

// ---- the program itself, headless: SIGTERM and SIGINT ----

// Level 1 played by the greediest presses, as a script for the program, up to the phase. The
// harness and the program run the same frames with the same seed, so they see the same level.
std::string scriptTo(Phase phase) {
    std::ostringstream script;
    qvtest::LevelFixture lv;
    long long at = lv.h.engine().frameCount();  // the program, too, runs the first frame of its scene
    lv.untilPlayable();
    std::vector<playtest::Press> presses = playtest::playToTarget(lv, phase == Phase::MidLevel ? 2 : 100);
    script << playtest::pressScript(presses, at);
    if (phase == Phase::MidLevel) {
        script << "frames 30\n";
    } else if (phase == Phase::Shower) {
        EXPECT_TRUE(lv.until([&] { return lv.gs().money >= 5; }, 600));
        EXPECT_FALSE(lv.ps().level_on);
        script << "frames " << lv.h.engine().frameCount() - at << "\n";
    } else {
        script << "seconds 12\n";
    }
    return script.str();
}

class QuitSignal : public ::testing::Test {
protected:
    void SetUp() override { dir_ = qvtest::makeTempDir("qv-quit-signal"); }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program on the script in the background; returns its process id.
    pid_t start(const std::string& script, const std::string& name) {
        const fs::path file = dir_ / (name + ".txt");
        std::ofstream(file) << script;
        const std::string program = qvtest::programPath().string(), data = (dir_ / "data").string(), scriptFile = file.string(),
                          log = (dir_ / (name + ".out")).string();
        pid_t pid = fork();
        if (pid == 0) {
            FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (out) dup2(fileno(stdout), 2);
            execl(program.c_str(), program.c_str(), "--headless", "--scene", "Game", "--data-dir", data.c_str(),
                  "--script", scriptFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    // Waits for the process to end (at most `seconds`); its wait status, or -1.
    int finish(pid_t pid, double seconds = 60) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    std::string output(const std::string& name) {
        std::ifstream in(dir_ / (name + ".out"));
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path dir_;
};

const json& gameScript(const json& dump) {
    for (const json& o : dump["objects"])
        if (o["name"] == "fon") return o["behaviours"]["GameScript"];
    throw std::runtime_error("no GameScript in the dump");
}

// The coins of the coin shower not yet counted in the dump: tiles still to turn, coins in flight.
int coinsToCome(const json& dump) {
    std::map<long long, const json*> byId;
    for (const json& o : dump["objects"]) byId[o["id"].get<long long>()] = &o;
    int n = 0;
    for (const json& column : gameScript(dump)["gemstile2"])
        for (const json& id : column)
            if (id.is_number() && byId.count(id.get<long long>()) && (*byId[id.get<long long>()])["name"] != "null2") ++n;
    for (const json& o : dump["objects"])
        if (o["name"] == "newmoney" && o.contains("behaviours") && o["behaviours"].contains("MoneyScript")) ++n;
    return n;
}

TEST_F(QuitSignal, EndsTheRunAndKeepsAPassedLevel) {
    ASSERT_TRUE(fs::exists(qvtest::programPath())) << qvtest::programPath();
    struct Case {
        Phase phase;
        int signal;
    };
    const Case cases[] = {
        {Phase::Shower, SIGTERM},
        {Phase::Panel, SIGTERM},
        {Phase::Panel, SIGINT},
        {Phase::Panel, SIGKILL},  // no chance to store anything: the panel's arrival stored the pass
        {Phase::MidLevel, SIGTERM},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(phaseName(c.phase)) + ", signal " + std::to_string(c.signal));
        fs::remove_all(dir_ / "data");
        const std::string name = "run" + std::to_string(run++);
        const fs::path dumpFile = dir_ / (name + ".json");
        // The dump, then a wait with no frames for the signal: the state it finds is the dump's.
        const std::string script = scriptTo(c.phase) + "dump " + dumpFile.string() + "\nidle 60\n";
        const pid_t pid = start(script, name);
        json dump;
        for (int i = 0; i < 3000 && !dump.is_object(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dump = readJson(dumpFile);
        }
        if (!dump.is_object()) {
            kill(pid, SIGKILL);
            finish(pid);
            FAIL() << "no dump from the program:\n" << output(name);
        }
        kill(pid, c.signal);
        const int status = finish(pid);
        if (c.signal == SIGKILL) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << output(name);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << output(name);
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << output(name);
            EXPECT_NE(output(name).find("stopped by signal"), std::string::npos) << output(name);
        }

        const json saved = readJson(dir_ / "data" / "player-state.json");
        ASSERT_TRUE(saved.is_object()) << output(name);
        const json& gs = gameScript(dump);
        if (c.phase == Phase::MidLevel) {
            EXPECT_FALSE(gs["levelpassed"].get<bool>());
            EXPECT_EQ(saved, dump["store"]);  // nothing new
        } else {
            EXPECT_TRUE(gs["levelpassed"].get<bool>());
            // The panel stores the pass the moment it arrives; the shower's coins are stored on leaving.
            EXPECT_EQ(dump["store"]["LEVEL"], c.phase == Phase::Panel ? 2 : 1);
            EXPECT_EQ(saved["LEVEL"], 2);
            EXPECT_EQ(saved["MONEY"], gs["money"].get<int>() + coinsToCome(dump));
            EXPECT_GT(saved["MONEY"].get<int>(), 0);
            EXPECT_EQ(saved["RECORD"], dump["store"]["RECORD"]);
            EXPECT_GT(saved["RECORD"].get<int>(), 0) << "the record of the pass";
        }

        // Starting again finds the next level and the coins.
        const fs::path againDump = dir_ / (name + "-again.json");
        const int again = finish(start("dump " + againDump.string() + "\n", name + "-again"));
        ASSERT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 0) << output(name + "-again");
        const json next = readJson(againDump);
        ASSERT_TRUE(next.is_object());
        EXPECT_EQ(gameScript(next)["level"], c.phase == Phase::MidLevel ? 1 : 2);
        EXPECT_EQ(gameScript(next)["money"], saved["MONEY"]);
    }
}

}  // namespace
