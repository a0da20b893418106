#include "game/level_panels/settings_panel.h"

#include "engine/core/sound.h"
#include "engine/base/store.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {
namespace {

void show(engine::Object* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void SettingsPanel::describeCommon(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.object("black", black);
    f.object("musicon", musicon);
    f.object("musicoff", musicoff);
    f.object("soundon", soundon);
    f.object("soundoff", soundoff);
    f.object("settingtext", settingtext);
    f.object("policytext", policytext);
    f.field("bb", bb);
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("color", color);
    f.field("value", value);
    f.field("volumemute", volumemute);
    f.field("volume", volume);
    f.method("Setting", [this] { Setting(); });
    f.method("House", [this] { House(); });
    f.method("Music", [this] { Music(); });
    f.method("Sound", [this] { Sound(); });
}

// Looked up afresh on each call, with a check that the object is still alive; callers must accept
// nullptr.
engine::Sound* SettingsPanel::music() const {
    engine::Object* o = musicObject();
    return o && o->alive() ? o->get<engine::Sound>() : nullptr;
}

void SettingsPanel::setUpPanel() {
    black = find("black3");
    show(black, false);
    const std::string lang = store().getString("LANG");
    settingtext = find("settingtext");
    policytext = find("policytext");
    setLabelText(settingtext, pick4(lang, "НАСТРОЙКИ", "EINSTELLUNGEN", "PARAMÈTRES", "SETTINGS"));
    setLabelText(policytext, pick4(lang, "Политика конфиденциальности", "Datenschutzerklärung",
                                   "Politique de confidentialité", "Privacy policy"));
}

void SettingsPanel::setUpSwitches(bool onlyIfSilent) {
    musicon = find("musicon");
    musicoff = find("musicoff");
    soundon = find("soundon");
    soundoff = find("soundoff");
    engine::Sound* m = music();
    if (m) m->setVolume(0.5f);
    if (musicOn()) {
        if (m && !(onlyIfSilent && m->isPlaying())) m->play();
        show(musicon, true);
        show(musicoff, false);
    } else {
        show(musicon, false);
        show(musicoff, true);
    }
    show(soundon, soundOn());
    show(soundoff, !soundOn());
}

void SettingsPanel::update() {
    // From 0.5 at 0.02 a frame the fade takes about 25 frames. It is counted in volume rather than
    // read from the sound, so it finishes even when there is no music object.
    if (volumemute) {
        volume -= 0.02f;
        engine::Sound* m = music();
        if (m) m->setVolume(volume);
        if (volume <= 0) endFade();
    }
    if (bb) pop().step(value, &bb, scaleX, scaleY, color, object(), black);
}

void SettingsPanel::endFade() {
    volume = 0;
    if (engine::Sound* m = music()) m->stop();
    volumemute = false;
}

void SettingsPanel::onSceneUnload() {
    // A fade-out that a scene change cuts short ends as it would have ended: the music stops. The
    // home music lives on in the next scene, where nothing would ever lower or stop it.
    if (!volumemute) return;
    if (engine::Sound* m = music()) m->setVolume(0);
    endFade();
}

void SettingsPanel::Setting() {
    playSound(clicksound);
    // bb stays set until the shrinking has ended, so a press during the closing animation clicks
    // but does not reopen the panel.
    if (bb || otherOpen()) return;
    bb = true;
    value = 0;
    afterOpen();
}

void SettingsPanel::House() {
    playSound(clicksound);
    // Closing may begin while the panel is still growing; it then shrinks from the scale it has
    // reached.
    if (bb) value = 4;
}

void SettingsPanel::Music() {
    engine::Sound* m = music();
    if (musicOn()) {
        show(musicon, false);
        show(musicoff, true);
        // The switch is stored as off straight away, while the sound itself fades in update().
        // Silent music needs no fade.
        if (m && m->isPlaying()) volumemute = true;
        store().setString("MUSIC", "OFF");
    } else {
        playSound(clicksound);
        show(musicon, true);
        show(musicoff, false);
        // Cancels a fade still under way, which would otherwise go on lowering the music and stop
        // it. volume returns to 0.5 because endFade() leaves it at 0, and the next fade starts
        // from it.
        volumemute = false;
        volume = 0.5f;
        if (m) {
            m->setVolume(0.5f);
            m->play();
        }
        store().setString("MUSIC", "ON");
    }
}

void SettingsPanel::Sound() {
    if (soundOn()) {
        show(soundon, false);
        show(soundoff, true);
        store().setString("SOUND", "OFF");
    } else {
        // The switch is read before it turns: this very press clicks.
        store().setString("SOUND", "ON");
        playSound(clicksound);
        show(soundon, true);
        show(soundoff, false);
    }
}

}  // namespace game
