#include "app/bot_runner.h"

#include <chrono>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/behaviour_fields.h"
#include "app/bot/board_model.h"
#include "app/pointer_actions.h"
#include "app/temp_folder.h"
#include "engine/core/body.h"
#include "engine/platform/store.h"

namespace app {

using namespace engine;

namespace {

// What the bot reads of the level scene.
class LevelView {
public:
    explicit LevelView(Engine& e)
        : gs(findBehaviour(e, "GameScript")),
          ps(findBehaviour(e, "PanelScript")),
          ss(findBehaviour(e, "ScoreScript")),
          ls(findBehaviour(e, "LevelsScript")) {
        cells = gs.objectGrid("gemstile");
        tiles = gs.objectGrid("gemstile2");
    }
    bool complete() const {
        return gs.found() && ps.found() && ss.found() && ls.found() && cells && tiles && cells->width() == bot::kColumns &&
               cells->height() == bot::kRows;
    }

    int target() const { return ls.number("newscore"); }
    int score() const { return ss.number("newscore"); }
    bool playOpen() const { return gs.flag("zstop") && ps.flag("clickbool") && !ps.flag("startgamebool"); }
    bool passedPanel() const { return ps.flag("level_on"); }
    bool failed() const { return ps.flag("level_off") || gs.flag("gameoverbool"); }

    std::string name(int x, int y) const {
        Object* c = (*cells)(x, y);
        return c ? c->name : "null";
    }
    bot::Board board() const {
        bot::Board b;
        for (int x = 0; x < bot::kColumns; ++x)
            for (int y = 0; y < bot::kRows; ++y) b.set(x, y, bot::Board::kindOfName(name(x, y)));
        return b;
    }

    // Nothing of a turn, a fall or a column closing is pending, the press gate is open, and every
    // tile lies still over its cell (a tile still moving would miss the destruction of its group).
    bool settled() const {
        static const char* busy[] = {"probool", "prov", "startbool", "state", "movex", "movepro", "movepro2", "state2",
                                     "movepro3", "movepro4", "movepro5", "levelpassed", "gameoverbool"};
        for (const char* f : busy)
            if (gs.flag(f)) return false;
        if (!playOpen()) return false;
        for (int x = 0; x < bot::kColumns; ++x)
            for (int y = 0; y < bot::kRows; ++y) {
                const std::string n = name(x, y);
                if (n == "0" || n == "8") return false;
                if (y > 0 && n != "9" && name(x, y - 1) == "9") return false;
                if (bot::Board::kindOfName(n) && !tileAtRestOn((*cells)(x, y))) return false;
            }
        return true;
    }

