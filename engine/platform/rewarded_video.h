#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

enum class AdEvent { Loaded, FailedToLoad, Opening, FailedToShow, EarnedReward, Closed };

const char* adEventName(AdEvent event);

struct AdEventRecord {
    AdEvent event = AdEvent::Loaded;
    int handle = 0;
    std::string message;  // set for FailedToLoad and FailedToShow
};

// Our stand-in for a mobile rewarded-video service. Videos are created for an ad unit,
// loaded, and shown once each. Showing opens a full-screen card with a countdown; when
// it runs out the viewer has earned the reward (unless told not to) and the card closes.
//
// Like a real service it reports from a thread of its own: events go into a locked
// queue and reach the game only through drain(), which the main loop calls once a
// frame. In Manual mode there is no thread: loads complete at once and the countdown
// advances by tick(), for deterministic headless runs and tests.
class RewardedVideoService {
public:
    enum class Countdown { Thread, Manual };

    explicit RewardedVideoService(Countdown mode = Countdown::Thread);
    ~RewardedVideoService();
    RewardedVideoService(const RewardedVideoService&) = delete;
    RewardedVideoService& operator=(const RewardedVideoService&) = delete;

    // A new video for the unit; handles start at 1 and are never reused.
    int create(const std::string& adUnitId);
    // Requests the video's content: Loaded, or FailedToLoad with a message.
    void load(int handle);
    // Opening, then after the countdown EarnedReward (if watched to reward) and Closed;
    // or FailedToShow with a message (unknown, not loaded, already shown, busy, told to fail).
    void show(int handle);
    // The viewer closes the card early: Closed without a reward.
    void closeNow(int handle);

    void setFailLoad(bool fail);
    void setFailShow(bool fail);
    void setWatchToReward(bool watch);
    void setCountdownSeconds(double seconds);  // default 3 s; taken when a show starts

    // Events since the last call, oldest first. Main thread, once a frame.
    std::vector<AdEventRecord> drain();

    bool showing() const;
    int showingHandle() const;  // 0 when no card is up
    double secondsLeft() const;
    double showSeconds() const;  // the whole countdown of the card up (0 when none)
    std::string adUnitId(int handle) const;

    // Manual mode: moves the countdown on by `seconds` of engine time. Ignored otherwise.
    void tick(double seconds);
    Countdown mode() const { return mode_; }

private:
    enum class LoadState { NotRequested, Loading, Loaded, Failed };
    struct Video {
        std::string adUnitId;
        LoadState load = LoadState::NotRequested;
        bool shown = false;
    };
    struct PendingLoad {
        int handle;
        bool fail;
    };
    using Clock = std::chrono::steady_clock;

    void push(AdEvent event, int handle, std::string message = {});
    void completeLoad(const PendingLoad& p);  // m_ held
    void finishShow();                        // m_ held
    void ensureWorker();                      // m_ held
    void workerLoop();

    const Countdown mode_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::thread worker_;
    bool stop_ = false;

    std::map<int, Video> videos_;
    int nextHandle_ = 1;
    std::deque<PendingLoad> pendingLoads_;
    std::vector<AdEventRecord> events_;

    bool failLoad_ = false;
    bool failShow_ = false;
    bool watchToReward_ = true;
    double countdownSeconds_ = 3.0;

    int showingHandle_ = 0;
    bool showRewards_ = true;
    double showSeconds_ = 0.0;
    double remaining_ = 0.0;    // Manual mode
    Clock::time_point deadline_;  // Thread mode
};

}  // namespace engine
