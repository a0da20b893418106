#include "engine/platform/device.h"

#include <cctype>
#include <iostream>

namespace engine {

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
