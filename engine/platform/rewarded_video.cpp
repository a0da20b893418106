// Our stand-in for a rewarded-video service: videos created, loaded and shown, events from a thread of its own.
#include "engine/platform/rewarded_video.h"

#include <algorithm>

namespace engine {

// Values outside the enumerators fall through the switch to "?". Runtime::deliverAdEvents puts
// these names in its event log.
const char* adEventName(AdEvent event) {
    switch (event) {
        case AdEvent::Loaded: return "Loaded";
        case AdEvent::FailedToLoad: return "FailedToLoad";
        case AdEvent::Opening: return "Opening";
        case AdEvent::FailedToShow: return "FailedToShow";
        case AdEvent::EarnedReward: return "EarnedReward";
        case AdEvent::Closed: return "Closed";
    }
    return "?";
}

RewardedVideoService::RewardedVideoService(Countdown mode) : mode_(mode) {}

RewardedVideoService::~RewardedVideoService() {
    {
        // Set under the lock, so the worker cannot check stop_, miss the change and then wait with
        // no one left to wake it.
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
    }
    cv_.notify_all();
    // Joined with m_ released, since the worker must take it again to leave its wait. In Manual
    // mode, or before the first load or show, there is no thread to join.
    if (worker_.joinable()) worker_.join();
}

// Needs m_ held, because drain() swaps events_ out from another thread.
void RewardedVideoService::push(AdEvent event, int handle, std::string message) {
    events_.push_back(AdEventRecord{event, handle, std::move(message)});
}

// The thread starts with the first load or show that needs it. It blocks on m_ until the caller
// lets go, then looks at the queued work before it waits, so the request that started it is not
// lost.
void RewardedVideoService::ensureWorker() {
    if (mode_ == Countdown::Thread && !worker_.joinable()) {
        worker_ = std::thread([this] { workerLoop(); });
    }
}

int RewardedVideoService::create(const std::string& adUnitId) {
    std::lock_guard<std::mutex> lk(m_);
    // Starting at 1 keeps 0 free to mean "no card" in showingHandle_.
    const int handle = nextHandle_++;
    videos_[handle].adUnitId = adUnitId;
    return handle;
}

void RewardedVideoService::load(int handle) {
    std::lock_guard<std::mutex> lk(m_);
    auto it = videos_.find(handle);
    if (it == videos_.end()) {
        push(AdEvent::FailedToLoad, handle, "Unknown video");
        return;
    }
    if (it->second.adUnitId.empty()) {
        push(AdEvent::FailedToLoad, handle, "Invalid request: empty ad unit identifier");
        return;
    }
    // A repeated request while loading or loaded adds no event. A failed video passes this test
    // and may be requested again.
    if (it->second.load == LoadState::Loading || it->second.load == LoadState::Loaded) return;
    it->second.load = LoadState::Loading;
    // The failure switch is copied at the request, so a later setFailLoad() does not change a load
    // already queued.
    PendingLoad p{handle, failLoad_};
    if (mode_ == Countdown::Manual) {
        completeLoad(p);
    } else {
        pendingLoads_.push_back(p);
        ensureWorker();
        cv_.notify_all();
    }
}

void RewardedVideoService::completeLoad(const PendingLoad& p) {
    auto it = videos_.find(p.handle);
    if (it == videos_.end()) return;
    if (p.fail) {
        it->second.load = LoadState::Failed;
        push(AdEvent::FailedToLoad, p.handle, "No fill: the stand-in service was told to fail loading");
    } else {
        it->second.load = LoadState::Loaded;
        push(AdEvent::Loaded, p.handle);
    }
}

void RewardedVideoService::show(int handle) {
    std::lock_guard<std::mutex> lk(m_);
    auto it = videos_.find(handle);
    if (it == videos_.end()) {
        push(AdEvent::FailedToShow, handle, "Unknown video");
        return;
    }
    Video& v = it->second;
    // Tested before anything about the video changes: a show that was told to fail leaves shown
    // false, and the same video can be shown later.
    if (failShow_) {
        push(AdEvent::FailedToShow, handle, "Internal error: the stand-in service was told to fail showing");
        return;
    }
    if (v.load != LoadState::Loaded) {
        push(AdEvent::FailedToShow, handle, "Ad not ready");
        return;
    }
    if (v.shown) {
        push(AdEvent::FailedToShow, handle, "Ad already shown");
        return;
    }
    if (showingHandle_ != 0) {
        push(AdEvent::FailedToShow, handle, "Another ad is showing");
        return;
    }
    v.shown = true;
    showingHandle_ = handle;
    // Reward and length are fixed here for the card now opening; the setters only affect later
    // shows.
    showRewards_ = watchToReward_;
    showSeconds_ = countdownSeconds_;
    push(AdEvent::Opening, handle);
    if (mode_ == Countdown::Manual) {
        remaining_ = countdownSeconds_;
        // With a countdown of 0 no tick is needed: this one call queues Opening, then EarnedReward
        // if set, then Closed.
        if (remaining_ <= 0.0) finishShow();
    } else {
        // The setter's cap of 3600 s keeps this conversion to clock ticks in range.
        deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(countdownSeconds_));
        ensureWorker();
        cv_.notify_all();
    }
}

