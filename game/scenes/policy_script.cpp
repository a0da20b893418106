#include "game/scenes/policy_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/base/store.h"
#include "game/state/label_text.h"
#include "game/state/language.h"
#include "game/state/policy_page.h"

namespace game {

QV_BEHAVIOUR(PolicyScript);

void PolicyScript::describe(engine::Fields& f) {
    f.object("Textpolicy", Textpolicy);
    f.object("readtext", readtext);
    f.object("prinattext", prinattext);
    f.method("ReadPolicy", [this] { ReadPolicy(); });
    f.method("Accert", [this] { Accert(); });
}

void PolicyScript::start() {
    const std::string lang = store().getString("LANG");
    Textpolicy = find("Textpolicy");
    readtext = find("readtext");
    prinattext = find("prinattext");
    setLabelText(Textpolicy, pick4(lang, "Чтобы начать игру, пожалуйста, ознакомьтесь с политикой конфиденциальности.",
                                   "Um das Spiel zu starten, lies bitte die Datenschutzerklärung.",
                                   "Pour démarrer le jeu, veuillez lire la politique de confidentialité.",
                                   "To start the game, please read the privacy policy."));
    setLabelText(readtext, pick4(lang, "ЧИТАТЬ", "LESEN", "LIRE", "READ"));
    setLabelText(prinattext, pick4(lang, "ПРИНЯТЬ", "AKZEPTIEREN", "ACCEPTER", "ACCEPT"));
}

// Reading stores nothing, so it does not count as consent and the player stays in this scene.
void PolicyScript::ReadPolicy() { openPolicyPage(device()); }

void PolicyScript::Accert() {
    // StartGameScript only asks whether "POLICY" exists, so writing the key is what skips this
    // scene on later runs, not the value "OFF".
    store().setString("POLICY", "OFF");
    loadScene("Houmegame");
}

}  // namespace game
