#include "app/soak_runner.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "app/behaviour_fields.h"
#include "app/bot/board_model.h"
#include "app/pointer_actions.h"
#include "app/script_driver.h"
#include "app/temp_folder.h"
#include "engine/core/body.h"
#include "engine/core/image.h"
#include "engine/platform/device.h"
#include "engine/platform/headless/headless_device.h"
#include "engine/base/store.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace app {

using namespace engine;
namespace fs = std::filesystem;

// ---- the checks ----

namespace {

bool cellName(const std::string& n) { return n == "null" || (n.size() == 1 && n[0] >= '0' && n[0] <= '9'); }
bool tileName(const std::string& n) { return n == "null2" || (n.size() == 1 && n[0] >= '1' && n[0] <= '7'); }
// While the hammer's name repair is pending a tile its blow touched may be named "8" (the repair
// gives it back its cell's kind; in the coin shower it turns into a coin as it is).
bool struckTileName(const std::string& n) { return tileName(n) || n == "8"; }

std::string checkGrid(Grid<Object*>* g, const char* what, bool (*ok)(const std::string&)) {
    if (!g) return "";
    for (int x = 0; x < g->width(); ++x)
        for (int y = 0; y < g->height(); ++y) {
            Object* o = (*g)(x, y);
            if (o && !ok(o->name))
                return std::string(what) + " (" + std::to_string(x) + ", " + std::to_string(y) + ") is named \"" + o->name +
                       "\", which is not a board name";
        }
    return "";
}

bool kindName(const std::string& n) { return n.size() == 1 && n[0] >= '1' && n[0] <= '7'; }

// A tile of the board: alive, shown, not destroyed.
bool boardTile(const Object* t) { return t && t->alive() && t->activeInHierarchy() && t->name != "null2"; }

// Whether the board is at rest after a fall: nothing of the turn cycle or of column closing
// pending, no marked or doomed cell, no cell name still to fall, and every tile still.
bool fallSettled(const FieldProbe& gs, const Grid<Object*>& cells, const Grid<Object*>& tiles) {
    for (const char* f : {"probool", "prov", "startbool", "state", "movex", "movepro", "movepro2", "state2", "movepro3",
                          "movepro4", "movepro5", "gameoverbool", "levelpassed"})
        if (gs.flag(f)) return false;
    for (int x = 0; x < cells.width(); ++x)
        for (int y = 0; y < cells.height(); ++y) {
            const std::string& n = cells(x, y)->name;
            if (n == "0" || n == "8") return false;
            if (y > 0 && n != "9" && n != "null" && cells(x, y - 1)->name == "9") return false;
        }
    for (Object* t : tiles.raw()) {
        if (!boardTile(t)) continue;
        const Body* b = t->get<Body>();
        if (b && b->velocity.length() > 0.02f) return false;
    }
    return true;
}

// What the board shows: its names and where its tiles are (to the nearest 5 mm).
std::size_t boardLook(const Grid<Object*>& cells, const Grid<Object*>& tiles) {
    std::size_t h = 1469598103934665603ull;
    auto mix = [&h](std::size_t v) { h = (h ^ v) * 1099511628211ull; };
    for (Object* c : cells.raw()) mix(std::hash<std::string>()(c ? c->name : ""));
    for (Object* t : tiles.raw()) {
        if (!t) continue;
        mix(std::hash<std::string>()(t->name));
        mix(std::size_t(t->activeInHierarchy()));
        const Vec3 p = t->position();
        mix(std::size_t(std::llround(p.x * 200.0f)));
        mix(std::size_t(std::llround(p.y * 200.0f)));
    }
    return h;
}

// Every cell named with a kind has exactly one tile lying on it (strictly within 0.1 in x and
// y), and of its name when `names`; an empty or dead cell has none.
std::string settledBoardMismatch(const Grid<Object*>& cells, const Grid<Object*>& tiles, bool names) {
    const int w = cells.width(), h = cells.height();
    Grid<int> count(w, h, 0);
    Grid<Object*> on(w, h, nullptr);
    for (Object* t : tiles.raw()) {
        if (!boardTile(t)) continue;
        const Vec3 p = t->position();
        for (int x = 0; x < w; ++x) {
            if (std::fabs(p.x - cells(x, 0)->position().x) >= 0.1f) continue;
            for (int y = 0; y < h; ++y)
                if (std::fabs(p.y - cells(x, y)->position().y) < 0.1f && std::fabs(p.x - cells(x, y)->position().x) < 0.1f) {
                    count(x, y) += 1;
                    on(x, y) = t;
                }
        }
    }
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::string& n = cells(x, y)->name;
            const std::string where = "after the fall settled, cell (" + std::to_string(x) + ", " + std::to_string(y) + ") \"" + n + "\"";
            if (!kindName(n)) {
                if (count(x, y) > 0) return where + " has a tile lying on it, named \"" + on(x, y)->name + "\"";
            } else if (count(x, y) != 1) {
                return where + " has " + std::to_string(count(x, y)) + " tiles lying on it";
            } else if (names && on(x, y)->name != n) {
                return where + " has a tile named \"" + on(x, y)->name + "\" lying on it";
            }
        }
    return "";
}

}  // namespace

