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
//   dump FILE             write the state dump
//   screenshot FILE       render the current frame to a PNG
//   idle S                wait S seconds of wall-clock time, running no frames
#include <stdexcept>
#include <string>

#include "engine/platform/runtime.h"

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

    // Runs every line; throws ScriptError (with the line number) at the first bad line, and
    // ScriptStopped when a quit signal arrives.
    void run(const std::string& scriptText);
    // One line (for tests); `line` is used in messages.
    void runLine(const std::string& text, int line);

    int framesRun() const { return framesRun_; }

private:
    void frames(int n);
    void press(engine::Object* target, int line);

    engine::Runtime& rt_;
    int framesRun_ = 0;
};

}  // namespace app
