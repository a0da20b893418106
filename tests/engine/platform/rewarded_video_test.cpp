/*
 * Follows rewarded videos through the service's event queue: create gives a handle, load and show
 * queue records, and drain hands them over and empties the queue. In manual mode tick moves the
 * countdown, so those tests are exact and never wait; in thread mode it runs in real time and the
 * tests poll with a bound. A show ends by its countdown or by closeNow, and either way Closed
 * comes last. EarnedReward comes before it only when the countdown ran out and watching is set to
 * pay.
 */
#include "engine/platform/rewarded_video.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::AdEvent;
using engine::AdEventRecord;
using engine::RewardedVideoService;
using Countdown = RewardedVideoService::Countdown;

// Keeps the order but drops handles and messages, so a whole sequence can be compared in one
// check.
std::vector<AdEvent> kinds(const std::vector<AdEventRecord>& records) {
    std::vector<AdEvent> out;
    for (const auto& r : records) out.push_back(r.event);
    return out;
}

// GoogleTest builds a new fixture for each test, so failure flags and handles set in one test do
// not reach the next.
class ManualVideoTest : public ::testing::Test {
protected:
    // Creates and loads a video, dropping the Loaded event.
    int loadedVideo() {
        const int h = video.create("rewarded-unit");
        video.load(h);
        auto events = video.drain();
        // EXPECT, not ASSERT, since a fatal check needs a function that returns void. The drain
        // above empties the whole queue, so call this helper before the events a test wants to
        // keep.
        EXPECT_EQ(kinds(events), std::vector<AdEvent>{AdEvent::Loaded});
        return h;
    }

    RewardedVideoService video{Countdown::Manual};
};

TEST_F(ManualVideoTest, WatchedVideoOpensEarnsAndCloses) {
    const int h = loadedVideo();
    EXPECT_EQ(video.adUnitId(h), "rewarded-unit");
    video.show(h);
    EXPECT_TRUE(video.showing());
    EXPECT_EQ(video.showingHandle(), h);
    // The countdown is 3 s unless a test sets another.
    EXPECT_DOUBLE_EQ(video.secondsLeft(), 3.0);
    EXPECT_EQ(kinds(video.drain()), std::vector<AdEvent>{AdEvent::Opening});

    // 2.5 s leaves 0.5 s and queues nothing. Both steps are exact in binary, so the second one
    // lands on zero and ends the show within that tick.
    video.tick(2.5);
    EXPECT_TRUE(video.drain().empty());
    EXPECT_NEAR(video.secondsLeft(), 0.5, 1e-9);
    video.tick(0.5);
    EXPECT_FALSE(video.showing());
    const auto events = video.drain();
    EXPECT_EQ(kinds(events), (std::vector<AdEvent>{AdEvent::EarnedReward, AdEvent::Closed}));
    for (const auto& e : events) EXPECT_EQ(e.handle, h);
}

TEST_F(ManualVideoTest, ClosedEarlyOrNotWatchedPaysNothing) {
    const int first = loadedVideo();
    video.show(first);
    video.tick(1.0);
    video.closeNow(first);
    EXPECT_FALSE(video.showing());
    // The early close must have stopped the countdown: five more seconds bring neither a reward
    // nor a second Closed.
    video.tick(5.0);
    EXPECT_EQ(kinds(video.drain()), (std::vector<AdEvent>{AdEvent::Opening, AdEvent::Closed}));

    // This time the countdown runs to its end, and still only Closed follows.
    video.setWatchToReward(false);
    const int second = loadedVideo();
    video.show(second);
    video.tick(3.0);
    EXPECT_EQ(kinds(video.drain()), (std::vector<AdEvent>{AdEvent::Opening, AdEvent::Closed}));
}

TEST_F(ManualVideoTest, CloseNowForAnotherVideoDoesNothing) {
    const int h = loadedVideo();
    video.show(h);
    // closeNow acts only on the handle that is showing; neither a different number nor 0 may end
    // the show.
    video.closeNow(h + 1);
    video.closeNow(0);
    EXPECT_TRUE(video.showing());
}

