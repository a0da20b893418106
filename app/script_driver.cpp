#include "app/script_driver.h"

#include <cstdio>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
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
#include "engine/base/safe_file.h"
#include "engine/base/store.h"

namespace app {

using namespace engine;

namespace {

// Also drops the \r that getline leaves at the end of a line from a CRLF file.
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

// from_chars refuses a leading plus, so one is stepped over first: "+90" gives 90. A plus with
// nothing after it leaves b == e and is refused, as are trailing characters and values outside
// lo..hi.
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
    // from_chars reads "inf" and "nan" as numbers; isfinite keeps them out of coordinates and
    // times.
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v))
        throw ScriptError(line, what + " must be a number, not \"" + text + "\"");
    return v;
}

void expectArgs(const std::vector<std::string>& w, size_t n, const std::string& usage, int line) {
    if (w.size() != n + 1) throw ScriptError(line, "usage: " + usage);
}

// A script saved by an editor that marks UTF-8 with a byte-order mark reads as if it had none.
std::string withoutByteOrderMark(const std::string& text) {
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

}  // namespace

void ScriptDriver::run(const std::string& scriptText) {
    std::istringstream in(withoutByteOrderMark(scriptText));
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        runLine(text, line);
    }
}

void ScriptDriver::runLine(const std::string& text, int line) {
    for (const Op& op : compile(text, line)) execute(op, line);
}

void ScriptDriver::frames(long long n) {
    for (long long i = 0; i < n; ++i) {
        rt_.step();
        ++framesRun_;
        // The signal is looked at after each frame, so a long wait ends within one frame of it;
        // the hook is skipped for that frame.
        if (int sig = pendingQuitSignal()) throw ScriptStopped{sig};
        if (afterFrame_) afterFrame_();
    }
}

namespace {
// Shared by execute and pump; both error texts spell it out as two minutes, so they change
// together with it.
constexpr double kFileWaitSeconds = 120;

// With the error_code form a path that cannot be examined counts as not there yet instead of
// throwing, and the wait goes on.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}
}  // namespace

void ScriptDriver::execute(const Op& op, int line) {
    try {
        switch (op.kind) {
            case Op::Kind::Act: op.act(); break;
            case Op::Kind::Frames: frames(op.frames); break;
            case Op::Kind::Seconds: frames(rt_.framesFor(op.seconds)); break;
            case Op::Kind::Until:
                for (long long left = op.frames; !op.done() && left > 0; --left) frames(1);
                break;
            case Op::Kind::File: {
                auto deadline = Clock::now() + std::chrono::duration<double>(kFileWaitSeconds);
                while (!fileExists(op.text)) {
                    // The deadline is real time and is looked at only while the file is missing.
                    // Frames keep running meanwhile, so the game does not stand still and a quit
                    // signal is noticed.
                    if (Clock::now() > deadline) throw ScriptError(line, "wait-file: no " + op.text + " after two minutes");
                    frames(1);
                }
                break;
            }
            case Op::Kind::Scene:
                try {
                    rt_.loadScene(op.text);
                } catch (const std::exception& ex) {
                    throw ScriptError(line, "scene: " + std::string(ex.what()));
                }
                // A load counts as one frame and runs the hook like one; pump likewise lets one
                // frame pass after a load.
                ++framesRun_;
                if (afterFrame_) afterFrame_();
                break;
        }
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& ex) {
        throw ScriptError(line, ex.what());
    }
}

// Only splits the text; no line is compiled until pump reaches it, so a mistake far down shows up
// late. Ops and a wait left from an earlier script are dropped.
void ScriptDriver::start(const std::string& scriptText) {
    lines_.clear();
    std::istringstream in(withoutByteOrderMark(scriptText));
    std::string text;
    while (std::getline(in, text)) lines_.push_back(text);
    nextLine_ = 0;
    pending_.clear();
    waiting_ = false;
}

