#include "game/state/language.h"

#include <array>
#include <cctype>
#include <string_view>

namespace game {
namespace {

// Bytes go through unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string lowerAscii(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) out += static_cast<char>(std::tolower(c));
    return out;
}

// Returns a view into the caller's text, which must outlive it; blanks alone give an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

struct Mapping {
    std::string_view word;  // lower case: ISO 639-1 and 639-2 codes, English and native names
    const char* code;
};

// Tested in this order; the first match wins.
constexpr std::array<Mapping, 25> kMappings{{
    {"ru", "RU"}, {"rus", "RU"}, {"russian", "RU"}, {"русский", "RU"},
    {"be", "RU"}, {"bel", "RU"}, {"belarusian", "RU"}, {"belarussian", "RU"}, {"byelorussian", "RU"},
    {"беларуская", "RU"},
    {"uk", "RU"}, {"ukr", "RU"}, {"ukrainian", "RU"}, {"українська", "RU"},
    {"de", "DE"}, {"deu", "DE"}, {"ger", "DE"}, {"german", "DE"}, {"deutsch", "DE"},
    {"fr", "FR"}, {"fra", "FR"}, {"fre", "FR"}, {"french", "FR"}, {"français", "FR"}, {"francais", "FR"},
}};

}  // namespace

std::string langCodeForSystemLanguage(const std::string& systemLanguage) {
    std::string_view s = trim(systemLanguage);
    // The language part comes first: "ru_RU.UTF-8", "be-BY", "Russian (Russia)", "Russian_Russia.1251".
    const std::size_t end = s.find_first_of("_-.@ (,;");
    // "uk_UA" is cut at index 2 to "uk"; without a separator `end` is npos and the whole text is
    // taken.
    const std::string word = lowerAscii(s.substr(0, end));
    for (const Mapping& m : kMappings) {
        if (word == m.word) return m.code;
    }
    // Native names may come capitalized ("Русский", "Українська", "Français").
    static const std::array<std::pair<std::string_view, const char*>, 4> kCapitalized{{
        {"Русский", "RU"}, {"Беларуская", "RU"}, {"Українська", "RU"}, {"Français", "FR"},
    }};
    // Lower-casing byte by byte does not turn a UTF-8 "Р" into "р", so these names are compared as
    // they came.
    for (const auto& [name, code] : kCapitalized) {
        if (s.substr(0, end) == name) return code;
    }
    return "EN";
}

// Returns a reference to one of the arguments, so a temporary passed in must not be used after the
// full expression.
const std::string& pick4(const std::string& lang, const std::string& ru, const std::string& de,
                         const std::string& fr, const std::string& en) {
    if (lang == "RU") return ru;
    if (lang == "DE") return de;
    if (lang == "FR") return fr;
    return en;
}

const char* pick4(const std::string& lang, const char* ru, const char* de, const char* fr, const char* en) {
    if (lang == "RU") return ru;
    if (lang == "DE") return de;
    if (lang == "FR") return fr;
    return en;
}

const std::string& pick2(const std::string& lang, const std::string& ru, const std::string& en) {
    return lang == "RU" ? ru : en;
}

const char* pick2(const std::string& lang, const char* ru, const char* en) { return lang == "RU" ? ru : en; }

std::string groupedNumber(const std::string& lang, long long n) {
    const char* mark = pick4(lang, "\u202F", ".", "\u202F", ",");
    // The digits of |n| without overflow at the lowest long long.
    const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    const std::string digits = std::to_string(magnitude);
    std::string out = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += mark;
        out += digits[i];
    }
    return out;
}

bool isRussianPluralFew(const std::string& digits) {
    if (digits.size() < 4) return false;
    const char c = digits[3];
    return c == '2' || c == '3' || c == '4';
}

}  // namespace game
