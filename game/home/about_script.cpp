#include "game/home/about_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/base/store.h"
#include "game/home/how_to_play.h"
#include "game/level_panels/panel_pop.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(AboutScript);

void AboutScript::describe(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.sprite("aboutru", aboutru);
    f.sprite("abouten", abouten);
    f.object("picture", picture);
    f.object("black", black);
    f.field("aboutbool", aboutbool);
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("color", color);
    f.field("value", value);
    f.method("AboutOn", [this] { AboutOn(); });
    f.method("AboutOff", [this] { AboutOff(); });
}

void AboutScript::start() {
    engine::Object* shown = picture ? picture : object();
    const std::string lang = store().getString("LANG");
    if (auto* im = shown->get<engine::Image>()) im->sprite = pick2(lang, aboutru, abouten);
    setHowToPlayTexts(engine(), lang);
    black = find("black4");
    if (black) black->setActive(false);
}

void AboutScript::update() {
    // step gets aboutbool by address, so it can end the animation itself by clearing it; while
    // aboutbool is false the panel gets no steps.
    if (aboutbool) kAboutPop.step(value, &aboutbool, scaleX, scaleY, color, object(), black);
}

void AboutScript::AboutOn() {
    playSound(clicksound);
    aboutbool = true;
    value = 0;
}

void AboutScript::AboutOff() {
    playSound(clicksound);
    // Ignored unless the panel is on: value then keeps what it had, 6 at first.
    if (aboutbool) value = 4;
}

}  // namespace game