// Clears the showing state, then queues the reward before Closed, so a listener knows about the
// reward by the time the card goes.
void RewardedVideoService::finishShow() {
    const int handle = showingHandle_;
    showingHandle_ = 0;
    remaining_ = 0.0;
    if (showRewards_) push(AdEvent::EarnedReward, handle);
    push(AdEvent::Closed, handle);
}

void RewardedVideoService::closeNow(int handle) {
    std::lock_guard<std::mutex> lk(m_);
    // Without the test for 0, closeNow(0) with no card up would match the idle showingHandle_ and
    // queue a stray Closed.
    if (handle == 0 || handle != showingHandle_) return;
    showingHandle_ = 0;
    remaining_ = 0.0;
    push(AdEvent::Closed, handle);
    // Wakes the worker from its wait for the old deadline; it finds no card and waits without one.
    cv_.notify_all();
}

void RewardedVideoService::tick(double seconds) {
    // mode_ is const, so it can be read before taking the lock.
    if (mode_ != Countdown::Manual) return;
    std::lock_guard<std::mutex> lk(m_);
    if (showingHandle_ == 0) return;
    remaining_ -= seconds;
    if (remaining_ <= 1e-9) finishShow();  // 180 frames of 1/60 s end a 3 s countdown
}

// Holds m_ except inside the waits. Each pass looks at all the state afresh, so a spurious or
// early wake does no harm: queued loads are completed first, then a card past its deadline is
// finished.
void RewardedVideoService::workerLoop() {
    std::unique_lock<std::mutex> lk(m_);
    while (!stop_) {
        while (!pendingLoads_.empty()) {
            PendingLoad p = pendingLoads_.front();
            pendingLoads_.pop_front();
            completeLoad(p);
        }
        if (showingHandle_ != 0) {
            if (Clock::now() >= deadline_) {
                finishShow();
                // Goes round again rather than waiting, so stop_ and new loads are looked at
                // first.
                continue;
            }
            cv_.wait_until(lk, deadline_);
        } else {
            cv_.wait(lk);
        }
    }
}

std::vector<AdEventRecord> RewardedVideoService::drain() {
    std::vector<AdEventRecord> out;
    std::lock_guard<std::mutex> lk(m_);
    // The swap empties the queue in one short step; the caller then goes through the records
    // without holding m_.
    out.swap(events_);
    return out;
}

bool RewardedVideoService::showing() const {
    std::lock_guard<std::mutex> lk(m_);
    return showingHandle_ != 0;
}

int RewardedVideoService::showingHandle() const {
    std::lock_guard<std::mutex> lk(m_);
    return showingHandle_;
}

double RewardedVideoService::secondsLeft() const {
    std::lock_guard<std::mutex> lk(m_);
    if (showingHandle_ == 0) return 0.0;
    if (mode_ == Countdown::Manual) return std::max(0.0, remaining_);
    // The deadline can pass a moment before the worker closes the card; the clamp gives 0 then,
    // not a negative time.
    return std::max(0.0, std::chrono::duration<double>(deadline_ - Clock::now()).count());
}

double RewardedVideoService::showSeconds() const {
    std::lock_guard<std::mutex> lk(m_);
    return showingHandle_ == 0 ? 0.0 : showSeconds_;
}

std::string RewardedVideoService::adUnitId(int handle) const {
    std::lock_guard<std::mutex> lk(m_);
    auto it = videos_.find(handle);
    return it == videos_.end() ? std::string() : it->second.adUnitId;
}

void RewardedVideoService::setFailLoad(bool fail) {
    std::lock_guard<std::mutex> lk(m_);
    failLoad_ = fail;
}

void RewardedVideoService::setFailShow(bool fail) {
    std::lock_guard<std::mutex> lk(m_);
    failShow_ = fail;
}

void RewardedVideoService::setWatchToReward(bool watch) {
    std::lock_guard<std::mutex> lk(m_);
    watchToReward_ = watch;
}

// A card already up keeps its time, since show() has copied the value. For example, 5000 is stored
// as 3600 and -1 as 0.
void RewardedVideoService::setCountdownSeconds(double seconds) {
    std::lock_guard<std::mutex> lk(m_);
    // Keep the countdown finite and non-negative (NaN included) so the deadline stays sane.
    countdownSeconds_ = seconds >= 0.0 ? std::min(seconds, 3600.0) : 0.0;
}

}  // namespace engine
