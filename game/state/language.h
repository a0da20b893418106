#pragma once

#include <string>

namespace game {

// The interface language code ("RU", "DE", "FR" or "EN") for the device's system
// language, given as a name ("Russian", "german") or a code ("ru", "uk_UA",
// "ru_RU.UTF-8", "be-BY", "de_AT", "fr-CA"), in any letter case. Russian, Belarusian
// and Ukrainian give "RU"; anything unknown, or nothing, gives "EN".
std::string langCodeForSystemLanguage(const std::string& systemLanguage);

// The four-way rule: `lang` is compared exactly (case and blanks count) with "RU",
// then "DE", then "FR"; any other value picks the English text.
const std::string& pick4(const std::string& lang, const std::string& ru, const std::string& de,
                         const std::string& fr, const std::string& en);
// The same for texts written in place; the result points at one of the arguments.
const char* pick4(const std::string& lang, const char* ru, const char* de, const char* fr, const char* en);

// The two-way rule: exactly "RU" picks Russian, every other value English.
const std::string& pick2(const std::string& lang, const std::string& ru, const std::string& en);
const char* pick2(const std::string& lang, const char* ru, const char* en);

// A count as the language writes it, in groups of three digits from the right: Russian and French
// part them with a narrow no-break space (U+202F), German with a dot, English with a comma
// ("1 270", "1.270", "1,270"). The four-way rule picks the form.
std::string groupedNumber(const std::string& lang, long long n);

// Whether a count takes the Russian "few" ending: its fourth character is '2', '3'
// or '4'. Shorter texts give false.
bool isRussianPluralFew(const std::string& digits);

}  // namespace game