SoakChecks::SoakChecks(Runtime& rt) : rt_(rt) {
    rt_.store().setSaveListener([this] {
        std::string why;
        if (saveFailure_.empty() && !Store::readable(rt_.store().file(), &why))
            saveFailure_ = "the store file saved at frame " + std::to_string(rt_.engine().frameCount()) + " " + why;
    });
}

SoakChecks::~SoakChecks() { rt_.store().setSaveListener({}); }

std::string SoakChecks::afterFrame() {
    if (!saveFailure_.empty()) return saveFailure_;
    Store& st = rt_.store();
    for (const char* key : {"MONEY", "quantity0", "quantity1", "quantity2", "quantity3", "quantity4"})
        if (st.has(key) && st.getInt(key) < 0) return std::string("the stored \"") + key + "\" is " + std::to_string(st.getInt(key));
    // One walk over the scene: the home musics, the kept click sounds and the board's controller.
    Engine& e = rt_.engine();
    int music = 0, keptClicks = 0;
    Behaviour* board = nullptr;
    for (Object* o : e.liveObjects()) {
        if (o->name == "fonmusichoume") ++music;
        if (o->name == "clicksound" && o->keptAcrossLoads()) ++keptClicks;
        if (!board)
            for (auto& c : o->components())
                if (c->kind() == Component::Kind::Behaviour && std::string_view(static_cast<Behaviour*>(c.get())->typeName()) == "GameScript" &&
                    o->activeInHierarchy())
                    board = static_cast<Behaviour*>(c.get());
    }
    if (music > 1) return std::to_string(music) + " home musics \"fonmusichoume\" are alive";
    if (keptClicks > 1) return std::to_string(keptClicks) + " kept click sounds \"clicksound\" are alive";
    if (board) {
        if (board != boardProbe_.behaviour() || e.sceneLoadFrame() != probedScene_) {
            boardProbe_ = FieldProbe(board);
            hammerProbe_ = FieldProbe(findBehaviour(e, "Hammer4Script"));
            probedScene_ = e.sceneLoadFrame();
            quietFrames_ = 0;
        }
        Grid<Object*>* cells = boardProbe_.objectGrid("gemstile");
        Grid<Object*>* tiles = boardProbe_.objectGrid("gemstile2");
        std::string bad = checkGrid(cells, "cell", cellName);
        // (In the coin shower the cells are out of play and a struck tile keeps "8" until it turns.)
        const bool repairPending = hammerProbe_.flag("time");
        const bool struckMayStay = repairPending || boardProbe_.flag("levelpassed");
        if (bad.empty()) bad = checkGrid(tiles, "tile", struckMayStay ? struckTileName : tileName);
        if (!bad.empty()) return bad;
        // Settled: nothing pending and nothing changed for some frames in a row (a tile that has
        // just lost the tiles under it is still for a frame or two). While the game is held still
        // (a video card over it) nothing moves at all: tiles a blow has just left hanging wait
        // there, still, until the card goes.
        const bool still = !e.heldStill() && cells && tiles && !cells->empty() && fallSettled(boardProbe_, *cells, *tiles);
        const std::size_t look = still ? boardLook(*cells, *tiles) : 0;
        quietFrames_ = still && look == lastLook_ ? quietFrames_ + 1 : 0;
        lastLook_ = look;
        if (quietFrames_ >= kQuietFrames) {
            // The names of tiles the hammer struck come back from their cells a second later.
            bad = settledBoardMismatch(*cells, *tiles, !repairPending);
            if (!bad.empty()) return bad;
        }
        if (int* money = boardProbe_.integer("money"); money && *money < 0)
            return "the level's coin balance (GameScript.money) is " + std::to_string(*money);
    }
    return "";
}