TEST_F(ManualVideoTest, FailuresAreReportedWithAMessage) {
    struct Case {
        const char* name;
        bool failLoad;
        bool failShow;
        std::vector<AdEvent> expected;
    };
    // A failed load leaves the video unloaded, so the show after it fails too and two failures are
    // queued. In the second case the load works and only the show fails.
    const std::vector<Case> cases = {
        {"load fails, then show cannot", true, false, {AdEvent::FailedToLoad, AdEvent::FailedToShow}},
        {"show fails", false, true, {AdEvent::Loaded, AdEvent::FailedToShow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set on every pass because the service is shared by the cases, and the
        // first one's load failure would otherwise carry over.
        video.setFailLoad(c.failLoad);
        video.setFailShow(c.failShow);
        const int h = video.create("unit");
        video.load(h);
        video.show(h);
        // Longer than the countdown: a refused show must not have started one that later pays or
        // closes.
        video.tick(10.0);
        const auto events = video.drain();
        EXPECT_EQ(kinds(events), c.expected);
        for (const auto& e : events) {
            if (e.event == AdEvent::FailedToLoad || e.event == AdEvent::FailedToShow) {
                EXPECT_FALSE(e.message.empty());
            }
        }
        EXPECT_FALSE(video.showing());
    }
}

TEST_F(ManualVideoTest, ShowIsRefusedForUnknownUnloadedShownOrBusyVideos) {
    // A handle the service does not know is answered with an event, like other refusals.
    video.show(99);  // never created
    const int unloaded = video.create("unit");
    video.show(unloaded);
    auto events = video.drain();
    EXPECT_EQ(kinds(events), (std::vector<AdEvent>{AdEvent::FailedToShow, AdEvent::FailedToShow}));

    // Both are loaded before either is shown, since loadedVideo drains the queue and expects
    // nothing but Loaded in it.
    const int a = loadedVideo();
    const int b = loadedVideo();
    video.show(a);
    video.show(b);  // a card is already up
    video.tick(3.0);
    video.show(a);  // each video shows once
    events = video.drain();
    EXPECT_EQ(kinds(events), (std::vector<AdEvent>{AdEvent::Opening, AdEvent::FailedToShow, AdEvent::EarnedReward,
                                                   AdEvent::Closed, AdEvent::FailedToShow}));
    // The refusal in the middle carries the handle of b, while a's countdown goes on to its
    // reward; the last refusal belongs to a, which has had its one show.
    EXPECT_EQ(events[1].handle, b);
    EXPECT_EQ(events[4].handle, a);
}

TEST_F(ManualVideoTest, EachCreateGivesANewHandle) {
    const int a = video.create("unit");
    const int b = video.create("unit");
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
}

TEST_F(ManualVideoTest, EmptyAdUnitFailsToLoad) {
    const int h = video.create("");
    video.load(h);
    EXPECT_EQ(kinds(video.drain()), std::vector<AdEvent>{AdEvent::FailedToLoad});
}

// Waits (bounded) until `done` holds; the bound only guards against a hang.
template <typename F>
bool waitFor(F done) {
    // Up to 5000 tries with 1 ms sleeps, so at least 5 s before giving up. The condition runs on
    // every try, so side effects such as draining happen each time.
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(ThreadVideo, EventsFromTheServiceThreadWaitInTheQueueUntilDrained) {
    RewardedVideoService video(Countdown::Thread);
    video.setCountdownSeconds(0.3);
    const int h = video.create("unit");
    video.load(h);
    // drain removes what it returns, so the condition stores the events here; otherwise those that
    // ended the wait would be lost.
    std::vector<AdEventRecord> got;
    ASSERT_TRUE(waitFor([&] {
        for (auto& e : video.drain()) got.push_back(e);
        return !got.empty();
    }));
    EXPECT_EQ(kinds(got), std::vector<AdEvent>{AdEvent::Loaded});

    video.show(h);
    // The video counts as showing as soon as show returns, so no wait is needed here.
    EXPECT_TRUE(video.showing());
    EXPECT_GT(video.secondsLeft(), 0.0);
    EXPECT_LE(video.secondsLeft(), 0.3);
    // The service thread ends the show; its events are held until the main thread asks.
    ASSERT_TRUE(waitFor([&] { return !video.showing(); }));
    // Gives a late or doubled event time to reach the queue before the exact list is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto events = video.drain();
    EXPECT_EQ(kinds(events), (std::vector<AdEvent>{AdEvent::Opening, AdEvent::EarnedReward, AdEvent::Closed}));
    EXPECT_TRUE(video.drain().empty()) << "each event is handed over once";
    video.tick(10.0);  // no effect in thread mode
    EXPECT_TRUE(video.drain().empty());
}

TEST(ThreadVideo, CloseNowStopsTheCountdownWithoutReward) {
    RewardedVideoService video(Countdown::Thread);
    // Far longer than the test takes, so only closeNow can end this show. Its effect is checked
    // without waiting: the video is down and Closed is queued when the call returns.
    video.setCountdownSeconds(60.0);
    const int h = video.create("unit");
    video.load(h);
    // Waits for the Loaded event and removes it in the same step.
    ASSERT_TRUE(waitFor([&] { return video.drain().size() == 1; }));
    video.show(h);
    video.closeNow(h);
    EXPECT_FALSE(video.showing());
    EXPECT_EQ(video.secondsLeft(), 0.0);
    EXPECT_EQ(kinds(video.drain()), (std::vector<AdEvent>{AdEvent::Opening, AdEvent::Closed}));
}

TEST(ThreadVideo, DestroyingTheServiceMidShowJoinsItsThread) {
    // Held by pointer so that the test can destroy the service while a show is running.
    auto video = std::make_unique<RewardedVideoService>(Countdown::Thread);
    video->setCountdownSeconds(3600.0);
    const int h = video->create("unit");
    video->load(h);
    ASSERT_TRUE(waitFor([&] { return video->drain().size() == 1; }));
    video->show(h);
    video.reset();  // must not wait out the hour
    SUCCEED();
}

TEST(ThreadVideo, NonsenseCountdownsAreTamed) {
    RewardedVideoService video(Countdown::Thread);
    // A negative countdown must neither hang nor skip steps: the show ends by itself within the
    // wait's bound, with the usual three events in order.
    video.setCountdownSeconds(-1.0);
    const int h = video.create("unit");
    video.load(h);
    ASSERT_TRUE(waitFor([&] { return video.drain().size() == 1; }));
    video.show(h);
    ASSERT_TRUE(waitFor([&] { return !video.showing(); }));
    EXPECT_EQ(kinds(video.drain()), (std::vector<AdEvent>{AdEvent::Opening, AdEvent::EarnedReward, AdEvent::Closed}));
}

}  // namespace
