#include "app/bot_runner.h"

#include <chrono>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/behaviour_fields.h"
#include "app/bot/board_model.h"
#include "app/bot/level_view.h"
#include "app/pointer_actions.h"
#include "app/temp_folder.h"
#include "engine/core/body.h"
#include "engine/base/store.h"

namespace app {

using namespace engine;

namespace {

// ---- the boosters, each used once through the pointer as a player would ----

const char* const kBoosterNames[5] = {"row rocket", "column rocket", "six-gem piece", "gem choice", "hammer"};
const char* const kBoosterIcons[5] = {"rocketleftimg", "rocketimg", "sixgemsimg", "gemsimg", "hammerimg"};

Vec2 cellPoint(const LevelView& v, bot::Cell c) { return pressPoint(*(*v.cells)(c.x, c.y)); }

// A press that carries something from `from` to `to` (a drag in a few steps).
void carry(Runtime& rt, Vec2 from, Vec2 to) {
    Engine& e = rt.engine();
    queuePointer(e, PointerInput::Type::Down, from);
    rt.step();
    for (int i = 1; i <= 3; ++i) {
        queuePointer(e, PointerInput::Type::Move, from + (to - from) * (float(i) / 3));
        rt.step();
    }
    queuePointer(e, PointerInput::Type::Up, to);
    rt.step();
}

// Where each booster goes: rockets along the fullest column and the bottom row, the six-gem
// piece and the hammer on a tile with no partner (the six-gem piece covers its neighbours too),
// the gem choice where one new kind joins the largest group.
struct BoosterAim {
    bot::Cell cell;
    int kind = 0;  // the gem choice's kind
};

BoosterAim aim(int booster, const bot::Board& b) {
    BoosterAim a;
    auto lone = [&](bot::Cell c) {
        int k = b.at(c.x, c.y);
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            int nx = c.x + dx[d], ny = c.y + dy[d];
            if (nx >= 0 && nx < bot::kColumns && ny >= 0 && ny < bot::kRows && b.at(nx, ny) == k) return false;
        }
        return k != 0;
    };
    switch (booster) {
        case 0: {  // the row rocket: a press on a lone tile or an empty cell of row 0 starts no group
            a.cell = {bot::kColumns - 1, 0};
            for (int x = 0; x < bot::kColumns; ++x)
                if (!b.at(x, 0) || lone({x, 0})) a.cell = {x, 0};
            break;
        }
        case 1: {  // the column rocket: the column with the most tiles
            int best = -1;
            for (int x = 0; x < bot::kColumns; ++x) {
                int n = 0;
                for (int y = 0; y < bot::kRows; ++y) n += b.at(x, y) != 0;
                if (n > best) best = n, a.cell = {x, 0};
            }
            break;
        }
        case 2:
        case 4: {  // a lone tile, as high and as central as may be (the piece must stay on the board)
            a.cell = {bot::kColumns / 2, 1};
            int best = -1000;
            for (int x = 1; x < bot::kColumns - 1; ++x)
                for (int y = 1; y < bot::kRows - 1; ++y)
                    if (lone({x, y})) {
                        int score = y * 2 - std::abs(x - bot::kColumns / 2);
                        if (score > best) best = score, a.cell = {x, y};
                    }
            break;
        }
        case 3: {  // the kind that joins the largest group
            size_t best = 0;
            a.cell = {bot::kColumns / 2, 0};
            a.kind = 1;
            for (int x = 0; x < bot::kColumns; ++x)
                for (int y = 0; y < bot::kRows; ++y) {
                    if (!b.at(x, y)) continue;
                    for (int k = 1; k <= 5; ++k) {
                        if (k == b.at(x, y)) continue;
                        bot::Board t = b;
                        t.set(x, y, k);
                        size_t n = bot::markedBy(t, {x, y}, 12).size();
                        if (n > best) best = n, a.cell = {x, y}, a.kind = k;
                    }
                }
            break;
        }
    }
    return a;
}

// Uses booster i once (its stock falls when the booster has done its work); false when its icon
// is missing.
bool useBooster(int i, Runtime& rt, const LevelView& v, const bot::Board& board) {
    Engine& e = rt.engine();
    Object* icon = topmostNamed(e, kBoosterIcons[i]);
    if (!icon) return false;
    const Vec2 at = pressPoint(*icon);
    const BoosterAim a = aim(i, board);
    const Vec2 cell = cellPoint(v, a.cell);
    switch (i) {
        case 0:
        case 1:  // armed from the icon, launched by a press on a cell of its row or column
            clickAt(rt, at);
            clickAt(rt, cell);
            break;
        case 2:  // carried onto the board: the piece rides one unit above the finger
            carry(rt, at, cell - Vec2{0, 1});
            break;
        case 3: {  // the panel opens; a token of the chosen kind is carried from its button
            clickAt(rt, at);
            for (int f = 0; f < 20 && v.cs.number("b") != 2; ++f) rt.step();
            Object* button = topmostNamed(e, "g" + std::to_string(a.kind - 1));
            if (!button) return false;
            carry(rt, pressPoint(*button), cell - Vec2{0, 1});
            break;
        }
        case 4:  // picked up and let go: the blow falls 0.58 left of and 0.09 below the finger
            carry(rt, at, cell + Vec2{0.58f, 0.09f});
            break;
    }
    return true;
}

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
                     {"boosters", "not asked"}};
    if (boostersAsked) {
        nlohmann::json missed = nlohmann::json::array();
        for (const std::string& m : r.boostersMissed) missed.push_back(m);
        j["boosters"] = {{"used", r.boostersUsed}, {"missed", missed}};
    }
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
    int nextBooster = 0;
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
        if (options.boosters && nextBooster < 5) {
            // Each booster once, the board settled before each one.
            if (!v.boostersIdle(e)) {
                rt.step();
                continue;
            }
            const int i = nextBooster++;
            const std::string key = "quantity" + std::to_string(i);
            const int before = rt.store().getInt(key);
            bool tried = before >= 1 && useBooster(i, rt, v, board);
            for (int f = 0; f < 600 && !v.boostersIdle(e); ++f) rt.step();
            if (tried && rt.store().getInt(key) == before - 1)
                ++r.boostersUsed;
            else
                r.boostersMissed.push_back(kBoosterNames[i]);
            continue;
        }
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
        << std::round(wall * 10) / 10 << " s" << (options.boosters ? ", each booster used once a level" : "") << "\n";
    if (file.is_open() && !file.flush()) {
        err << "quellivox: cannot write the bot's report to " << options.report << "\n";
        return 2;
    }
    return passed == played ? 0 : 1;
}

}  // namespace app
