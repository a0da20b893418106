// What every device shares: openable web addresses, pages by name, ad listeners, notices, the language override.
#include "engine/platform/device.h"

#include <cctype>
#include <iostream>
#include <vector>

namespace engine {

std::string clipboardShareText(const std::string& subject, const std::string& text, const std::string& address) {
    std::string clip = subject + "\n" + text;
    if (!address.empty()) clip += "\n" + address;
    return clip;
}

bool isOpenableUrl(const std::string& url) {
    auto startsWithNoCase = [&](const std::string& prefix) {
        if (url.size() <= prefix.size()) return false;  // something must follow the scheme
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWithNoCase("http://") && !startsWithNoCase("https://")) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

void Device::openPage(Page page) { openUrl(pageAddress(page)); }

void Device::setPage(Page page, std::string address) { pages_[page == Page::Policy ? 0 : 1] = std::move(address); }

const std::string& Device::pageAddress(Page page) const { return pages_[page == Page::Policy ? 0 : 1]; }

int Device::listenForAds(AdListener listener) {
    const int id = nextListener_++;
    adListeners_[id] = std::move(listener);
    return id;
}

void Device::stopListeningForAds(int id) { adListeners_.erase(id); }

void Device::deliverAdEvents(const AdListener& each) {
    for (const AdEventRecord& ev : rewardedVideo().drain()) {
        if (each) each(ev);
        // A listener may add or remove listeners; each one present at the time is asked once.
        std::vector<int> ids;
        for (auto& [id, fn] : adListeners_) ids.push_back(id);
        for (int id : ids) {
            auto it = adListeners_.find(id);
            if (it == adListeners_.end()) continue;
            AdListener fn = it->second;
            fn(ev);
        }
    }
}

void Device::notice(const std::string& text) {
    lastNotice_ = text;
    ++noticeCount_;
}

void Device::setLanguageOverride(const std::string& code) { languageOverride_ = code; }

std::optional<std::string> Device::overriddenLanguage() const {
    if (languageOverride_.empty()) return std::nullopt;
    std::string lower;
    for (unsigned char c : languageOverride_) lower += static_cast<char>(std::tolower(c));
    return lower;  // "RU" -> "ru", "DE" -> "de": codes the language mapping reads directly
}

std::string Device::printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

void Device::log(const std::string& line) const {
    if (logger_) {
        logger_(line);
    } else {
        std::cerr << "device: " << line << '\n';
    }
}

}  // namespace engine
