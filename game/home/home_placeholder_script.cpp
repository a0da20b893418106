/*
 * Fills the level label from the store and, on a button press, plays the click and then loads the
 * scene "Loading"; a scene without the label is left as it is.
 */
#include "game/home/home_placeholder_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/label.h"
#include "engine/platform/store.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(HomePlaceholderScript);

void HomePlaceholderScript::describe(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.method("ButtonLevel", [this] { ButtonLevel(); });
}

void HomePlaceholderScript::start() {
    clicksound = find("clicksound");
    if (engine::Object* t = find("textlevel"))
        if (auto* l = t->get<engine::Label>()) {
            // A store without LEVEL shows level 1, and nothing is written back.
            int level = store().has("LEVEL") ? store().getInt("LEVEL") : 1;
            l->text = pick4(store().getString("LANG"), "Уровень: ", "Niveau: ", "Niveau: ", "Level: ") + std::to_string(level);
        }
}

void HomePlaceholderScript::ButtonLevel() {
    playSound(clicksound);
    loadScene("Loading");
}

}  // namespace game
