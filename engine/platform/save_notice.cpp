// The notice over every scene while saves are refused.
#include "engine/platform/save_notice.h"

#include <limits>

#include "engine/render/renderer.h"

namespace engine {
namespace {

SaveNoticeText& noticeText() {
    static SaveNoticeText text;
    return text;
}

// Long enough to stay up until the next frame takes it down.
constexpr double kUntilTakenDown = std::numeric_limits<double>::infinity();
constexpr double kFadeSeconds = 0.25;

}  // namespace

void setSaveNoticeText(SaveNoticeText text) { noticeText() = std::move(text); }

std::string saveNoticeText(const Store& store, SaveRefusal why) {
    if (why == SaveRefusal::None) return {};
    if (noticeText()) {
        std::string text = noticeText()(store, why);
        if (!text.empty()) return text;
    }
    if (why == SaveRefusal::StorageFull) return "Progress could not be saved: the device's storage is full";
    return "Progress could not be saved. It will be tried again.";
}

void SaveRefusalNotice::update(const Store& store, Renderer& renderer) {
    const std::string text = saveNoticeText(store, store.refusal());
    // Ours is up when the renderer still shows what was put up last.
    const bool oursUp = !shown_.empty() && renderer.noticeShowing() && renderer.notice() == shown_;
    if (!text.empty()) {
        // Put up, or changed (another reason, another language); a notice of the platform's keeps
        // its time and ours comes back after it.
        if (!renderer.noticeShowing() || (oursUp && text != shown_)) {
            renderer.setNotice(text, kUntilTakenDown);
            shown_ = text;
        }
        return;
    }
    if (oursUp) renderer.setNotice(shown_, kFadeSeconds);
    shown_.clear();
}

}  // namespace engine
