// The texts of the settings and exchange panels in the four languages.
#include "tests/game/level_panels/panels.h"

namespace {

using namespace panelstest;

TEST(PanelTexts, EveryLanguageCaptionsBothPanels) {
    struct Case {
        const char* lang;
        const char* title;
        const char* policy;
        const char* header;
        const char* video;
        const char* exchange;
        const char* shortfall;
    };
    const Case cases[] = {
        {"RU", "НАСТРОЙКИ", "Политика конфиденциальности", "Обменяйте монеты на бустеры", "Смотреть", "Обмен", "Мало монет"},
        {"DE", "EINSTELLUNGEN", "Datenschutzerklärung", "Tausche Münzen gegen Booster", "Ansehen", "Austausch",
         "Zu wenig"},
        {"FR", "PARAMÈTRES", "Politique de confidentialité", "Échangez vos pièces contre des boosters", "Regarder", "Échange",
         "Pas assez"},
        {"EN", "SETTINGS", "Privacy policy", "Trade coins for boosters", "Watch", "Exchange", "Not enough"},
        {"", "SETTINGS", "Privacy policy", "Trade coins for boosters", "Watch", "Exchange", "Not enough"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        qvtest::LevelFixture lv(options({{"MONEY", 100}}, {}, c.lang));
        lv.h.frames(1);
        EXPECT_EQ(leveltest::text(lv.h, "settingtext"), c.title);
        EXPECT_EQ(leveltest::text(lv.h, "policytext"), c.policy);
        EXPECT_EQ(leveltest::text(lv.h, "obmenglavtext"), c.header);
        EXPECT_EQ(leveltest::text(lv.h, "Textads"), c.video);
        EXPECT_EQ(leveltest::text(lv.h, "Text100caption"), c.exchange);
        for (const char* b : {"Text200caption", "Text300caption", "Text400caption", "Text4002caption"})
            EXPECT_EQ(leveltest::text(lv.h, b), c.shortfall) << b;
        // Whatever the language, an exchange caption buys.
        lv.untilPlayable();
        lv.h.press("moneytext");
        lv.h.frames(14);
        lv.h.press("Text100");
        EXPECT_EQ(lv.h.store().getInt("MONEY"), 0);
    }
}

}  // namespace
