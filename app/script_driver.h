#pragma once
// The scripted driver: one command a line ('#' starts a comment line).
//
//   scene NAME            load scene NAME and run until its first frame has run
//   frames N / seconds S  run N frames / the frames covering S seconds
//   press NAME            pointer down on the centre of the topmost active object named NAME,
//                         a frame, pointer up, a frame
//   cell X Y              the same on board cell (X, Y) of the level scene
//   down X Y / move X Y / up X Y
//                         a pointer event at a world point, delivered in the next frame run
//   touches N             fingers on the screen from now on
//   back                  the back key goes down in the next frame
//   store-int KEY N / store-string KEY TEXT   write the store before the next frame
//   clock YYYY-MM-DD HH:MM:SS / clock +SECONDS   set or advance the device clock
//   video-fail-load on|off / video-fail-show on|off
//                         the rewarded-video service fails later loads / shows (or not)
//   video-close           the viewer closes the video card now (no reward), then a frame
//   video-watch           run the frames of the card's countdown, to its reward and close
//   dump FILE             write the state dump (whole: written aside, then renamed)
//   screenshot FILE       render the current frame to a PNG
//   wait-file FILE        run frames until FILE exists (at most two minutes): lets a test that
//                         drives the game from outside say when it is ready
//   idle S                headless: wait S seconds of wall-clock time, running no frames
//
// Headless, the driver runs the frames itself, at the fixed frame time. In a window the same
// script runs in real time: the window loop asks the driver before every frame (pump), "seconds"
// waits on the wall clock, and the game plays on when the script ends.
#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"

namespace app {

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// SIGTERM or SIGINT arrived (while watched, engine/platform/quit_signal.h): the run stops after
// the frame that was running, or at once during `idle`.
struct ScriptStopped {
    int signal;
};

class ScriptDriver {
public:
    explicit ScriptDriver(engine::Runtime& runtime) : rt_(runtime) {}

    // Headless: runs every line; throws ScriptError (with the line number) at the first bad line,
    // and ScriptStopped when a quit signal arrives.
    void run(const std::string& scriptText);
    // One line (headless); `line` is used in messages.
    void runLine(const std::string& text, int line);
    // Called after every frame that the driver runs headless (the soak's checks).
    void setAfterFrame(std::function<void()> fn) { afterFrame_ = std::move(fn); }

    int framesRun() const { return framesRun_; }

    // In a window: the script to run, then pump() before every frame of the window loop. pump()
    // runs commands until one waits; it returns false once the script has ended and throws
    // ScriptError at a bad line.
    void start(const std::string& scriptText);
    bool pump();

private:
    // What a line turns into: things done at once, and waits between them.
    struct Op {
        enum class Kind { Act, Frames, Seconds, File, Scene, Until } kind = Kind::Act;
        std::function<void()> act;
        long long frames = 0;  // Frames: how many; Until: at most this many
        double seconds = 0;
        std::string text;  // the file of Kind::File, the scene of Kind::Scene
        std::function<bool()> done;  // Until: frames run until this holds
    };
    std::vector<Op> compile(const std::string& text, int line);
    void execute(const Op& op, int line);  // headless
    void frames(long long n);
    void pressOps(engine::Object* target, std::vector<Op>& ops);

    engine::Runtime& rt_;
    int framesRun_ = 0;
    std::function<void()> afterFrame_;

    // Real-time state.
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> lines_;
    size_t nextLine_ = 0;
    int currentLine_ = 0;
    std::deque<Op> pending_;
    bool waiting_ = false;
    long long framesLeft_ = 0;
    Clock::time_point until_;
};

}  // namespace app
