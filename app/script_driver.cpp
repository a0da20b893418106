#include "app/script_driver.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "app/pointer_actions.h"
#include "app/state_dump.h"
#include "engine/platform/device.h"
#include "engine/platform/quit_signal.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/store.h"

namespace app {

using namespace engine;

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

long long integer(const std::string& text, const std::string& what, int line, long long lo, long long hi) {
    long long v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (!text.empty() && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e || v < lo || v > hi)
        throw ScriptError(line, what + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                    ", not \"" + text + "\"");
    return v;
}

float real(const std::string& text, const std::string& what, int line) {
    // from_chars for floats: strict, locale-free.
    float v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    if (!text.empty() && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v))
        throw ScriptError(line, what + " must be a number, not \"" + text + "\"");
    return v;
}

void expectArgs(const std::vector<std::string>& w, size_t n, const std::string& usage, int line) {
    if (w.size() != n + 1) throw ScriptError(line, "usage: " + usage);
}

}  // namespace

void ScriptDriver::run(const std::string& scriptText) {
    std::istringstream in(scriptText);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        runLine(text, line);
    }
}

void ScriptDriver::frames(int n) {
    for (int i = 0; i < n; ++i) {
        rt_.step();
        ++framesRun_;
        if (int sig = pendingQuitSignal()) throw ScriptStopped{sig};
    }
}

void ScriptDriver::press(Object* target, int line) {
    Engine& e = rt_.engine();
    Vec2 at = pressPoint(*target);
    queuePointer(e, PointerInput::Type::Down, at);
    frames(1);
    queuePointer(e, PointerInput::Type::Up, at);
    frames(1);
    (void)line;
}

