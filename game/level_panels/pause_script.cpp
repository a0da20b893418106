#include "game/level_panels/pause_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/sound.h"
#include "game/board/game_script.h"
#include "game/level_panels/obmen_script.h"
#include "game/level_panels/setting_game_script.h"

namespace game {

QV_BEHAVIOUR(PauseScript);

void PauseScript::describe(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.ref("obms", obms);
    f.ref("sgs", sgs);
    f.object("black", black);
    f.object("fongamemusic", fongamemusic);
    f.field("bb", bb);
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("color", color);
    f.field("value", value);
    f.field("volumemute2", volumemute2);
    f.field("volume2", volume2);
    f.method("PauseOn", [this] { PauseOn(); });
    f.method("PauseOff", [this] { PauseOff(); });
}

void PauseScript::start() {
    obms = findOfType<ObmenScript>();
    sgs = findOfType<SettingGameScript>();
    black = find("black");
    if (black) black->setActive(false);
    fongamemusic = find("fongamemusic");
    clicksound = find("clicksound");
}

void PauseScript::PauseOn() {
    playSound(clicksound);
    if (!musicOn())
        goHome();
    else
        volumemute2 = true;
}

void PauseScript::goHome() {
    // A level passed and not yet stored by its own panel is stored as its "home" would.
    if (auto* gs = findOfType<GameScript>()) gs->keepPass();
    loadScene("Houmegame");
}

void PauseScript::PauseOff() {
    playSound(clicksound);
    if (bb) value = 4;
}

void PauseScript::update() {
    // The go-home fade starts from 0.5 whatever the music's volume is.
    if (volumemute2) {
        volume2 -= 0.02f;
        auto* music = fongamemusic && fongamemusic->alive() ? fongamemusic->get<engine::Sound>() : nullptr;
        if (music) music->setVolume(volume2);
        if (volume2 <= 0) {
            volume2 = 0;
            if (music) music->stop();
            goHome();
            volumemute2 = false;
        }
    }

    if (engine().backKeyDown()) {
        const bool exchangeClosed = !obms || obms->aaa == 0;
        const bool settingsClosed = !sgs || !sgs->bb;
        playSound(clicksound);
        if (!bb && exchangeClosed && settingsClosed) {
            bb = true;
            value = 0;
        } else {
            // Closes this panel when it is the open one; with another panel open nothing shows,
            // since the steps run only while bb is set and the next opening starts from 0.
            value = 4;
        }
    }

    if (bb) kPausePop.step(value, &bb, scaleX, scaleY, color, object(), black);
}

}  // namespace game
