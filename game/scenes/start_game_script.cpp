#include "game/scenes/start_game_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/platform/device.h"
#include "engine/base/store.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(StartGameScript);

void StartGameScript::describe(engine::Fields& f) {
    f.object("gamenametext", gamenametext);
    f.field("timer", timer);
}

void StartGameScript::start() {
    // The advertising service would be started here with a callback that does nothing; our
    // rewarded-video service comes up on its first use, so nothing waits for it.
    gamenametext = find("gamenametext");
    setLabelText(gamenametext, "QUELLIVOX");
    store().setString("LANG", langCodeForSystemLanguage(device().systemLanguage()));
    device().setAwayCard(awayCard(store().getString("LANG")));
    device().setSidewaysCard(sidewaysCard(store().getString("LANG")));
}

std::string StartGameScript::sidewaysCard(const std::string& lang) {
    return pick4(lang, "Поверните телефон вертикально", "Drehe dein Handy hochkant", "Tournez votre téléphone à la verticale",
                 "Turn your phone upright");
}

engine::QuitCard StartGameScript::awayCard(const std::string& lang) {
    return {pick4(lang, "Игра открыта в другой вкладке", "Das Spiel ist in einem anderen Tab offen",
                  "Le jeu est ouvert dans un autre onglet", "The game is open in another tab"),
            pick4(lang, "Коснитесь, чтобы играть здесь", "Tippe, um hier zu spielen", "Touchez pour jouer ici",
                  "Tap to play here")};
}

void StartGameScript::update() {
    timer += deltaTime();
    if (timer > 3) {
        loadScene(store().has("POLICY") ? "Houmegame" : "Policy");
        timer = 0;
    }
}

}  // namespace game