void ScriptDriver::runLine(const std::string& raw, int line) {
    std::string text = trim(raw);
    if (text.empty() || text[0] == '#') return;
    std::vector<std::string> w = words(text);
    const std::string& cmd = w[0];
    // Everything after the command word, as written.
    std::string rest = trim(text.substr(cmd.size()));
    Engine& e = rt_.engine();
    try {
        // As in a window, the video card takes the pointer while it is up.
        if ((cmd == "press" || cmd == "cell" || cmd == "down" || cmd == "move" || cmd == "up") &&
            rt_.device().rewardedVideo().showing())
            throw ScriptError(line, cmd + ": the video card is up and takes no presses (video-close or video-watch)");
        if (cmd == "scene") {
            if (rest.empty()) throw ScriptError(line, "usage: scene NAME");
            rt_.loadScene(rest);
            ++framesRun_;
        } else if (cmd == "frames") {
            expectArgs(w, 1, "frames N", line);
            frames(int(integer(w[1], "the frame count", line, 0, 100000000)));
        } else if (cmd == "seconds") {
            expectArgs(w, 1, "seconds S", line);
            float s = real(w[1], "the time", line);
            if (s < 0 || s > 1e6f) throw ScriptError(line, "the time must be from 0 to 1000000 seconds, not \"" + w[1] + "\"");
            frames(rt_.framesFor(s));
        } else if (cmd == "press") {
            if (rest.empty()) throw ScriptError(line, "usage: press NAME");
            Object* target = topmostNamed(e, rest);
            if (!target) throw ScriptError(line, "no active object named \"" + rest + "\" in scene " + e.sceneName());
            press(target, line);
        } else if (cmd == "cell") {
            expectArgs(w, 2, "cell X Y", line);
            int x = int(integer(w[1], "X", line, 0, 1000)), y = int(integer(w[2], "Y", line, 0, 1000));
            std::string why;
            Object* target = boardCell(e, x, y, &why);
            if (!target) throw ScriptError(line, why);
            press(target, line);
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            expectArgs(w, 2, cmd + " X Y", line);
            Vec2 p{real(w[1], "X", line), real(w[2], "Y", line)};
            auto type = cmd == "down" ? PointerInput::Type::Down : cmd == "move" ? PointerInput::Type::Move : PointerInput::Type::Up;
            queuePointer(e, type, p);
        } else if (cmd == "touches") {
            expectArgs(w, 1, "touches N", line);
            e.setTouchCount(int(integer(w[1], "the number of fingers", line, 0, 10)));
        } else if (cmd == "back") {
            expectArgs(w, 0, "back", line);
            e.queueBackKey();
        } else if (cmd == "store-int") {
            expectArgs(w, 2, "store-int KEY N", line);
            rt_.store().setInt(w[1], int(integer(w[2], "the value", line, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max())));
        } else if (cmd == "store-string") {
            if (w.size() < 2) throw ScriptError(line, "usage: store-string KEY TEXT");
            // TEXT is the rest of the line after the key, as written (it may hold blanks).
            std::string afterKey = trim(rest.substr(w[1].size()));
            rt_.store().setString(w[1], afterKey);
        } else if (cmd == "clock") {
            if (rest.empty()) throw ScriptError(line, "usage: clock YYYY-MM-DD HH:MM:SS or clock +SECONDS");
            if (rest[0] == '+' || rest[0] == '-') {
                expectArgs(w, 1, "clock +SECONDS", line);
                long long s = rest[0] == '-' ? -integer(w[1].substr(1), "the seconds", line, 0, 315569260000LL)
                                             : integer(w[1], "the seconds", line, 0, 315569260000LL);
                rt_.device().advanceClock(s);
            } else {
                auto t = parseDateTime(rest);
                if (!t) throw ScriptError(line, "clock wants \"YYYY-MM-DD HH:MM:SS\" or +SECONDS, not \"" + rest + "\"");
                rt_.device().setClock(*t);
            }
        } else if (cmd == "video-fail-load" || cmd == "video-fail-show") {
            expectArgs(w, 1, cmd + " on|off", line);
            if (w[1] != "on" && w[1] != "off") throw ScriptError(line, "usage: " + cmd + " on|off");
            RewardedVideoService& v = rt_.device().rewardedVideo();
            if (cmd == "video-fail-load")
                v.setFailLoad(w[1] == "on");
            else
                v.setFailShow(w[1] == "on");
        } else if (cmd == "video-close" || cmd == "video-watch") {
            expectArgs(w, 0, cmd, line);
            RewardedVideoService& v = rt_.device().rewardedVideo();
            if (!v.showing()) throw ScriptError(line, cmd + ": no video card is up");
            if (cmd == "video-close") {
                v.closeNow(v.showingHandle());
                frames(1);  // its events reach the game
            } else {
                // Runs the frames of the countdown; the reward and the close reach the game in the
                // frame in which it runs out.
                for (int left = rt_.framesFor(v.secondsLeft()) + 2; v.showing() && left > 0; --left) frames(1);
            }
        } else if (cmd == "dump") {
            if (rest.empty()) throw ScriptError(line, "usage: dump FILE");
            std::ofstream out(rest, std::ios::binary | std::ios::trunc);
            if (!out) throw ScriptError(line, "cannot write the dump to \"" + rest + "\"");
            out << stateDump(e).dump(1) << "\n";
            if (!out.flush()) throw ScriptError(line, "cannot write the dump to \"" + rest + "\"");
        } else if (cmd == "screenshot") {
            if (rest.empty()) throw ScriptError(line, "usage: screenshot FILE");
            std::string err;
            if (!rt_.screenshot(rest, &err)) throw ScriptError(line, "screenshot failed: " + err);
        } else if (cmd == "idle") {
            expectArgs(w, 1, "idle S", line);
            float s = real(w[1], "the time", line);
            if (s < 0 || s > 3600) throw ScriptError(line, "the time must be from 0 to 3600 seconds, not \"" + w[1] + "\"");
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
            while (std::chrono::steady_clock::now() < until) {
                if (int sig = pendingQuitSignal()) throw ScriptStopped{sig};
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            throw ScriptError(line, "unknown command \"" + cmd + "\"");
        }
    } catch (const ScriptError&) {
        throw;
    } catch (const ScriptStopped&) {
        throw;
    } catch (const std::exception& ex) {
        throw ScriptError(line, cmd + ": " + ex.what());
    }
}

}  // namespace app