// Goes on through the script until something has to wait. True means a frame should pass before
// the next call; false means no op and no line is left. waiting_ says that the front op has begun
// and its limit, framesLeft_ or until_, is set. For "frames 3" the limit becomes 3 and three calls
// return true, leaving 2, 1 and 0; the fourth finds 0, drops the op and goes on. "frames 0" holds
// nothing up.
bool ScriptDriver::pump() {
    for (;;) {
        if (waiting_) {
            const Op& op = pending_.front();
            if (op.kind == Op::Kind::Until) {
                if (!op.done() && framesLeft_ > 0) {
                    --framesLeft_;
                    ++framesRun_;
                    return true;
                }
            } else if (op.kind == Op::Kind::Frames || op.kind == Op::Kind::Scene) {
                if (framesLeft_ > 0) {
                    --framesLeft_;
                    ++framesRun_;
                    return true;
                }
            } else if (op.kind == Op::Kind::Seconds) {
                if (Clock::now() < until_) return true;
            } else if (op.kind == Op::Kind::File && !fileExists(op.text)) {
                if (Clock::now() > until_) throw ScriptError(currentLine_, "wait-file: no " + op.text + " after two minutes");
                return true;
            }
            waiting_ = false;
            pending_.pop_front();
            continue;
        }
        if (pending_.empty()) {
            if (nextLine_ >= lines_.size()) return false;
            currentLine_ = int(nextLine_) + 1;
            // nextLine_ moves on before compile can throw, and currentLine_ counts from 1 for
            // messages. A blank or comment line gives no ops, and the loop takes the next line.
            std::vector<Op> ops = compile(lines_[nextLine_++], currentLine_);
            pending_.assign(ops.begin(), ops.end());
            continue;
        }
        Op& op = pending_.front();
        switch (op.kind) {
            case Op::Kind::Act:
                execute(op, currentLine_);
                pending_.pop_front();
                continue;
            case Op::Kind::Frames:
            case Op::Kind::Until: framesLeft_ = op.frames; break;
            // Real time here, while execute turns the same op into a frame count through
            // framesFor.
            case Op::Kind::Seconds: until_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(op.seconds)); break;
            case Op::Kind::File: until_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFileWaitSeconds)); break;
            case Op::Kind::Scene:
                try {
                    rt_.engine().loadSceneNow(op.text);
                } catch (const std::exception& ex) {
                    throw ScriptError(currentLine_, "scene: " + std::string(ex.what()));
                }
                framesLeft_ = 1;
                break;
        }
        waiting_ = true;
    }
}

// The point is worked out now and copied into both events, so down and up land on the same spot
// even if the object moves or is gone by then. The first Frames op puts down and up in separate
// frames; the last one lets a frame take in the up before the next line is compiled.
void ScriptDriver::pressOps(Object* target, std::vector<Op>& ops) {
    Vec2 at = pressPoint(*target);
    Engine& e = rt_.engine();
    ops.push_back({Op::Kind::Act, [&e, at] { queuePointer(e, PointerInput::Type::Down, at); }});
    ops.push_back({Op::Kind::Frames, {}, 1});
    ops.push_back({Op::Kind::Act, [&e, at] { queuePointer(e, PointerInput::Type::Up, at); }});
    ops.push_back({Op::Kind::Frames, {}, 1});
}

