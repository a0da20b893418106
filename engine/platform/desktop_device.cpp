// The desktop device: locale, browser and clipboard through SDL, a clock the driver can move.
#include "engine/platform/desktop_device.h"

#include <SDL.h>

namespace engine {

// Carries out the game's requests through SDL and keeps the clock as an offset in seconds from the
// machine's local time. now() adds that offset on each call, so a clock that was set keeps
// running. Browser and clipboard failures are logged rather than returned, and quit() only raises
// the flag that quitRequested() reports.
DesktopDevice::DesktopDevice() = default;

std::string DesktopDevice::systemLanguage() {
    if (auto lang = overriddenLanguage()) return *lang;
    std::string result;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language != nullptr) result = locales[0].language;
        // The list and its strings are one SDL allocation, so the language must be copied out
        // before this.
        SDL_free(locales);
    }
    return result;
}

LocalDateTime DesktopDevice::now() { return realLocalNow().addSeconds(clockOffsetSeconds_); }

void DesktopDevice::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("refused to open a web address that is not http or https: " + printable(url));
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log("could not open " + printable(url) + ": " + SDL_GetError());
    }
}

void DesktopDevice::quit() { quitRequested_ = true; }

void DesktopDevice::shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) {
    const std::string clip = clipboardShareText(subject, text);
    if (SDL_SetClipboardText(clip.c_str()) != 0) {
        log(std::string("could not copy the share text to the clipboard: ") + SDL_GetError());
        notice(notices.failed);
        return;
    }
    notice(notices.copied);
}

void DesktopDevice::setClock(const LocalDateTime& t) {
    // Replaces any earlier shift: 15:00:00 set at a real 12:00:00 stores 10800.
    clockOffsetSeconds_ = t.secondsSinceEpoch() - realLocalNow().secondsSinceEpoch();
}

void DesktopDevice::advanceClock(long long seconds) {
    long long sum = 0;
    // A sum that would overflow leaves the offset as it was.
    if (!__builtin_add_overflow(clockOffsetSeconds_, seconds, &sum)) clockOffsetSeconds_ = sum;
}

}  // namespace engine
