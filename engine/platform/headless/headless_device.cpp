// The device with no screen: what the game asked for recorded, a clock moved on by engine time.
#include "engine/platform/headless/headless_device.h"

#include <cmath>

namespace engine {

HeadlessDevice::HeadlessDevice(RewardedVideoService::Countdown video) : HeadlessDevice(realLocalNow(), video) {}

HeadlessDevice::HeadlessDevice(const LocalDateTime& clockBase, RewardedVideoService::Countdown video)
    : base_(clockBase), video_(video) {}

std::string HeadlessDevice::systemLanguage() {
    if (auto lang = overriddenLanguage()) return *lang;
    return systemLanguage_;
}

LocalDateTime HeadlessDevice::now() {
    // The small allowance keeps 60 frames of 1/60 s at exactly one second.
    return base_.addSeconds(static_cast<long long>(std::floor(elapsed_ + 1e-9)));
}

void HeadlessDevice::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        refusedUrls_.push_back(url);
        log("refused to open a web address that is not http or https: " + printable(url));
        return;
    }
    openedUrls_.push_back(url);
}

void HeadlessDevice::quit() { ++quitRequests_; }

void HeadlessDevice::shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) {
    shares_.push_back(ShareRequest{subject, text, notices});
}

void HeadlessDevice::setClock(const LocalDateTime& t) {
    base_ = LocalDateTime::fromSecondsSinceEpoch(t.secondsSinceEpoch());  // normalized
    elapsed_ = 0.0;
}

void HeadlessDevice::advanceClock(long long seconds) { base_ = base_.addSeconds(seconds); }

void HeadlessDevice::tick(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    elapsed_ += seconds;
    // Fold whole seconds into the base so long runs keep full precision.
    const double whole = std::floor(elapsed_ + 1e-9);
    if (whole >= 1.0) {
        base_ = base_.addSeconds(static_cast<long long>(whole));
        elapsed_ -= whole;
    }
    video_.tick(seconds);
}

}  // namespace engine
