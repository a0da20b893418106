// The device in a browser: new tabs, the share sheet or the clipboard with the game's notice; a
// share carries the page's own address, the way to the game.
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

void WebDevice::keepProgress() { web::askToKeepStorage(); }

void WebDevice::shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) {
    // A page opened from a file or kept under some other scheme has no address worth passing on.
    std::string address = web::ownAddress();
    if (!isOpenableUrl(address)) address.clear();
    if (web::shareSheet(subject, text, address)) return;
    web::copyToClipboard(clipboardShareText(subject, text, address),
                         [this, notices](bool copied) { notice(copied ? notices.copied : notices.failed); });
}

void WebDevice::sidewaysCardChanged() { web::setSidewaysText(sidewaysCard()); }

}  // namespace engine