// ---- the run ----

namespace {

// What a crash handler may print: set before every event.
struct CrashNote {
    char path[1024] = {};
    std::uint64_t seed = 0;
    long long event = 0;
    std::FILE* script = nullptr;
} g_crash;

void writeNumber(int fd, unsigned long long v) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    char out[24];
    for (int i = 0; i < n; ++i) out[i] = buf[n - 1 - i];
    (void)!::write(fd, out, size_t(n));
}

void writeText(int fd, const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    (void)!::write(fd, s, n);
}

// Says where the run was when it died: the sanitizers' report or the signal comes just before.
void noteCrash() {
    if (g_crash.script) std::fflush(g_crash.script);
    writeText(2, "soak: the game died at event ");
    writeNumber(2, (unsigned long long)g_crash.event);
    writeText(2, " with seed ");
    writeNumber(2, g_crash.seed);
    writeText(2, "; the events so far are in ");
    writeText(2, g_crash.path);
    writeText(2, "\n");
}

#if !defined(__SANITIZE_ADDRESS__)
void onFatalSignal(int sig) {
    noteCrash();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

struct Target {
    Vec2 at;
    std::string name;
};

bool onScreen(Vec2 p) { return std::fabs(p.x) < 3.6f && std::fabs(p.y) < 6.4f; }

class Soak {
public:
    // `firstLine`: the script's lines before the first event (its header).
    Soak(const SoakOptions& o, Runtime& rt, std::FILE* script, int firstLine)
        : o_(o), rt_(rt), e_(rt.engine()), driver_(rt), checks_(rt), rng_(o.seed), script_(script), line_(firstLine) {
        driver_.setAfterFrame([this] {
            if (!failure_.empty()) return;
            failure_ = checks_.afterFrame();
            if (!failure_.empty()) throw std::runtime_error("check failed: " + failure_);
        });
    }

    // Runs the events; "" when all went well, else what went wrong.
    std::string run(long long& eventReached) {
        lastScene_ = e_.sceneName();
        sceneFrame_ = e_.sceneLoadFrame();
        // A purse to start with, so that the exchanges have coins to spend from the first scene on.
        std::string purse = "store-int MONEY " + std::to_string(rand(0, 3000));
        std::fprintf(script_, "# coins to start with\n%s\n", purse.c_str());
        std::fflush(script_);
        line_ += 2;
        try {
            driver_.runLine(purse, line_);
        } catch (const ScriptError& ex) {
            return std::string("the game failed: ") + ex.what();
        }
        for (long long ev = 1; ev <= o_.events; ++ev) {
            eventReached = ev;
            g_crash.event = ev;
            lines_.clear();
            compose();
            for (const std::string& l : lines_) {
                std::fputs(l.c_str(), script_);
                std::fputc('\n', script_);
            }
            std::fflush(script_);
            for (const std::string& l : lines_) {
                ++line_;
                try {
                    driver_.runLine(l, line_);
                } catch (const ScriptError& ex) {
                    if (!failure_.empty()) return failure_;
                    return std::string("the game failed: ") + ex.what();
                }
            }
            progress();
        }
        return "";
    }

    long long frames() const { return driver_.framesRun(); }
    const std::map<std::string, long long>& scenes() const { return scenesSeen_; }
    int restarts() const { return restarts_; }

private:
    int rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float randf(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    void say(const std::string& l) { lines_.push_back(l); }
    void pressAt(Vec2 p) {
        say("down " + num(p.x) + " " + num(p.y));
        say("frames 1");
        say("up " + num(p.x) + " " + num(p.y));
        say("frames 1");
    }

    // The pictures a press would reach a Button or a pointer-taking behaviour through, one point
    // for each such object; the board's cells are left to the board's own events.
    std::vector<Target> buttons(const std::set<Object*>& cells) {
        std::vector<Target> out;
        std::set<Object*> seen;
        std::vector<Drawable> list = e_.drawList();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->component->kind() != Component::Kind::Image) continue;
            auto* im = static_cast<Image*>(it->component);
            Object* o = it->object;
            if (!im->raycastTarget || im->color.a < 0.05f || cells.count(o) || !o->activeInHierarchy()) continue;
            Object* handler = Engine::pointerTarget(o);
            if (!handler || seen.count(handler) || cells.count(handler)) continue;
            Vec2 at = pressPoint(*o);
            if (!onScreen(at) || Engine::pointerTarget(e_.hitTest(at)) != handler) continue;
            seen.insert(handler);
            out.push_back({at, handler->name});
        }
        return out;
    }

    // A cell to press: mostly one of the largest group, else of any group, else any cell.
    bool boardPress(Vec2* at, std::string* what) {
        FieldProbe gs(findBehaviour(e_, "GameScript"));
        Grid<Object*>* g = gs.objectGrid("gemstile");
        if (!g || g->width() != bot::kColumns || g->height() != bot::kRows) return false;
        bot::Board b;
        for (int x = 0; x < bot::kColumns; ++x)
            for (int y = 0; y < bot::kRows; ++y) b.set(x, y, (*g)(x, y) ? bot::Board::kindOfName((*g)(x, y)->name) : 0);
        auto groups = bot::groups(b);
        int roll = rand(0, 99);
        bot::Cell c{rand(0, bot::kColumns - 1), rand(0, bot::kRows - 1)};
        if (!groups.empty() && roll < 80) {
            size_t pick = 0;
            if (roll < 50) {
                for (size_t i = 1; i < groups.size(); ++i)
                    if (groups[i].size() > groups[pick].size()) pick = i;
            } else {
                pick = size_t(rand(0, int(groups.size()) - 1));
            }
            const auto& group = groups[pick];
            c = group[size_t(rand(0, int(group.size()) - 1))];
        }
        Object* cell = (*g)(c.x, c.y);
        if (!cell || !cell->alive()) return false;
        *at = pressPoint(*cell);
        *what = "cell " + std::to_string(c.x) + " " + std::to_string(c.y);
        return true;
    }

    std::set<Object*> boardCells() {
        std::set<Object*> cells;
        FieldProbe gs(findBehaviour(e_, "GameScript"));
        if (Grid<Object*>* g = gs.objectGrid("gemstile"))
            for (Object* o : g->raw()) cells.insert(o);
        return cells;
    }

    bool pickPress(bool preferBoard, Vec2* at, std::string* what) {
        if (preferBoard && boardPress(at, what)) return true;
        std::vector<Target> t = buttons(boardCells());
        if (!t.empty()) {
            const Target& pick = t[size_t(rand(0, int(t.size()) - 1))];
            *at = pick.at;
            *what = "press " + pick.name;
            return true;
        }
        return boardPress(at, what);
    }

    Vec2 anywhere() { return {randf(-3.59f, 3.59f), randf(-6.39f, 6.39f)}; }

    void compose() {
        if (restartDue_) {
            restartDue_ = false;
            ++restarts_;
            say("# start again at the first scene");
            say("touches 1");
            say("scene " + rt_.startScene());
            return;
        }
        if (rt_.device().rewardedVideo().showing()) {
            // The video card takes the pointer while it is up: watch it, close it, or wait.
            int roll = rand(0, 9);
            say(roll < 5 ? "video-watch" : roll < 8 ? "video-close" : "frames " + std::to_string(rand(1, 30)));
            return;
        }
        int roll = rand(0, 99);
        Vec2 at;
        std::string what;
        if (roll == 99) {  // now and then the video service starts or stops failing
            say(std::string(rand(0, 1) ? "video-fail-load " : "video-fail-show ") + (rand(0, 2) ? "off" : "on"));
        } else if (roll < 62) {  // a press: the board or a button
            if (pickPress(roll < 34, &at, &what)) {
                idleEvents_ = 0;
                say("# " + what);
                pressAt(at);
            } else {
                ++idleEvents_;
                say("frames " + std::to_string(rand(1, 6)));
            }
        } else if (roll < 68) {  // a tap anywhere
            at = anywhere();
            say("# tap");
            pressAt(at);
        } else if (roll < 75) {  // a drag
            if (!pickPress(rand(0, 1) == 0, &at, &what)) at = anywhere();
            say("# drag");
            say("down " + num(at.x) + " " + num(at.y));
            say("frames 1");
            int steps = rand(2, 8);
            for (int i = 0; i < steps; ++i) {
                at = {std::clamp(at.x + randf(-1.2f, 1.2f), -3.59f, 3.59f), std::clamp(at.y + randf(-1.2f, 1.2f), -6.39f, 6.39f)};
                say("move " + num(at.x) + " " + num(at.y));
                say("frames 1");
            }
            say("up " + num(at.x) + " " + num(at.y));
            say("frames 1");
        } else if (roll < 79) {  // two fingers down for a press
            say("# two fingers");
            say("touches 2");
            if (pickPress(true, &at, &what)) pressAt(at); else say("frames 1");
            say("touches 1");
        } else if (roll < 83) {  // the back key
            say("back");
            say("frames " + std::to_string(rand(1, 8)));
        } else if (roll < 86) {  // the device clock jumps
            long long s = rand(0, 4) == 0 ? -rand(60, 86400) : rand(60, 3 * 86400);
            say(std::string("clock ") + (s < 0 ? "-" : "+") + std::to_string(s < 0 ? -s : s));
            say("frames 1");
        } else if (roll < 94 && boosterDuringFall()) {  // a group press and a booster as the tiles fall
        } else {  // a wait
            say("frames " + std::to_string(rand(1, 20)));
        }
    }

    void dragAlong(Vec2 from, Vec2 to) {
        say("down " + num(from.x) + " " + num(from.y));
        say("frames 1");
        const int steps = rand(2, 5);
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            say("move " + num(from.x + (to.x - from.x) * f) + " " + num(from.y + (to.y - from.y) * f));
            say("frames 1");
        }
        say("up " + num(to.x) + " " + num(to.y));
        say("frames 1");
    }

    // In the level scene with play open: a press on a group, then, while its tiles are destroyed
    // and the tiles above fall, one of the five boosters used on the board. A booster with no
    // stock is now and then given one first, so that it is used.
    bool boosterDuringFall() {
        FieldProbe gs(findBehaviour(e_, "GameScript"));
        Grid<Object*>* cells = gs.objectGrid("gemstile");
        if (!cells || cells->width() != bot::kColumns || cells->height() != bot::kRows || !gs.flag("zstop")) return false;
        static const char* const icons[] = {"rocketleftimg", "rocketimg", "sixgemsimg", "gemsimg", "hammerimg"};
        const int booster = rand(0, 4);
        Object* icon = e_.find(icons[booster]);
        if (!icon) return false;
        // Not under an open panel: its buttons would take the presses meant for the board (the
        // exchange's watch-video button brings up the video card, which takes none).
        if (FieldProbe(findBehaviour(e_, "ObmenScript")).number("aaa") != 0) return false;
        Vec2 at;
        std::string what;
        if (!boardPress(&at, &what)) return false;
        const std::set<Object*> all = boardCells();
        if (!all.count(Engine::pointerTarget(e_.hitTest(at)))) return false;
        say("# " + what + ", then booster " + std::to_string(booster) + " while the tiles fall");
        pressAt(at);
        say("frames " + std::to_string(rand(0, 30)));
        const std::string key = "quantity" + std::to_string(booster);
        if (rt_.store().getInt(key) < 1 && rand(0, 1)) say("store-int " + key + " 1");
        Object* onto = (*cells)(rand(0, bot::kColumns - 1), rand(0, bot::kRows - 1));
        if (!onto) return true;
        const Vec2 cell = pressPoint(*onto), from = pressPoint(*icon);
        switch (booster) {
            case 0:
            case 1:  // a rocket armed from its icon and launched from a cell
                pressAt(from);
                pressAt(cell);
                break;
            case 2:  // the six-gem piece rides one unit above the finger
                dragAlong(from, {cell.x, cell.y - 1});
                break;
            case 3:  // the gem choice panel opens; a kind token from one of its buttons
                pressAt(from);
                say("frames 8");
                if (Object* button = e_.find("g" + std::to_string(rand(0, 4))))
                    dragAlong(pressPoint(*button), {cell.x, cell.y - 1});
                break;
            default:  // the hammer's blow lands a little left of and under the finger
                dragAlong(from, {cell.x + 0.58f, cell.y + 0.09f});
                break;
        }
        return true;
    }

    // After an event: note the scene; ask for a fresh start when the game asked to quit, nothing
    // has been pressable for long, or one scene has held the soak for too many events.
    void progress() {
        const std::string& scene = e_.sceneName();
        if (scene != lastScene_ || e_.sceneLoadFrame() != sceneFrame_) {
            lastScene_ = scene;
            sceneFrame_ = e_.sceneLoadFrame();
            eventsInScene_ = 0;
        }
        ++scenesSeen_[scene];
        ++eventsInScene_;
        int quits = rt_.headlessDevice() ? rt_.headlessDevice()->quitRequests() : 0;
        if (quits != quits_ || idleEvents_ > 200 || eventsInScene_ > 3000) {
            quits_ = quits;
            idleEvents_ = 0;
            eventsInScene_ = 0;
            restartDue_ = true;
        }
    }

    const SoakOptions& o_;
    Runtime& rt_;
    Engine& e_;
    ScriptDriver driver_;
    SoakChecks checks_;
    std::mt19937_64 rng_;
    std::FILE* script_;
    std::vector<std::string> lines_;
    int line_ = 0;
    std::string failure_;
    std::string lastScene_;
    long long sceneFrame_ = -1;
    long long eventsInScene_ = 0;
    int idleEvents_ = 0;
    int quits_ = 0;
    bool restartDue_ = false;
    int restarts_ = 0;
    std::map<std::string, long long> scenesSeen_;
};

}  // namespace