    FieldProbe gs, ps, ss, ls;
    Grid<Object*>* cells = nullptr;
    Grid<Object*>* tiles = nullptr;

private:
    bool tileAtRestOn(Object* cell) const {
        Vec3 c = cell->position();
        for (Object* t : tiles->raw()) {
            if (!t || !t->alive() || !t->activeInHierarchy() || t->name != cell->name) continue;
            Vec3 p = t->position();
            if (std::fabs(p.x - c.x) >= 0.1f || std::fabs(p.y - c.y) >= 0.05f) continue;
            Body* b = t->get<Body>();
            return !b || b->velocity.length() < 0.05f;
        }
        return false;
    }
};

nlohmann::json toJson(const BotLevelResult& r, bool boostersAsked) {
    nlohmann::json j{{"level", r.level},
                     {"target", r.target},
                     {"score", r.score},
                     {"presses", r.presses},
                     {"outcome", r.outcome},
                     {"frames", r.frames},
                     {"wallSeconds", std::round(r.wallSeconds * 1000) / 1000},
                     {"walls", r.walls},
                     {"searchScore", r.searchScore},
                     {"searchReaches", r.searchReaches},
                     {"replans", r.replans},
                     // Booster use is not built into the bot yet: the boosters themselves are
                     // still being written.
                     {"boosters", boostersAsked ? "not available" : "not asked"}};
    if (!r.why.empty()) j["why"] = r.why;
    return j;
}

}  // namespace

BotLevelResult playLevel(int level, const BotOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    BotLevelResult r;
    r.level = level;
    TempFolder folder("quellivox-bot");
    RuntimeOptions ro = options.runtime;
    ro.headless = true;
    ro.dataDir = folder.path();
    Runtime rt(ro);
    rt.engine().setLogSink([](const std::string&) {});  // the level's diagnostic lines are not the bot's output
    rt.store().setInt("LEVEL", level);
    rt.store().flush();
    rt.loadScene("Game");
    Engine& e = rt.engine();
    const long long loadFrame = e.sceneLoadFrame();

    auto finish = [&](const std::string& outcome, const std::string& why = "") {
        r.outcome = outcome;
        r.why = why;
        r.frames = e.frameCount() - loadFrame;
        r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return r;
    };

    LevelView v(e);
    if (!v.complete()) return finish("stuck", "the level scene lacks its board, panels or score");
    r.target = v.target();
    r.walls = v.ls.number("newstenaint");
    const int passes = bot::markingPasses(rt.frameTime());
    const long long maxFrames = 60LL * 600;  // ten minutes of play at 60 frames a second

    bot::Plan plan;
    size_t next = 0;
    bot::Board expected;
    bool planned = false;
    long long idleSince = -1;  // frame since which the board has had no pair
    auto leftLevel = [&] { return e.sceneName() != "Game" || e.sceneLoadFrame() != loadFrame; };

    while (e.frameCount() - loadFrame < maxFrames) {
        if (leftLevel()) return finish("stuck", "the level scene was left");
        r.score = v.score();
        if (v.passedPanel()) return finish("passed");
        if (v.failed()) {
            if (v.ps.flag("level_off")) return finish("failed");
            rt.step();
            continue;
        }
        if (r.score >= r.target || !v.settled()) {
            rt.step();
            continue;
        }
        bot::Board board = v.board();
        if (!bot::hasPair(board)) {
            // No pair is left: the level fails once a press arms the moves check.
            if (idleSince < 0) idleSince = e.frameCount();
            if (e.frameCount() - idleSince > 90) {
                for (int x = 0; x < bot::kColumns; ++x)
                    for (int y = 0; y < bot::kRows && idleSince >= 0; ++y)
                        if (board.at(x, y)) {
                            clickAt(rt, pressPoint(*(*v.cells)(x, y)));
                            ++r.presses;
                            idleSince = -1;
                        }
            }
            rt.step();
            continue;
        }
        idleSince = -1;
        if (!planned || next >= plan.moves.size() || !(board == expected)) {
            plan = bot::search(board, r.score, r.target, passes);
            next = 0;
            if (!planned) {
                r.searchScore = plan.score;
                r.searchReaches = plan.reachesTarget;
            } else {
                ++r.replans;
            }
            planned = true;
            if (plan.moves.empty()) {
                rt.step();
                continue;
            }
        }
        const bot::Move m = plan.moves[next++];
        expected = bot::play(board, m, passes);
        clickAt(rt, pressPoint(*(*v.cells)(m.press.x, m.press.y)));
        ++r.presses;
    }
    return finish("stuck", "no level end within " + std::to_string(maxFrames) + " frames");
}

int runBot(const BotOptions& options, std::ostream& out, std::ostream& err) {
    std::ofstream file;
    if (!options.report.empty()) {
        file.open(options.report, std::ios::binary | std::ios::trunc);
        if (!file) {
            err << "quellivox: cannot write the bot's report to " << options.report << "\n";
            return 2;
        }
    }
    std::ostream& report = options.report.empty() ? out : file;
    int passed = 0, played = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int level = options.first; level <= options.last; ++level) {
        BotLevelResult r;
        try {
            r = playLevel(level, options);
        } catch (const std::exception& ex) {
            r.level = level;
            r.outcome = "stuck";
            r.why = std::string("the run failed: ") + ex.what();
        }
        ++played;
        passed += r.outcome == "passed";
        report << toJson(r, options.boosters).dump() << "\n" << std::flush;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    err << "bot: levels " << options.first << "-" << options.last << ": " << passed << " of " << played << " passed in "
        << std::round(wall * 10) / 10 << " s" << (options.boosters ? " (boosters: not available in this build)" : "")
        << "\n";
    if (file.is_open() && !file.flush()) {
        err << "quellivox: cannot write the bot's report to " << options.report << "\n";
        return 2;
    }
    return passed == played ? 0 : 1;
}

}  // namespace app
