// What a window's device shares over SDL: the system's language, a clock the driver can move, the quit.
#include "engine/platform/sdl_device.h"

#include <SDL.h>

namespace engine {

std::string SdlDevice::systemLanguage() {
    if (auto lang = overriddenLanguage()) return *lang;
    std::string result;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language != nullptr) result = locales[0].language;
        SDL_free(locales);
    }
    return result;
}

LocalDateTime SdlDevice::now() { return realLocalNow().addSeconds(clockOffsetSeconds_); }

void SdlDevice::quit() { quitRequested_ = true; }

void SdlDevice::setClock(const LocalDateTime& t) {
    clockOffsetSeconds_ = t.secondsSinceEpoch() - realLocalNow().secondsSinceEpoch();
}

void SdlDevice::advanceClock(long long seconds) {
    long long sum = 0;
    if (!__builtin_add_overflow(clockOffsetSeconds_, seconds, &sum)) clockOffsetSeconds_ = sum;
}

}  // namespace engine