int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    SoakOptions o = options;
    std::string path = o.repro.empty() ? "soak-" + std::to_string(o.seed) + ".txt" : o.repro;
    std::FILE* script = std::fopen(path.c_str(), "w");
    if (!script) {
        err << "quellivox: cannot write the soak's script to " << path << "\n";
        return 2;
    }
    // The run is replayed exactly from a fresh store, the same seed and the same clock at start.
    std::unique_ptr<TempFolder> ownData;
    if (o.runtime.dataDir.empty()) {
        try {
            ownData = std::make_unique<TempFolder>("quellivox-soak");
        } catch (const std::exception& ex) {
            err << "quellivox: " << ex.what() << " for the soak's store\n";
            std::fclose(script);
            return 2;
        }
        o.runtime.dataDir = ownData->path();
    }
    if (o.runtime.clock.empty()) o.runtime.clock = "2026-01-01 12:00:00";
    o.runtime.seed = o.seed;
    o.runtime.headless = true;

    std::snprintf(g_crash.path, sizeof g_crash.path, "%s", path.c_str());
    g_crash.seed = o.seed;
    g_crash.script = script;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers catch the fatal signals themselves, report, and then call this.
    __sanitizer_set_death_callback(noteCrash);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, onFatalSignal);
#endif

    std::string header[] = {
        "# quellivox soak: seed " + std::to_string(o.seed) + ", " + std::to_string(o.events) + " events",
        "# replay: quellivox --headless --checks --script " + path + " --seed " + std::to_string(o.seed) + " --clock \"" +
            o.runtime.clock + "\"" + (o.runtime.lang.empty() ? "" : " --lang " + o.runtime.lang) +
            (o.runtime.fps != 60 ? " --fps " + std::to_string(o.runtime.fps) : "") +
            (o.runtime.scene.empty() ? "" : " --scene " + o.runtime.scene) + " --data-dir EMPTY-FOLDER",
    };
    for (const std::string& h : header) std::fprintf(script, "%s\n", h.c_str());
    std::fflush(script);
    // Said before the run, so that it is known whatever stops the process (a sanitizer halts it
    // without the failure line below).
    err << "soak: seed " << o.seed << ", " << o.events << " events; they are written to " << path
        << " as they run (replay them with the command in its second line)\n" << std::flush;

    std::string failure;
    long long reached = 0;
    long long frames = 0;
    int restarts = 0;
    std::map<std::string, long long> scenes;
    try {
        Runtime rt(o.runtime);
        rt.engine().setLogSink([](const std::string&) {});
        rt.loadScene(rt.startScene());
        Soak soak(o, rt, script, int(std::size(header)));
        failure = soak.run(reached);
        frames = soak.frames() + 1;
        restarts = soak.restarts();
        scenes = soak.scenes();
    } catch (const std::exception& ex) {
        failure = std::string("the game failed: ") + ex.what();
    }
    std::fclose(script);
    g_crash.script = nullptr;
    ownData.reset();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!failure.empty()) {
        err << "soak: FAILED at event " << reached << " of " << o.events << " with seed " << o.seed << ": " << failure << "\n"
            << "soak: the events so far are in " << path << "; replay them with the command in its second line\n";
        return 1;
    }
    std::error_code ec;
    fs::remove(path, ec);
    out << "soak: " << o.events << " events, " << frames << " frames, seed " << o.seed << ", every check held; "
        << restarts << " fresh starts; " << (std::round(wall * 10) / 10) << " s\n";
    out << "soak: events ended in the scenes:";
    for (auto& [name, n] : scenes) out << " " << name << " " << n;
    out << "\n";
    return 0;
}

}  // namespace app
