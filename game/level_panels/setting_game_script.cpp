#include "game/level_panels/setting_game_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/sound.h"

namespace game {

QV_BEHAVIOUR(SettingGameScript);

void SettingGameScript::describe(engine::Fields& f) {
    f.object("fongamemusic", fongamemusic);
    f.field("bb", bb);
    f.field("volume", volume);
}

void SettingGameScript::start() {
    fongamemusic = find("fongamemusic");
    auto* music = fongamemusic ? fongamemusic->get<engine::Sound>() : nullptr;
    if (!music) return;
    music->setVolume(0.5f);
    if (musicOn()) music->play();
}

}  // namespace game
