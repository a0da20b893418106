// Pictures of the screens in the four languages side by side, one sheet a screen, for a look by
// eye (docs/screens/ holds the ones made last). They are written only when QV_SCREENS names a
// folder; the checks are that the pictures can be made.
//
//   QV_SCREENS=docs/screens build/test_game_scenes --gtest_filter='Screens.*'
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/board/score_script.h"
#include "game/level_panels/panel_script.h"
#include "tests/game/bonus/bonus_scene.h"
#include "tests/support/level_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 432, kH = 768;  // each language's picture: 0.6 of the reference screen
constexpr int kGap = 6;
const char* const kLangs[] = {"RU", "DE", "FR", "EN"};

std::string folder() {
    const char* dir = std::getenv("QV_SCREENS");
    return dir && *dir ? dir : "";
}

// Pictures laid side by side into one PNG (magenta between them).
void sheet(const std::vector<std::string>& parts, const std::string& out) {
    std::vector<SDL_Surface*> pics;
    int w = 0, h = 0;
    for (const std::string& p : parts) {
        SDL_Surface* s = IMG_Load(p.c_str());
        ASSERT_NE(s, nullptr) << p << ": " << IMG_GetError();
        pics.push_back(s);
        w += s->w + (pics.size() > 1 ? kGap : 0);
        h = std::max(h, s->h);
    }
    SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(all, nullptr);
    SDL_FillRect(all, nullptr, 0xffff00ff);
    int x = 0;
    for (SDL_Surface* s : pics) {
        SDL_Rect at{x, 0, s->w, s->h};
        SDL_BlitSurface(s, nullptr, all, &at);
        x += s->w + kGap;
        SDL_FreeSurface(s);
    }
    EXPECT_EQ(IMG_SavePNG(all, out.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(all);
}

void shot(qvtest::Harness& h, const std::string& path, int w = kW, int hh = kH) {
    std::string error;
    EXPECT_TRUE(h.runtime().screenshot(path, &error, w, hh)) << path << ": " << error;
}

// One sheet of a screen: `show` brings a fresh game in language `lang` to it.
void screen(const std::string& name, const std::function<void(const std::string& lang, const std::string& path)>& show) {
    SCOPED_TRACE(name);
    const std::string dir = folder();
    std::vector<std::string> parts;
    for (const char* lang : kLangs) {
        const std::string part = (fs::temp_directory_path() / ("qv-screen-" + name + "-" + lang + ".png")).string();
        show(lang, part);
        parts.push_back(part);
    }
    sheet(parts, dir + "/" + name + ".png");
    for (const std::string& p : parts) fs::remove(p);
}

// A drag on the about panel's text that scrolls it by `dy` world units and stops there.
void scrollAbout(qvtest::Harness& h, float dy) {
    const int steps = 8;
    h.down(0, -3.5f);
    h.frames(3);
    for (int i = 1; i <= steps; ++i) {
        h.move(0, -3.5f + dy * float(i) / steps);
        h.frames(3);
    }
    h.frames(20);  // held still: no glide after the release
    h.up(0, -3.5f + dy);
    h.seconds(1);
}

qvtest::HarnessOptions levelIn(const std::string& lang, int level = 1) {
    qvtest::HarnessOptions o = leveltest::levelOptions(level, lang);
    o.ints["RECORD"] = 1290;
    return o;
}

TEST(Screens, PolicyAndHome) {
    if (folder().empty()) GTEST_SKIP() << "set QV_SCREENS to a folder to write the pictures";
    auto home = [](const std::string& lang, std::map<std::string, int> ints = {}) {
        ints.emplace("LEVEL", 12);
        ints.emplace("MONEY", 260);
        ints.emplace("RECORD", 1385);
        auto t = std::make_unique<hometest::Home>(hometest::options(lang, ints));
        t->load();
        t->h.frames(2);
        return t;
    };
    screen("policy", [](const std::string& lang, const std::string& path) {
        qvtest::Harness h(hometest::options(lang));
        h.loadScene("Policy");
        h.frames(2);
        shot(h, path);
    });
    screen("home", [&](const std::string& lang, const std::string& path) { shot(home(lang)->h, path); });
    for (auto [button, name] : {std::pair{"settingbtn", "home-settings"}, {"exchangebtn", "home-exchange"}}) {
        screen(name, [&](const std::string& lang, const std::string& path) {
            auto t = home(lang);
            t->h.press(button);
            t->h.seconds(0.5);
            shot(t->h, path);
        });
    }
    screen("home-exit", [&](const std::string& lang, const std::string& path) {
        auto t = home(lang);
        t->h.back();
        t->h.seconds(0.6);
        shot(t->h, path);
    });
    // The about panel from its top, then scrolled to the walls and to the last lines.
    for (auto [name, dy] : {std::pair{"about", 0.0f}, {"about-howto", 6.5f}, {"about-howto-end", 30.0f}}) {
        screen(name, [&, dy = dy](const std::string& lang, const std::string& path) {
            auto t = home(lang);
            t->h.press("aboutbtn");
            t->h.seconds(0.5);
            if (dy > 0) scrollAbout(t->h, dy);
            shot(t->h, path);
        });
    }
}

TEST(Screens, Level) {
    if (folder().empty()) GTEST_SKIP() << "set QV_SCREENS to a folder to write the pictures";
    screen("level-start", [](const std::string& lang, const std::string& path) {
        qvtest::LevelFixture lv(levelIn(lang));
        lv.until([&] { return lv.ps().value == 1; });
        lv.h.seconds(0.5);
        shot(lv.h, path);
    });
    screen("level-hint", [](const std::string& lang, const std::string& path) {
        qvtest::LevelFixture lv(levelIn(lang));
        lv.untilPlayable();
        lv.ss().newscore = 1045;  // a long score in the header
        lv.h.seconds(1);
        shot(lv.h, path);
    });
    // Opened while the jet drops the walls: it and the gear lie under the dim.
    for (auto [name, open] : {std::pair{"level-pause", "back"}, {"level-exchange", "moneytext"}}) {
        screen(name, [&, open = std::string(open)](const std::string& lang, const std::string& path) {
            qvtest::LevelFixture lv(levelIn(lang));
            lv.until([&] { return !lv.ps().startgamebool; });
            lv.h.seconds(0.4);
            if (open == "back")
                lv.h.back();
            else
                lv.h.press(open);
            lv.h.seconds(0.5);
            shot(lv.h, path);
        });
    }
    screen("level-settings", [](const std::string& lang, const std::string& path) {
        qvtest::LevelFixture lv(levelIn(lang));
        lv.untilPlayable();
        lv.h.press("settingbtn");
        lv.h.seconds(0.5);
        shot(lv.h, path);
    });
    screen("level-passed", [](const std::string& lang, const std::string& path) {
        qvtest::LevelFixture lv(levelIn(lang));
        lv.untilPlayable();
        lv.ss().newscore = 1455;
        lv.until([&] { return lv.ps().salutint >= 3; }, 2000);
        shot(lv.h, path);
    });
    screen("level-failed", [](const std::string& lang, const std::string& path) {
        qvtest::LevelFixture lv(levelIn(lang, 3));
        lv.untilPlayable();
        lv.ss().newscore = 640;
        lv.ps().level_off = true;
        lv.h.seconds(2);
        shot(lv.h, path);
    });
}

TEST(Screens, Bonus) {
    if (folder().empty()) GTEST_SKIP() << "set QV_SCREENS to a folder to write the pictures";
    screen("bonus", [](const std::string& lang, const std::string& path) {
        bonustest::Bonus t(hometest::options(lang));
        t.enter();
        ASSERT_TRUE(t.dealt());
        t.h.press("newbonus3");
        ASSERT_TRUE(t.until([&] { return t.card(3).value == 10; }));
        t.h.seconds(3);  // the prize has flown off: the won card stands lit among the others
        shot(t.h, path);
    });
}

// Pictures that hold no text: the armed rockets beside their icons, the special gem beside the
// yellow star (levels 254 and 7 show it for kind 1 and for kind 4), and the right edge of an
// 864 x 1536 window at full size, where a white seam once showed.
TEST(Screens, WithoutText) {
    if (folder().empty()) GTEST_SKIP() << "set QV_SCREENS to a folder to write the pictures";
    const std::string dir = folder();
    std::vector<std::string> parts;
    auto part = [&](const std::string& name) {
        parts.push_back((fs::temp_directory_path() / ("qv-screen-" + name + ".png")).string());
        return parts.back();
    };
    {
        qvtest::LevelFixture lv(levelIn("EN"));
        lv.untilPlayable();
        lv.h.press("rocketimg");
        lv.h.press("rocketleftimg");
        lv.h.seconds(0.5);
        shot(lv.h, part("rockets"));
    }
    for (int level : {254, 7}) {
        qvtest::LevelFixture lv(levelIn("EN", level));
        lv.untilPlayable();
        shot(lv.h, part("gems" + std::to_string(level)));
    }
    sheet(parts, dir + "/level-rockets-and-gems.png");
    for (const std::string& p : parts) fs::remove(p);

    hometest::Home t(hometest::options("EN"));
    t.load();
    t.h.frames(2);
    const std::string whole = part("seam");
    shot(t.h, whole, 864, 1536);
    SDL_Surface* s = IMG_Load(whole.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* edge = SDL_CreateRGBSurfaceWithFormat(0, 240, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect from{864 - 240, 560, 240, 300};
    SDL_BlitSurface(s, &from, edge, nullptr);
    EXPECT_EQ(IMG_SavePNG(edge, (dir + "/home-864x1536-right-edge.png").c_str()), 0);
    SDL_FreeSurface(edge);
    SDL_FreeSurface(s);
    fs::remove(whole);
}

}  // namespace
