#include "game/level_panels/pause_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/sound.h"

namespace game {

QV_BEHAVIOUR(PauseScript);

void PauseScript::describe(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.object("fongamemusic", fongamemusic);
    f.field("volumemute2", volumemute2);
    f.field("volume2", volume2);
    f.method("PauseOn", [this] { PauseOn(); });
}

void PauseScript::start() {
    fongamemusic = find("fongamemusic");
    clicksound = find("clicksound");
}

void PauseScript::PauseOn() {
    playSound(clicksound);
    if (!musicOn())
        loadScene("Houmegame");
    else
        volumemute2 = true;
}

void PauseScript::update() {
    if (!volumemute2) return;
    volume2 -= 0.02f;
    auto* music = fongamemusic ? fongamemusic->get<engine::Sound>() : nullptr;
    if (music) music->setVolume(volume2);
    if (volume2 <= 0) {
        volume2 = 0;
        if (music) music->stop();
        loadScene("Houmegame");
        volumemute2 = false;
    }
}

}  // namespace game
