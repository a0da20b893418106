#pragma once
// Shared pieces of the level-scene tests: the behaviour classes the scene file names, and small
// readers of labels, pictures and the engine's event list.
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/sound.h"
#include "game/actions/choice_script.h"
#include "game/actions/new_stena_script.h"
#include "game/actions/on_click_mouse.h"
#include "game/actions/rocket2_script.h"
#include "game/actions/rocket_script.h"
#include "game/actions/stena_script.h"
#include "game/board/effect_sound.h"
#include "game/board/game_script.h"
#include "game/board/levels_script.h"
#include "game/board/money_script.h"
#include "game/board/score_script.h"
#include "game/board/scoreold_script.h"
#include "game/level_panels/panel_script.h"
#include "game/level_panels/pause_script.h"
#include "game/level_panels/setting_game_script.h"
#include "game/board/level_table.h"
#include "tests/support/level_fixture.h"

namespace leveltest {

// Frames of `dt` that a timer adding the frame time (in single precision, as the game's timers do)
// needs before it is strictly greater than `threshold`.
inline int framesToExceed(float threshold, float dt) {
    float t = 0;
    int n = 0;
    while (!(t > threshold)) {
        t += dt;
        ++n;
    }
    return n;
}

inline float frameTime(qvtest::Harness& h) { return h.runtime().frameTime(); }

// Options for a level scene in a language, with more store values.
inline qvtest::HarnessOptions levelOptions(int level, const std::string& lang = "EN",
                                           std::map<std::string, std::string> strings = {}) {
    qvtest::HarnessOptions o;
    o.ints["LEVEL"] = level;
    strings["LANG"] = lang;
    o.strings = std::move(strings);
    return o;
}

inline std::string text(engine::Object* o) {
    if (!o) return "<no object>";
    auto* l = o->get<engine::Label>();
    return l ? l->text : "<no label>";
}

inline std::string text(qvtest::Harness& h, const std::string& name) {
    engine::Object* o = h.engine().findIncludingInactive(name);
    return o ? text(o) : "<no " + name + ">";
}

// Sound events whose detail starts with `clip` (" (" follows the clip name), from frame `since` on.
inline int soundsPlayed(qvtest::Harness& h, const std::string& clip, long long since = 0) {
    int n = 0;
    for (const auto& ev : h.engine().events())
        if (ev.frame >= since && ev.kind == "sound" && ev.detail.rfind(clip + " (", 0) == 0) ++n;
    return n;
}

// Live objects of the scene with that name (active or not).
inline int countNamed(qvtest::Harness& h, const std::string& name) {
    int n = 0;
    for (engine::Object* o : h.engine().liveObjects())
        if (o->name == name) ++n;
    return n;
}

inline std::string sprite(engine::Object* o) {
    auto* im = o ? o->get<engine::Image>() : nullptr;
    return im ? im->sprite : "<no image>";
}

inline float opacity(engine::Object* o) {
    auto* im = o ? o->get<engine::Image>() : nullptr;
    return im ? im->color.a : -1.0f;
}

// The level music's volume.
inline float musicVolume(qvtest::Harness& h) {
    engine::Object* m = h.engine().findIncludingInactive("fongamemusic");
    auto* s = m ? m->get<engine::Sound>() : nullptr;
    return s ? s->volume() : -1.0f;
}

inline void setMusicVolume(qvtest::Harness& h, float v) {
    engine::Object* m = h.engine().findIncludingInactive("fongamemusic");
    if (auto* s = m ? m->get<engine::Sound>() : nullptr) s->setVolume(v);
}

// The walls of the scene, in hierarchy order.
inline std::vector<game::StenaScript*> walls(qvtest::Harness& h) {
    std::vector<game::StenaScript*> out;
    for (engine::Object* o : h.engine().liveObjects())
        if (auto* w = o->get<game::StenaScript>()) out.push_back(w);
    return out;
}

}  // namespace leveltest
