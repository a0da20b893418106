#include "game/state/language.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/headless/headless_device.h"

namespace {

using game::isRussianPluralFew;
using game::langCodeForSystemLanguage;
using game::pick2;
using game::pick4;

TEST(LanguageChoice, SystemLanguageMapsToTheInterfaceCode) {
    struct Case {
        const char* system;
        const char* code;
    };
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
        const std::string& picked = pick4(c.lang, ru, de, fr, en);
        EXPECT_EQ(&picked, c.expected) << "returns the argument itself";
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
        EXPECT_EQ(&pick2(c.lang, ru, en), c.expected);
        EXPECT_EQ(std::string(pick2(c.lang, "СЧЁТ: ", "SCORE: ")), *c.expected);
    }
}

TEST(RussianPlural, LooksAtTheFourthCharacterOnly) {
    struct Case {
        const char* digits;
        bool few;
    };
    const std::vector<Case> cases = {
        {"1112", true},  {"1113", true},  {"1114", true},  {"1111", false}, {"1150", false},
        {"1115", false}, {"2000", false}, {"1002", true},  {"11124", true}, {"12355", false},
        {"112", false},  {"", false},     {"4", false},    {"abc3", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRussianPluralFew(c.digits), c.few) << '"' << c.digits << '"';
    }
}

}  // namespace
