#include "game/scenes/loading_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/sound.h"
#include "engine/base/store.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(LoadingScript);

void LoadingScript::describe(engine::Fields& f) {
    f.field("timer", timer);
    f.object("Loadingtext", Loadingtext);
    f.field("b", b);
    f.object("fonmusichoume", fonmusichoume);
    f.field("volume", volume);
}

void LoadingScript::start() {
    fonmusichoume = find("fonmusichoume");
    Loadingtext = find("Loadingtext");
    setLabelText(Loadingtext, pick4(store().getString("LANG"), "Загрузка...", "Wird geladen...", "Chargement...", "Loading..."));
    // The level comes after these three seconds: its pictures are made meanwhile where they can be.
    sceneAhead("Game");
}

void LoadingScript::update() {
    if (!b) return;
    timer += deltaTime();
    if (!(timer > 3)) return;
    volume -= 0.02f;
    auto* music = fonmusichoume ? fonmusichoume->get<engine::Sound>() : nullptr;
    // The countdown goes on without a music object, so the level still loads.
    if (music) music->setVolume(volume);
    if (volume > 0) return;
    volume = 0;
    if (music && music->isPlaying()) music->stop();
    loadScene("Game");
    // Keeps further updates from asking for the scene again.
    b = false;
    timer = 0;
}

}  // namespace game
