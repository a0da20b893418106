// The device in a browser: new tabs, the share sheet or the clipboard with the game's notice.
#include "engine/platform/web/web_device.h"

#include "engine/platform/web/page.h"

namespace engine {

void WebDevice::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("refused to open a web address that is not http or https: " + printable(url));
        return;
    }
    web::openInNewTab(url);
}

void WebDevice::shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) {
    if (web::shareSheet(subject, text)) return;
    web::copyToClipboard(subject + "\n" + text, [this, notices](bool copied) { notice(copied ? notices.copied : notices.failed); });
}

}  // namespace engine