std::vector<ScriptDriver::Op> ScriptDriver::compile(const std::string& raw, int line) {
    std::vector<Op> ops;
    std::string text = trim(raw);
    if (text.empty() || text[0] == '#') return ops;
    std::vector<std::string> w = words(text);
    const std::string cmd = w[0];
    // Everything after the command word, as written.
    const std::string rest = trim(text.substr(cmd.size()));
    Engine& e = rt_.engine();
    auto act = [&](std::function<void()> fn) { ops.push_back({Op::Kind::Act, std::move(fn)}); };
    try {
        // As in a window, the video card takes the pointer while it is up.
        if ((cmd == "press" || cmd == "cell" || cmd == "down" || cmd == "move" || cmd == "up") &&
            rt_.device().rewardedVideo().showing())
            throw ScriptError(line, cmd + ": the video card is up and takes no presses (video-close or video-watch)");
        if (cmd == "scene") {
            if (rest.empty()) throw ScriptError(line, "usage: scene NAME");
            ops.push_back({Op::Kind::Scene, {}, 0, 0, rest});
        } else if (cmd == "frames") {
            expectArgs(w, 1, "frames N", line);
            ops.push_back({Op::Kind::Frames, {}, integer(w[1], "the frame count", line, 0, 100000000)});
        } else if (cmd == "seconds") {
            expectArgs(w, 1, "seconds S", line);
            float s = real(w[1], "the time", line);
            if (s < 0 || s > 1e6f) throw ScriptError(line, "the time must be from 0 to 1000000 seconds, not \"" + w[1] + "\"");
            ops.push_back({Op::Kind::Seconds, {}, 0, double(s)});
        } else if (cmd == "press") {
            if (rest.empty()) throw ScriptError(line, "usage: press NAME");
            Object* target = topmostNamed(e, rest);
            if (!target) throw ScriptError(line, "no active object named \"" + rest + "\" in scene " + e.sceneName());
            pressOps(target, ops);
        } else if (cmd == "cell") {
            expectArgs(w, 2, "cell X Y", line);
            int x = int(integer(w[1], "X", line, 0, 1000)), y = int(integer(w[2], "Y", line, 0, 1000));
            std::string why;
            Object* target = boardCell(e, x, y, &why);
            if (!target) throw ScriptError(line, why);
            pressOps(target, ops);
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            expectArgs(w, 2, cmd + " X Y", line);
            Vec2 p{real(w[1], "X", line), real(w[2], "Y", line)};
            auto type = cmd == "down" ? PointerInput::Type::Down : cmd == "move" ? PointerInput::Type::Move : PointerInput::Type::Up;
            act([&e, type, p] { queuePointer(e, type, p); });
        } else if (cmd == "touches") {
            expectArgs(w, 1, "touches N", line);
            int n = int(integer(w[1], "the number of fingers", line, 0, 10));
            act([&e, n] { e.setTouchCount(n); });
        } else if (cmd == "back") {
            expectArgs(w, 0, "back", line);
            act([&e] { e.queueBackKey(); });
        } else if (cmd == "store-int") {
            expectArgs(w, 2, "store-int KEY N", line);
            int v = int(integer(w[2], "the value", line, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            act([this, key = w[1], v] { rt_.store().setInt(key, v); });
        } else if (cmd == "store-string") {
            if (w.size() < 2) throw ScriptError(line, "usage: store-string KEY TEXT");
            // TEXT is the rest of the line after the key, as written (it may hold blanks).
            std::string afterKey = trim(rest.substr(w[1].size()));
            act([this, key = w[1], afterKey] { rt_.store().setString(key, afterKey); });
        } else if (cmd == "clock") {
            if (rest.empty()) throw ScriptError(line, "usage: clock YYYY-MM-DD HH:MM:SS or clock +SECONDS");
            if (rest[0] == '+' || rest[0] == '-') {
                expectArgs(w, 1, "clock +SECONDS", line);
                long long s = rest[0] == '-' ? -integer(w[1].substr(1), "the seconds", line, 0, 315569260000LL)
                                             : integer(w[1], "the seconds", line, 0, 315569260000LL);
                act([this, s] { rt_.device().advanceClock(s); });
            } else {
                auto t = parseDateTime(rest);
                if (!t) throw ScriptError(line, "clock wants \"YYYY-MM-DD HH:MM:SS\" or +SECONDS, not \"" + rest + "\"");
                act([this, t = *t] { rt_.device().setClock(t); });
            }
        } else if (cmd == "video-fail-load" || cmd == "video-fail-show") {
            expectArgs(w, 1, cmd + " on|off", line);
            if (w[1] != "on" && w[1] != "off") throw ScriptError(line, "usage: " + cmd + " on|off");
            act([this, load = cmd == "video-fail-load", on = w[1] == "on"] {
                RewardedVideoService& v = rt_.device().rewardedVideo();
                if (load)
                    v.setFailLoad(on);
                else
                    v.setFailShow(on);
            });
        } else if (cmd == "video-close" || cmd == "video-watch") {
            expectArgs(w, 0, cmd, line);
            RewardedVideoService& v = rt_.device().rewardedVideo();
            if (!v.showing()) throw ScriptError(line, cmd + ": no video card is up");
            if (cmd == "video-close") {
                act([&v] { v.closeNow(v.showingHandle()); });
                ops.push_back({Op::Kind::Frames, {}, 1});  // its events reach the game
            } else {
                // Runs the frames of the countdown; the reward and the close reach the game in the
                // frame in which it runs out.
                Op until{Op::Kind::Until, {}, rt_.framesFor(v.secondsLeft()) + 2};
                until.done = [&v] { return !v.showing(); };
                ops.push_back(std::move(until));
            }
        } else if (cmd == "dump") {
            if (rest.empty()) throw ScriptError(line, "usage: dump FILE");
            act([&e, line, file = rest] {
                // Saved whole, so whoever waits for the file never reads half of it.
                std::string error;
                if (!saveFile(file, stateDump(e).dump(1) + "\n", &error)) throw ScriptError(line, "dump: " + error);
            });
        } else if (cmd == "screenshot") {
            if (rest.empty()) throw ScriptError(line, "usage: screenshot FILE [WIDTHxHEIGHT]");
            // A window size after the file (720x1280 unless given): the picture a window of that shape shows.
            std::string file = rest;
            int sw = 720, sh = 1280;
            if (const std::size_t gap = rest.find_last_of(' '); gap != std::string::npos) {
                int a = 0, b = 0;
                char tail = 0;
                if (std::sscanf(rest.c_str() + gap + 1, "%dx%d%c", &a, &b, &tail) == 2) {
                    if (a < 1 || b < 1 || a > 8192 || b > 8192) throw ScriptError(line, "the screenshot's size must be from 1x1 to 8192x8192");
                    file = rest.substr(0, rest.find_last_not_of(' ', gap) + 1);
                    sw = a;
                    sh = b;
                }
            }
            act([this, line, file, sw, sh] {
                std::string err;
                if (!rt_.screenshot(file, &err, sw, sh)) throw ScriptError(line, "screenshot failed: " + err);
            });
        } else if (cmd == "idle") {
            // Headless tests: wall-clock time passes with no frames (a quit signal still ends it).
            expectArgs(w, 1, "idle S", line);
            float s = real(w[1], "the time", line);
            if (s < 0 || s > 3600) throw ScriptError(line, "the time must be from 0 to 3600 seconds, not \"" + w[1] + "\"");
            act([s] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
                while (std::chrono::steady_clock::now() < until) {
                    if (int sig = pendingQuitSignal()) throw ScriptStopped{sig};
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        } else if (cmd == "wait-file") {
            if (rest.empty()) throw ScriptError(line, "usage: wait-file FILE");
            ops.push_back({Op::Kind::File, {}, 0, 0, rest});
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
    return ops;
}

}  // namespace app
