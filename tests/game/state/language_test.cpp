#include "game/state/language.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/headless/headless_device.h"

namespace {

using game::groupedNumber;
using game::isRussianPluralFew;
using game::langCodeForSystemLanguage;
using game::pick2;
using game::pick4;

TEST(LanguageChoice, SystemLanguageMapsToTheInterfaceCode) {
    struct Case {
        const char* system;
        const char* code;
    };
    // A two-letter code counts only as a whole word: "ru_RU" gives RU, but "rug" gives EN. Spaces
    // around the name are ignored, Ukrainian and Belarusian map to RU, and an unknown or empty
    // name gives EN.
    const std::vector<Case> cases = {
        {"Russian", "RU"},     {"russian", "RU"},     {"ru", "RU"},         {"RU", "RU"},
        {"ru_RU.UTF-8", "RU"}, {"ru-RU", "RU"},       {"Belarusian", "RU"}, {"be", "RU"},
        {"be-BY", "RU"},       {"be_BY@latin", "RU"}, {"Ukrainian", "RU"},  {"uk", "RU"},
        {"uk_UA", "RU"},       {"Русский", "RU"},     {"German", "DE"},     {"de", "DE"},
        {"de_AT", "DE"},       {"de-CH", "DE"},       {"DE_de", "DE"},      {"Deutsch", "DE"},
        {"French", "FR"},      {"fr", "FR"},          {"fr-CA", "FR"},      {"fr_BE.UTF-8", "FR"},
        {"Spanish", "EN"},     {"es", "EN"},          {"es_ES.UTF-8", "EN"}, {"English", "EN"},
        {"en_US", "EN"},       {"", "EN"},            {"C", "EN"},          {"POSIX", "EN"},
        {"Unknown", "EN"},     {"  ru_RU ", "RU"},    {"rug", "EN"},        {"u", "EN"},
        {"Russian_Russia.1251", "RU"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(langCodeForSystemLanguage(c.system), c.code) << '"' << c.system << '"';
    }
}

TEST(LanguageChoice, DeviceOverrideCodesMapBackToThemselves) {
    engine::HeadlessDevice device(engine::LocalDateTime{2024, 1, 1, 0, 0, 0});
    // With French underneath, an override that had no effect would give FR and fail for the other
    // three codes.
    device.setSystemLanguage("fr_FR");
    for (const char* code : {"RU", "DE", "FR", "EN"}) {
        device.setLanguageOverride(code);
        EXPECT_EQ(langCodeForSystemLanguage(device.systemLanguage()), code);
    }
}

TEST(TextChoice, FourWayRuleComparesExactly) {
    const std::string ru = "ru-text", de = "de-text", fr = "fr-text", en = "en-text";
    struct Case {
        const char* lang;
        const std::string* expected;
    };
    const std::vector<Case> cases = {
        {"RU", &ru}, {"DE", &de}, {"FR", &fr}, {"EN", &en},  {"", &en},
        {"ru", &en}, {"RU ", &en}, {" RU", &en}, {"De", &en}, {"fr", &en}, {"ES", &en},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("lang \"") + c.lang + "\"");
        // Bound by reference to compare addresses: the caller gets its own string back, not a
        // copy.
        const std::string& picked = pick4(c.lang, ru, de, fr, en);
        EXPECT_EQ(&picked, c.expected) << "returns the argument itself";
        // With literals the result is copied within the same expression, while any temporaries
        // made for the arguments still exist.
        EXPECT_EQ(std::string(pick4(c.lang, "ru-text", "de-text", "fr-text", "en-text")), *c.expected);
    }
}

TEST(TextChoice, TwoWayRulePicksRussianOnlyForRU) {
    const std::string ru = "СЧЁТ: ", en = "SCORE: ";
    struct Case {
        const char* lang;
        const std::string* expected;
    };
    const std::vector<Case> cases = {
        {"RU", &ru}, {"DE", &en}, {"FR", &en}, {"EN", &en}, {"", &en}, {"ru", &en}, {"RU ", &en},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("lang \"") + c.lang + "\"");
        // German and French get the second text, as does "RU " with its trailing space.
        EXPECT_EQ(&pick2(c.lang, ru, en), c.expected);
        EXPECT_EQ(std::string(pick2(c.lang, "СЧЁТ: ", "SCORE: ")), *c.expected);
    }
}

TEST(RussianPlural, LooksAtTheFourthCharacterOnly) {
    struct Case {
        const char* digits;
        bool few;
    };
    // In "12355" the fourth character is 5, so the answer is false; in "11124" it is 2, so it is
    // true. Strings shorter than four give false, and the characters before the fourth need not be
    // digits, as "abc3" shows.
    const std::vector<Case> cases = {
        {"1112", true},  {"1113", true},  {"1114", true},  {"1111", false}, {"1150", false},
        {"1115", false}, {"2000", false}, {"1002", true},  {"11124", true}, {"12355", false},
        {"112", false},  {"", false},     {"4", false},    {"abc3", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRussianPluralFew(c.digits), c.few) << '"' << c.digits << '"';
    }
}

// Counts in each language's own form: the grouping mark every three digits from the right, none
// under a thousand, the sign kept in front of the digits.
TEST(GroupedNumber, ThousandsAsEachLanguageWritesThem) {
    struct Case {
        long long n;
        const char* ru;  // French is the same
        const char* de;
        const char* en;
    };
    const Case cases[] = {
        {0, "0", "0", "0"},
        {999, "999", "999", "999"},
        {1000, "1\u202F000", "1.000", "1,000"},
        {1270, "1\u202F270", "1.270", "1,270"},
        {65535, "65\u202F535", "65.535", "65,535"},
        {1234567, "1\u202F234\u202F567", "1.234.567", "1,234,567"},
        {-1540, "-1\u202F540", "-1.540", "-1,540"},
        {-9223372036854775807LL - 1, "-9\u202F223\u202F372\u202F036\u202F854\u202F775\u202F808",
         "-9.223.372.036.854.775.808", "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(groupedNumber("RU", c.n), c.ru);
        EXPECT_EQ(groupedNumber("FR", c.n), c.ru);
        EXPECT_EQ(groupedNumber("DE", c.n), c.de);
        EXPECT_EQ(groupedNumber("EN", c.n), c.en);
        EXPECT_EQ(groupedNumber("", c.n), c.en);  // any other code reads as English
    }
}

}  // namespace
