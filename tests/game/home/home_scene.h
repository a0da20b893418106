#pragma once
// Shared pieces of the home and app-flow tests: the classes of the home scene, a harness with a
// fixed device clock, and small readers (the label, sound and count readers of the level tests).
#include <functional>
#include <map>
#include <string>

#include "engine/platform/device.h"
#include "game/home/about_script.h"
#include "game/home/houme_game_script.h"
#include "game/home/level_btn_script.h"
#include "game/home/obmen_houme_script.h"
#include "game/home/scroll.h"
#include "game/home/setting_script.h"
#include "tests/game/level/level_scene.h"

namespace hometest {

using leveltest::countNamed;
using leveltest::opacity;
using leveltest::soundsPlayed;
using leveltest::text;

// A fixed moment for the device clock, so the bonus clock tests are repeatable.
inline const engine::LocalDateTime kNow{2024, 5, 17, 12, 0, 0};

inline qvtest::HarnessOptions options(const std::string& lang = "EN", std::map<std::string, int> ints = {},
                                      std::map<std::string, std::string> strings = {}) {
    qvtest::HarnessOptions o;
    o.ints = std::move(ints);
    strings["LANG"] = lang;
    o.strings = std::move(strings);
    return o;
}

// A harness whose device clock stands at kNow (it moves on with the frames).
struct Home {
    explicit Home(qvtest::HarnessOptions o = options()) : h(std::move(o)) { h.device().setClock(kNow); }
    void load() { h.loadScene("Houmegame"); }

    template <class T>
    T& get() {
        T* t = h.engine().findOfType<T>();
        if (!t) throw std::runtime_error("no behaviour of the asked type in the scene");
        return *t;
    }
    game::HoumeGameScript& home() { return get<game::HoumeGameScript>(); }
    game::SettingScript& settings() { return get<game::SettingScript>(); }
    game::ObmenHoumeScript& exchange() { return get<game::ObmenHoumeScript>(); }
    game::AboutScript& about() { return get<game::AboutScript>(); }

    // Runs frames until cond() holds; false when maxFrames ran out first.
    bool until(const std::function<bool()>& cond, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (cond()) return true;
            h.frames(1);
        }
        return cond();
    }
    bool active(const std::string& name) {
        engine::Object* o = h.engine().findIncludingInactive(name);
        return o && o->activeInHierarchy();
    }

    qvtest::Harness h;
};

}  // namespace hometest
