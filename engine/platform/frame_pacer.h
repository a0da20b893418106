#pragma once
// The pace of the window's frames, told apart from any clock: every call is given "now" in
// seconds (any steady origin: SDL's counter on the desktop, the browser's frame callback time).
//
// A frame a display period: the next frame is due a period after the one before (never more than
// two periods ahead of the frame that just ran, after a stall). Resting: once nothing has been
// presented and no input has come for restAfterSeconds, a wait may cover several frames: up to a
// quarter of the still time so far and at most restFrames, doubling from wait to wait. On waking,
// the frames that fell due are run back to back at a period each, in order: woken by input, all of
// them before the frame that takes the input (so it reaches the game at the frame it would have);
// slept out, all but the last, which the loop's own frame runs. The cost: what the game starts on
// its own during a rest is seen at the rest's end.
//
// The desktop loop (engine/platform/window_loop.cpp) waits itself: beginFrame, endFrame, then a
// nap until Wait::until or a rest (dueAfterRest, ranDueFrame, wokenAt). A host that is called at
// the display's rate (a browser's frame callback) asks onDisplayFrame() what to run instead.
namespace engine {

class FramePacer {
public:
    struct Options {
        double period = 1.0 / 60;       // seconds a frame
        int restFrames = 60;            // the longest rest, in frames (1: a wake every frame)
        double restAfterSeconds = 1.0;  // stillness before the first rest
        // A host called at the display's rate (onDisplayFrame) that is called later than the
        // frames fall due (a display slower than the frames, a long frame, a page that comes back
        // from the background) first runs the frames due before, at most these (0: none).
        int catchUpFrames = 0;
    };
    FramePacer(const Options& options, double now);

    // The display changed: frames are due at its period from now on.
    void setPeriod(double seconds);
    // The picture's own beat: a wait covers at least this many frames (1: a frame a wait), each
    // wake running the frames due before the loop's frame back to back, so what the loop's frame
    // draws changes at most every `frames` frames while the game's logic keeps its 60 frames a
    // second. Input still ends a wait at once.
    void setDrawEvery(int frames);
    int drawEvery() const { return drawEvery_; }
    double period() const { return period_; }
    double nextFrame() const { return nextFrame_; }

    // The loop's frame begins at `now`: its frame time (the first: one period; then the time since
    // the frame before; not capped, the engine caps it).
    float beginFrame(double now);

    struct Wait {
        double until = 0;  // the next frame is due then (a rest: the rest's end)
        bool rest = false; // a rest over `frames` frames, which input ends at once
        int frames = 1;
    };
    // That frame, begun at frameStart, is done; `active`: it presented a picture or input came.
    Wait endFrame(double frameStart, bool active);

    // After a rest's wait, at `now`: how many frames of one period fell due, to run back to back
    // before the loop's next frame (ranDueFrame() after each). Woken by input: all of them; slept
    // out: all but the last, which is the loop's next frame. Zero or less: none.
    long long dueAfterRest(double now, bool woken) const;
    void ranDueFrame();
    // The next `n` due frames are given up, as if they ran (a scene that one of them loaded
    // starts on screen from its first frame, not some way into it).
    void skipDueFrames(long long n);
    // Input ended a rest at `now`: a frame a period again until the stillness comes back.
    void wokenAt(double now);

    // For a host called at the display's rate: what to run in the callback at `now` (`input`: the
    // host saw input since the last callback). A callback a little early (within half a period)
    // still runs the frame that is due; one a period or more late runs the frames due before it
    // first (Options::catchUpFrames at most: the time beyond is not run).
    struct Turn {
        long long dueFrames = 0;  // first these, one period each (ranDueFrame() after each)
        bool frame = false;       // then the loop's frame: beginFrame(now), ..., endFrame(now, active)
    };
    Turn onDisplayFrame(double now, bool input);
    // When the frame that the last endFrame asked for is due (the end of a rest, or of the beat).
    double dueAt() const { return waiting_ ? wait_.until : nextFrame_; }

private:
    double period_;
    int maxRest_;
    double restAfter_;
    int catchUp_;
    double last_, nextFrame_, stillSince_;
    bool first_ = true;
    int restFrames_ = 1;
    int drawEvery_ = 1;
    // What the last endFrame asked for (onDisplayFrame).
    bool waiting_ = false;
    Wait wait_;
};

}  // namespace engine
