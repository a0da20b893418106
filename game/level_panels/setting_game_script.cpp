// SettingGameScript: the level scene's settings; the home's is SettingScript (see docs/glossary.md).
#include "game/level_panels/setting_game_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/level_panels/obmen_script.h"
#include "game/level_panels/pause_script.h"

namespace game {

QV_BEHAVIOUR(SettingGameScript);

void SettingGameScript::describe(engine::Fields& f) {
    describeCommon(f);
    f.ref("os", os);
    f.ref("ps", ps);
    f.object("fongamemusic", fongamemusic);
}

void SettingGameScript::start() {
    os = findOfType<ObmenScript>();
    ps = findOfType<PauseScript>();
    setUpPanel();
    fongamemusic = find("fongamemusic");
    // The level music has to be found before this call, which reaches it through musicObject().
    // With false, play() is called even if the music is already playing.
    setUpSwitches(false);
    clicksound = find("clicksound");
}

bool SettingGameScript::otherOpen() const { return os && os->aaa != 0; }

// PauseOff() sends the pause panel to its shrinking step only if it is open; its own update() then
// carries out the closing.
void SettingGameScript::afterOpen() {
    if (ps) ps->PauseOff();
}

}  // namespace game
