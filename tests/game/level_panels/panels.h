#pragma once
// Shared pieces of the level-panel tests: the panels of the level scene, a level passed by one
// press on a crafted board, and counters of sounds and scene loads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/level_panels/obmen_script.h"
#include "game/level_panels/pause_script.h"
#include "game/level_panels/setting_game_script.h"
#include "tests/game/level/level_scene.h"

namespace panelstest {

// Level-scene options: a language and more store values.
inline qvtest::HarnessOptions options(std::map<std::string, int> ints = {}, std::map<std::string, std::string> strings = {},
                                      const std::string& lang = "EN") {
    qvtest::HarnessOptions o;
    o.ints = std::move(ints);
    strings["LANG"] = lang;
    o.strings = std::move(strings);
    return o;
}

inline game::PauseScript& pause(qvtest::LevelFixture& lv) { return *lv.h.engine().findOfType<game::PauseScript>(); }
inline game::SettingGameScript& settings(qvtest::LevelFixture& lv) {
    return *lv.h.engine().findOfType<game::SettingGameScript>();
}
inline game::ObmenScript& exchange(qvtest::LevelFixture& lv) { return *lv.h.engine().findOfType<game::ObmenScript>(); }

inline long long nextFrame(qvtest::Harness& h) { return h.engine().frameCount() + 1; }
inline int clicks(qvtest::Harness& h, long long since) { return leveltest::soundsPlayed(h, "clicksound", since); }
// Every sound effect played from frame `since` on (the level music is not an effect).
inline int effects(qvtest::Harness& h, long long since) {
    int n = 0;
    for (const auto& ev : h.engine().events())
        if (ev.frame >= since && ev.kind == "sound" && ev.detail.rfind("fongamemusic (", 0) != 0) ++n;
    return n;
}
inline int sceneRequests(qvtest::Harness& h, const std::string& scene, long long since = 0) {
    int n = 0;
    for (const auto& ev : h.engine().events())
        if (ev.frame >= since && ev.kind == "scene-request" && ev.detail == scene) ++n;
    return n;
}

// Runs frames until cond() holds or `limit` frames ran; the frames run.
template <class F>
int framesUntil(qvtest::Harness& h, F cond, int limit = 200) {
    int n = 0;
    while (!cond() && n < limit) {
        h.frames(1);
        ++n;
    }
    return n;
}

// Kinds 1 to 4 with no two side-by-side tiles alike.
inline int noPairKind(int x, int y) { return 1 + (x + 2 * y) % 4; }

// A crafted board's rows for LevelFixture::setBoard, top row first.
template <class KindAt>
std::vector<std::string> boardRows(KindAt kindAt) {
    std::vector<std::string> rows;
    for (int y = 9; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 10; ++x) row += (x ? " " : "") + std::to_string(kindAt(x, y));
        rows.push_back(row);
    }
    return rows;
}

// Level 1 (target 1152) on a crafted board without pairs but for a block of kind 5 over columns
// 0 to 2, rows 0 to 8: one press on it scores 27 x 45 = 1215 and passes the level, leaving 73
// tiles for the coin shower.
inline void passByOnePress(qvtest::LevelFixture& lv) {
    lv.setBoard(boardRows([](int x, int y) { return x <= 2 && y <= 8 ? 5 : noPairKind(x, y); }));
    lv.pressCell(0, 0);
    if (!lv.until([&] { return lv.gs().levelpassed; }, 400)) throw std::runtime_error("the crafted level was not passed");
}

// Until the level-passed panel has dropped in (its fireworks begin).
inline void untilPassedPanelRests(qvtest::LevelFixture& lv) {
    if (!lv.until([&] { return lv.ps().salutbool || lv.ps().stopbool; }, 1500))
        throw std::runtime_error("the level-passed panel never came to rest");
}

}  // namespace panelstest
