// The desktop device: web addresses in the system's browser, sharing through SDL's clipboard.
#include "engine/platform/desktop/desktop_device.h"

#include <SDL.h>

namespace engine {

DesktopDevice::DesktopDevice() = default;

void DesktopDevice::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("refused to open a web address that is not http or https: " + printable(url));
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log("could not open " + printable(url) + ": " + SDL_GetError());
    }
}

void DesktopDevice::shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) {
    const std::string clip = clipboardShareText(subject, text);
    if (SDL_SetClipboardText(clip.c_str()) != 0) {
        log(std::string("could not copy the share text to the clipboard: ") + SDL_GetError());
        notice(notices.failed);
        return;
    }
    notice(notices.copied);
}

}  // namespace engine
