// The loop of a host that calls the game back (a browser's page), on a made-up page: timers for
// the frames, the display's frame callback asked for only to show a picture. Screens that change
// in bursts, every frame, or not at all; the scene's own drawing rate; a tap in the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/platform/callback_loop.h"

using engine::CallbackLoop;
using engine::FramePacer;

namespace {

constexpr double kPeriod = 1.0 / 60;

// The game as the loop sees it: frame n changes the picture where `changes(n)` says.
struct Screen : CallbackLoop::Host {
    std::function<bool(long long)> changes;
    long long frames = 0, shown = 0;
    bool changed = false, input = false;
    long long tapFrame = -1;  // the frame that took the tap
    long long tapShown = -1;  // the picture count once the tap's frame was shown

    bool inputWaiting() override { return input; }
    void readInput() override {
        if (!input) return;
        input = false;
        tapFrame = frames + 1;
    }
    void logicFrame() override {
        ++frames;
        changed = changed || changes(frames) || frames == tapFrame;
    }
    bool pictureChanged() override {
        const bool c = changed;
        changed = false;
        return c;
    }
    void showPicture() override {
        ++shown;
        if (tapFrame >= 0 && tapShown < 0) tapShown = shown;
    }
    long long sceneLoads() override { return 0; }
    bool stopped() override { return false; }
};

// The page: display frames at 60 Hz (out of step with the loop's clock), timers that come a
// millisecond late of the time asked (the loop asks 4 ms early, as the browser floor does), and
// maybe a tap.
struct Wakes {
    long long calls = 0, displayCalls = 0, emptyDisplayCalls = 0;
    long long tapWake = -1;  // frames run when the tap came
};

Wakes play(Screen& screen, int drawEvery, double seconds, double tapAt = -1) {
    CallbackLoop loop(screen, {kPeriod, 60, 1.0, 8}, 0.0);
    loop.pacer().setDrawEvery(drawEvery);
    const double vsync = 1.0 / 60, phase = 0.0061;
    auto nextVsync = [&](double t) { return phase + (std::floor((t - phase) / vsync) + 1) * vsync; };
    Wakes run;
    double t = nextVsync(0);
    bool display = true;
    while (t < seconds) {
        if (tapAt >= 0 && t > tapAt && run.tapWake < 0) {
            // The page's input listener: the display's next frame after the tap, whatever waited.
            screen.input = true;
            run.tapWake = screen.frames;
            t = nextVsync(tapAt);
            display = true;
        }
        const long long before = screen.shown;
        const CallbackLoop::Call call = loop.wake(t, display);
        ++run.calls;
        if (display) {
            ++run.displayCalls;
            if (screen.shown == before) ++run.emptyDisplayCalls;
        }
        display = call.displayFrame;
        t = display ? nextVsync(t) : std::max(t, call.at - 0.004) + 0.001;
    }
    return run;
}

// Every display frame asked for shows a picture; the frames of logic stay 60 a second whatever is
// drawn; a scene drawn at 30 pictures a second shows at most that many.
TEST(CallbackLoop, AsksForTheDisplaysFrameOnlyToShowAPicture) {
    struct Case {
        const char* what;
        std::function<bool(long long)> changes;
        int drawEvery;
        double picturesPerSecond;  // about
    } cases[] = {
        {"a pulse now and then, drawn at 30 a second", [](long long n) { return n % 150 < 60 || n % 97 < 25; }, 2, 30 * 0.55},
        {"a pulse now and then, every frame drawn", [](long long n) { return n % 150 < 60 || n % 97 < 25; }, 1, 60 * 0.55},
        {"moving every frame", [](long long) { return true; }, 1, 60},
        {"moving every frame, drawn at 30 a second", [](long long) { return true; }, 2, 30},
        {"every other frame", [](long long n) { return n % 2 == 0; }, 1, 30},
        {"still", [](long long) { return false; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        screen.changes = c.changes;
        const Wakes run = play(screen, c.drawEvery, 20.0);
        EXPECT_EQ(run.emptyDisplayCalls, 0) << "a display frame that drew nothing";
        EXPECT_EQ(run.displayCalls, screen.shown);
        // The still screen rests: its frames come together after each rest, all of them run.
        EXPECT_NEAR(double(screen.frames), 60 * 20, c.picturesPerSecond > 0 ? 2 : 62);
        EXPECT_LE(double(screen.shown), 60.0 / c.drawEvery * 20 + 1);
        EXPECT_NEAR(double(screen.shown), c.picturesPerSecond * 20, 0.12 * c.picturesPerSecond * 20 + 2);
    }
}

// A still screen wakes for few timers (the rests) and for no display frame after its first picture.
TEST(CallbackLoop, AStillScreenRestsOnTimers) {
    Screen screen;
    screen.changes = [](long long) { return false; };
    const Wakes run = play(screen, 1, 30.0);
    EXPECT_EQ(screen.shown, 1);  // the first picture
    EXPECT_EQ(run.displayCalls, 1);
    EXPECT_LT(run.calls, 200) << "the rests grow to a second";
}

// A tap during the scene's beat or during a rest is taken by the frame at the next display frame
// and shown in that same call.
TEST(CallbackLoop, ATapIsTakenAndShownAtTheNextDisplayFrame) {
    for (int drawEvery : {1, 2}) {
        for (bool still : {false, true}) {
            SCOPED_TRACE(testing::Message() << "drawn every " << drawEvery << (still ? ", still" : ", pulsing"));
            Screen screen;
            screen.changes = [still](long long n) { return !still && n % 150 < 60; };
            play(screen, drawEvery, 12.0, 10.5071);
            ASSERT_GE(screen.tapFrame, 0) << "the tap was read";
            // The frames due by the display frame after it run first (those that fell due during
            // a beat or a rest), then the tap's frame: the frame of its time (frame 1 at 0 s), not
            // one a beat or a rest later.
            EXPECT_NEAR(double(screen.tapFrame), 10.5071 * 60 + 1.5, 2.0);
            EXPECT_GE(screen.tapShown, 0) << "the tap's frame was shown";
        }
    }
}

}  // namespace
