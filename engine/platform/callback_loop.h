#pragma once
// The game's loop where the host calls the game back rather than the game waiting itself (a
// browser's page): 60 frames of logic a second at the frame pacer's beat, the picture shown only
// in the display's frame callback, and that callback asked for only when a picture waits to be
// shown. Between pictures a timer wakes the loop when the next frame of logic is due; a frame
// that changes nothing on screen costs that timer's wake and no display frame. Over a still
// screen the pacer's rests space the timers out; input wakes the loop at once (the host's
// listeners ask for a display frame).
#include "engine/platform/frame_pacer.h"

namespace engine {

class CallbackLoop {
public:
    // What the loop runs, given by the host.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool inputWaiting() = 0;   // input came since the last wake
        virtual void readInput() = 0;      // the input into the game, before the loop's frame
        virtual void logicFrame() = 0;     // one frame of the game's logic
        // After each logic frame: whether the picture may differ from the one last shown (the
        // renderer's look; the clock of its own moves on by a frame).
        virtual bool pictureChanged() = 0;
        virtual void showPicture() = 0;    // draws and shows the picture (in a display frame)
        virtual long long sceneLoads() = 0;  // counts scene loads (a new scene is seen from its start)
        virtual bool stopped() = 0;        // the game stopped: nothing more runs
    };

    CallbackLoop(Host& host, const FramePacer::Options& options, double now);

    // The next call the host asks for: the display's next frame, or a timer at `at` (seconds on
    // the loop's clock; the host may fire it a little early, up to half a period).
    struct Call {
        bool displayFrame = false;
        double at = 0;
    };
    // A call at `now`: from the display's frame callback (displayFrame), else from a timer.
    Call wake(double now, bool displayFrame);

    // Starts again from `now` (the time before is not played), the picture to be shown anew.
    void restart(const FramePacer::Options& options, double now);
    // The picture is to be drawn again whether or not anything changed (a new canvas).
    void redraw() { waiting_ = true; }
    bool pictureWaiting() const { return waiting_; }
    FramePacer& pacer() { return pacer_; }

private:
    Host& host_;
    FramePacer pacer_;
    bool waiting_ = true;  // a picture changed since the last shown (the first is still to be shown)
};

}  // namespace engine
