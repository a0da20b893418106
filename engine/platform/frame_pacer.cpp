// The pace of the window's frames: when the next one is due, rests over still frames, the frames to catch up.
#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace engine {

FramePacer::FramePacer(const Options& o, double now)
    : period_(o.period > 0 ? o.period : 1.0 / 60), maxRest_(std::max(1, o.restFrames)),
      restAfter_(std::max(0.0, o.restAfterSeconds)), catchUp_(std::max(0, o.catchUpFrames)), last_(now), nextFrame_(now), stillSince_(now) {}

void FramePacer::setPeriod(double seconds) {
    if (seconds > 0) period_ = seconds;
}

void FramePacer::setDrawEvery(int frames) { drawEvery_ = std::max(1, frames); }

float FramePacer::beginFrame(double now) {
    const float dt = first_ ? float(period_) : float(now - last_);
    last_ = now;
    first_ = false;
    return dt;
}

FramePacer::Wait FramePacer::endFrame(double frameStart, bool active) {
    // The next frame is due a period after this one was (with vsync a present has already waited).
    nextFrame_ = std::max(nextFrame_ + period_, frameStart);
    if (nextFrame_ > frameStart + 2 * period_) nextFrame_ = frameStart + period_;
    if (active) stillSince_ = frameStart;
    // A rest grows with the stillness before it: up to a quarter of it.
    const double stillFor = frameStart - stillSince_;
    const int share = int(std::min<double>(maxRest_, std::floor(stillFor / (4 * period_))));
    restFrames_ = stillFor >= restAfter_ ? std::max(1, std::min(share, restFrames_ * 2)) : 1;
    restFrames_ = std::max(restFrames_, drawEvery_);
    Wait w;
    w.rest = restFrames_ > 1;
    w.frames = restFrames_;
    w.until = nextFrame_ + double(restFrames_ - 1) * period_;
    waiting_ = true;
    wait_ = w;
    return w;
}

long long FramePacer::dueAfterRest(double now, bool woken) const {
    // (A millionth of a period's grace: a wake at a frame's due time counts that frame.)
    const long long due = now < nextFrame_ - 1e-6 * period_
                              ? 0
                              : std::min<long long>(restFrames_, 1 + (long long)std::floor((now - nextFrame_) / period_ + 1e-6));
    return woken ? due : due - 1;
}

void FramePacer::ranDueFrame() {
    last_ = nextFrame_;
    nextFrame_ += period_;
}

void FramePacer::skipDueFrames(long long n) {
    if (n <= 0) return;
    nextFrame_ += double(n) * period_;
    last_ = nextFrame_ - period_;
}

void FramePacer::wokenAt(double now) {
    restFrames_ = 1;
    stillSince_ = now;
}

FramePacer::Turn FramePacer::onDisplayFrame(double now, bool input) {
    Turn t;
    const double slack = period_ * 0.5;
    if (!waiting_) {
        t.frame = true;
        return t;
    }
    if (wait_.rest && (input || now + slack >= wait_.until)) {
        // The rest ends: the frames that fell due first.
        // Slept out, the callback stands for the rest's end even when it comes a little early.
        t.dueFrames = std::max(0LL, dueAfterRest(input ? now : std::max(now, wait_.until), input));
        if (input) wokenAt(now);
        const double next = nextFrame_ + double(t.dueFrames) * period_;
        wait_ = Wait{next, false, 1};
        t.frame = now + slack >= next;
        return t;
    }
    t.frame = !wait_.rest && now + slack >= wait_.until;
    if (t.frame && catchUp_ > 0) {
        const long long late = (long long)std::floor((now + slack - wait_.until) / period_);
        t.dueFrames = std::min<long long>(catchUp_, late);
        // The time beyond the catch-up is not played: the frames run now are the latest ones due.
        if (late > t.dueFrames) nextFrame_ += double(late - t.dueFrames) * period_;
    }
    return t;
}

}  // namespace engine
