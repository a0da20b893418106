// obmen houme = home exchange: the home screen's coin exchange (see docs/glossary.md).
#include "game/home/obmen_houme_script.h"

#include <string>

#include "engine/core/behaviour_registry.h"
#include "engine/base/store.h"
#include "game/home/setting_script.h"
#include "game/state/label_text.h"
#include "game/state/language.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(ObmenHoumeScript);

void ObmenHoumeScript::describe(engine::Fields& f) {
    describeCommon(f);
    f.ref("sets", sets);
    f.object("textmoney", textmoney);
    f.object("levelbtntext", levelbtntext);
    f.field("quantity_help", quantity_help);
    f.method("ObmenOnBtn", [this] { ObmenOnBtn(); });
    f.method("ObmenOffBtn", [this] { ObmenOffBtn(); });
}

// Reads the stocks and coins and fills in what a first run lacks, before start shows them.
void ObmenHoumeScript::awake() {
    engine::Store& s = store();
    for (int i = 0; i < 5; ++i) {
        const std::string key = "quantity" + std::to_string(i);
        if (s.has(key)) {
            quantity_help[size_t(i)] = storedCount(s, key);
        } else {
            // Only a missing key gets the starting stock of 3; a booster used up is stored as 0
            // and stays at 0.
            quantity_help[size_t(i)] = 3;
            s.setInt(key, 3);
            s.flush();
        }
    }
    if (!s.has("LEVEL")) {
        // Written here so that start finds a level to show.
        s.setInt("LEVEL", 1);
        s.flush();
    }
    if (s.has("MONEY")) {
        c = storedCount(s, "MONEY");
    } else {
        c = 0;
        s.setInt("MONEY", 0);
        s.flush();
    }
}

void ObmenHoumeScript::start() {
    const std::string lang = store().getString("LANG");
    sets = findOfType<SettingScript>();
    textmoney = find("textmoney");
    setLabelText(textmoney, std::to_string(c));
    levelbtntext = find("textlevel");
    setLabelText(levelbtntext,
                 pick4(lang, "Уровень: ", "Level: ", "Niveau\u00A0: ", "Level: ") + std::to_string(storedLevel(store())));
    setUpCaptions();
    setLabelText(find("obmenglavtext"), headerText(lang));
    black = find("black2");
    if (black) black->setActive(false);
    TextObmen();
}

void ObmenHoumeScript::ObmenOnBtn() {
    playSound(clicksound);
    // The click still sounds, but the exchange does not open while the settings object has bb set.
    if (sets && sets->bb) return;
    // The texts are refreshed before the opening begins, so the panel comes up with current ones.
    TextObmen();
    aaa = 1;
}

void ObmenHoumeScript::ObmenOffBtn() {
    playSound(clicksound);
    aaa = 5;
}

// A button placed directly under this object is its own row; one nested deeper stands for its
// parent. An empty slot gives null, so callers must check.
engine::Object* ObmenHoumeScript::rowOf(int i) const {
    engine::Object* button = textobmen[size_t(i)];
    return button && button->parent() != object() ? button->parent() : button;
}

// Takes over the new stock and redraws the coins. c must already hold the new amount, and nothing
// is stored here.
void ObmenHoumeScript::stocked(int booster, int stock) {
    quantity_help[size_t(booster)] = stock;
    setLabelText(textmoney, std::to_string(c));
}

}  // namespace game
