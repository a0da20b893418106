// The frame pacer on made-up clocks: a frame a period, rests that grow with the stillness, frames
// caught up after a rest (before the input that ended it), a stall, and a host called at the
// display's rate (as a browser's frame callback is) that runs no frame less than the loop does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/frame_pacer.h"

using engine::FramePacer;

namespace {

constexpr double kPeriod = 1.0 / 60;

FramePacer pacer(double now = 100.0, int restFrames = 60, double restAfter = 1.0) {
    return FramePacer({kPeriod, restFrames, restAfter}, now);
}

TEST(FramePacer, AFrameAPeriodWhileSomethingHappens) {
    FramePacer p = pacer();
    EXPECT_FLOAT_EQ(p.beginFrame(100.0), float(kPeriod)) << "the first frame is a period long";
    FramePacer::Wait w = p.endFrame(100.0, true);
    EXPECT_FALSE(w.rest);
    EXPECT_NEAR(w.until, 100.0 + kPeriod, 1e-9);
    double t = w.until + 0.001;  // woke a little late
    EXPECT_NEAR(p.beginFrame(t), kPeriod + 0.001, 1e-6) << "then the time since the frame before";
    w = p.endFrame(t, true);
    EXPECT_NEAR(w.until, 100.0 + 2 * kPeriod, 1e-9) << "due a period after the last was due, not after it ran";
    // Active frames never rest, however long they go on.
    for (int i = 0; i < 600; ++i) {
        t = w.until;
        p.beginFrame(t);
        w = p.endFrame(t, true);
        ASSERT_FALSE(w.rest);
    }
    // After a stall (a dragged window) the next frame is due at once, and then a period apart: the
    // frames missed are not made up in a burst.
    const double late = t + 5.0;
    EXPECT_NEAR(p.beginFrame(late), 5.0, 1e-6);
    w = p.endFrame(late, true);
    EXPECT_NEAR(w.until, late, 1e-9);
    p.beginFrame(late + 0.001);
    EXPECT_NEAR(p.endFrame(late + 0.001, true).until, late + kPeriod, 1e-9);
}

// A still screen: after a second the loop rests, over up to a quarter of the stillness so far,
// doubling from rest to rest, never more than restFrames; and no frame is lost on the way.
TEST(FramePacer, StillFramesRestLongerAndLongerAndEveryFrameStillRuns) {
    for (int maxRest : {60, 8, 1}) {
        SCOPED_TRACE(maxRest);
        FramePacer p = pacer(0.0, maxRest);
        double t = 0;
        long long frames = 0;
        std::vector<int> rests;
        while (t < 20.0) {
            p.beginFrame(t);
            ++frames;
            const FramePacer::Wait w = p.endFrame(t, false);
            if (!w.rest) {
                t = w.until;
                continue;
            }
            rests.push_back(w.frames);
            t = w.until;  // slept out: the frames due but the last, then the loop's frame runs
            for (long long i = p.dueAfterRest(t, false); i > 0; --i, ++frames) p.ranDueFrame();
        }
        EXPECT_NEAR(double(frames), t / kPeriod, 2) << "a frame for every period, rests or not";
        if (maxRest == 1) {
            EXPECT_TRUE(rests.empty());
            continue;
        }
        ASSERT_GE(rests.size(), 3u);
        EXPECT_EQ(rests[0], 2);
        EXPECT_EQ(rests[1], 4);
        for (std::size_t i = 1; i < rests.size(); ++i) {
            EXPECT_LE(rests[i], rests[i - 1] * 2);
            EXPECT_LE(rests[i], maxRest);
        }
        EXPECT_EQ(rests.back(), maxRest);
    }
}

// Input in the middle of a rest: the frames that fell due before it run first, then the frame that
// takes it; from then on a frame a period again.
TEST(FramePacer, InputEndsARestAfterTheFramesDueBeforeIt) {
    FramePacer p = pacer(0.0);
    double t = 0;
    FramePacer::Wait w{};
    while ((w = p.endFrame(t, false)).frames < 8) {  // still until the rests are long
        t = w.until;
        for (long long i = p.dueAfterRest(t, false); w.rest && i > 0; --i) p.ranDueFrame();
        p.beginFrame(t);
    }
    // Resting until w.until; a key comes three and a half periods in.
    const double due = p.nextFrame();
    const double key = due + 3.5 * kPeriod;
    ASSERT_GT(w.until, key);
    EXPECT_EQ(p.dueAfterRest(key, true), 4) << "the frames due at 0, 1, 2 and 3 periods";
    EXPECT_EQ(p.dueAfterRest(key, false), 3);
    for (int i = 0; i < 4; ++i) p.ranDueFrame();
    p.wokenAt(key);
    EXPECT_NEAR(p.nextFrame(), due + 4 * kPeriod, 1e-9);
    p.beginFrame(p.nextFrame());
    EXPECT_FALSE(p.endFrame(p.nextFrame(), false).rest) << "a second of stillness again before the next rest";
}

// A host called at the display's rate runs a frame at every call while things happen, none in
// the calls a rest covers, and in the end as many frames as the loop would; input during a rest
// runs the frames due before it at once.
TEST(FramePacer, AHostCalledAtTheDisplaysRateRunsTheSameFrames) {
    FramePacer p = pacer(0.0);
    long long frames = 0, calls = 0, idle = 0;
    const double jitter[] = {0.0004, -0.0007, 0.0011, -0.0002};
    double t = 0;
    for (int i = 0; t < 30.0; ++i) {
        t = i * kPeriod + jitter[i % 4];
        const bool input = i == 1500;  // a tap 25 s in, in the middle of a long rest
        const FramePacer::Turn turn = p.onDisplayFrame(t, input);
        ++calls;
        for (long long k = 0; k < turn.dueFrames; ++k, ++frames) p.ranDueFrame();
        if (input) {
            EXPECT_TRUE(turn.frame || turn.dueFrames > 0) << "the tap is not kept waiting";
        }
        if (turn.frame) {
            p.beginFrame(t);
            ++frames;
            p.endFrame(t, input || i < 30);  // busy for half a second, then still
        } else if (turn.dueFrames == 0) {
            ++idle;
        }
    }
    // A last call with input ends the rest that is under way: every frame due so far runs.
    t += kPeriod;
    ++calls;
    const FramePacer::Turn last = p.onDisplayFrame(t, true);
    frames += last.dueFrames + (last.frame ? 1 : 0);
    EXPECT_NEAR(double(frames), double(calls), 3) << "no frame lost to the rests";
    EXPECT_GT(idle, calls / 2) << "most calls of a still screen run nothing";
}

// The game's frames come 60 a second at any display rate when the host catches up: a faster
// display runs a frame at some calls, a slower one the frames that fell due before its calls.
// After a long time without calls (a page in the background) at most the catch-up runs.
TEST(FramePacer, AHostThatCatchesUpRunsSixtyFramesASecondAtAnyRate) {
    struct Case {
        double hz;
        int catchUp;
        double expectedPerSecond;
    } cases[] = {{60, 8, 60}, {120, 8, 60}, {144, 8, 60}, {90, 8, 60}, {75, 8, 60}, {50, 8, 60}, {30, 8, 60},
                 {20, 8, 60}, {5, 8, 45}, {30, 0, 30}};
    const double jitter[] = {0.0004, -0.0007, 0.0011, -0.0002};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, catching up " << c.catchUp);
        FramePacer p({kPeriod, 60, 1.0, c.catchUp}, 0.0);
        long long frames = 0;
        double t = 0;
        for (int i = 0; t < 10.0; ++i) {
            t = i / c.hz + jitter[i % 4] * (i > 0);
            const FramePacer::Turn turn = p.onDisplayFrame(t, false);
            for (long long k = 0; k < turn.dueFrames; ++k, ++frames) p.ranDueFrame();
            if (turn.frame) {
                p.beginFrame(t);
                ++frames;
                p.endFrame(t, true);  // busy: no rests
            }
        }
        EXPECT_NEAR(double(frames), c.expectedPerSecond * 10, 2);
    }
    // A minute away, then calls at 60 Hz again: the catch-up, then a frame a call.
    FramePacer p({kPeriod, 60, 1.0, 8}, 0.0);
    p.beginFrame(0);
    p.endFrame(0, true);
    FramePacer::Turn back = p.onDisplayFrame(60.0, false);
    EXPECT_EQ(back.dueFrames, 8);
    EXPECT_TRUE(back.frame);
    for (long long k = 0; k < back.dueFrames; ++k) p.ranDueFrame();
    p.beginFrame(60.0);
    p.endFrame(60.0, true);
    const FramePacer::Turn next = p.onDisplayFrame(60.0 + kPeriod, false);
    EXPECT_EQ(next.dueFrames, 0);
    EXPECT_TRUE(next.frame);
}

// Frames given up after a rest (a new scene loaded by one of them) leave the pacer where it would
// be had they run: the next frame is due a period after the last given up, with its usual time.
TEST(FramePacer, FramesGivenUpAfterARestLeaveTheBeatAsIfTheyRan) {
    for (long long given : {0LL, 1LL, 7LL}) {
        SCOPED_TRACE(given);
        FramePacer ran({kPeriod, 60, 0.0, 0}, 0.0), skipped({kPeriod, 60, 0.0, 0}, 0.0);
        for (FramePacer* p : {&ran, &skipped}) {
            p->beginFrame(0);
            p->endFrame(0, false);
        }
        for (long long k = 0; k < 3 + given; ++k) ran.ranDueFrame();
        for (long long k = 0; k < 3; ++k) skipped.ranDueFrame();
        skipped.skipDueFrames(given);
        EXPECT_DOUBLE_EQ(skipped.nextFrame(), ran.nextFrame());
        const double at = ran.nextFrame();
        EXPECT_FLOAT_EQ(skipped.beginFrame(at), ran.beginFrame(at));
    }
}

}  // namespace
