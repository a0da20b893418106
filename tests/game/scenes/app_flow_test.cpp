// The scenes that frame the game: the start scene with the language choice, the policy consent of
// a first run, and the loading scene before a level; driven through real scene loads and presses.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <vector>

#include "engine/base/store.h"
#include "engine/render/renderer.h"
#include "tests/game/home/home_scene.h"
#include "tests/support/phone_canvas.h"

namespace {

using hometest::text;
using leveltest::framesToExceed;
using leveltest::frameTime;

// Frames the loading scene's fade takes from 0.5, in the game's single precision.
int fadeFrames() {
    float v = 0.5f;
    int n = 0;
    do {
        v -= 0.02f;
        ++n;
    } while (v > 0);
    return n;
}

// Runs frames until the scene changes; returns how many ran (the frame of the change included).
int framesUntilSceneLeaves(qvtest::Harness& h, const std::string& scene, int limit = 1000) {
    int n = 0;
    while (h.engine().sceneName() == scene && n < limit) {
        h.frames(1);
        ++n;
    }
    return n;
}

TEST(StartScene, AFreshStoreShowsTheTitleForJustOverThreeSecondsThenThePolicy) {
    qvtest::Harness h;
    h.loadScene("Start");
    EXPECT_EQ(text(h, "gamenametext"), "QUELLIVOX");
    EXPECT_EQ(h.store().getString("LANG"), "EN");
    // The first frame ran with the load; the move on comes at the end of the frame whose time
    // first passes 3 s.
    const int n = 1 + framesUntilSceneLeaves(h, "Start");
    EXPECT_EQ(n, framesToExceed(3, frameTime(h)));
    EXPECT_EQ(h.engine().sceneName(), "Policy");
    EXPECT_FALSE(h.store().has("POLICY"));
}

// The language, and with it the cards a browser shows: when the game went on in another tab, and
// on a phone held sideways.
TEST(StartScene, TheLanguageComesFromTheDeviceOnEveryStart) {
    const std::map<std::string, std::pair<std::string, std::string>> awayCards = {
        {"RU", {"Игра открыта в другой вкладке", "Коснитесь, чтобы играть здесь"}},
        {"DE", {"Das Spiel ist in einem anderen Tab offen", "Tippe, um hier zu spielen"}},
        {"FR", {"Le jeu est ouvert dans un autre onglet", "Touchez pour jouer ici"}},
        {"EN", {"The game is open in another tab", "Tap to play here"}}};
    const std::map<std::string, std::string> sidewaysCards = {{"RU", "Поверните телефон вертикально"},
                                                              {"DE", "Drehe dein Handy hochkant"},
                                                              {"FR", "Tournez votre téléphone à la verticale"},
                                                              {"EN", "Turn your phone upright"}};
    struct Case {
        const char* system;
        const char* stored;  // written over whatever was there
        const char* lang;
    } cases[] = {{"uk_UA", "EN", "RU"}, {"be-BY", "", "RU"}, {"ru_RU.UTF-8", "DE", "RU"}, {"de_AT", "RU", "DE"},
                 {"fr-CA", "EN", "FR"}, {"es_ES", "RU", "EN"}, {"", "FR", "EN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        qvtest::HarnessOptions o;
        o.strings["LANG"] = c.stored;
        qvtest::Harness h(o);
        h.device().setSystemLanguage(c.system);
        h.loadScene("Start");
        EXPECT_EQ(h.store().getString("LANG"), c.lang);
        EXPECT_EQ(h.device().awayCard().title, awayCards.at(c.lang).first);
        EXPECT_EQ(h.device().awayCard().text, awayCards.at(c.lang).second);
        EXPECT_EQ(h.device().sidewaysCard(), sidewaysCards.at(c.lang));
    }
}

TEST(StartScene, OnceThePolicyIsAcceptedARunGoesStraightHome) {
    qvtest::HarnessOptions o;
    o.strings["POLICY"] = "OFF";
    qvtest::Harness h(o);
    h.loadScene("Start");
    framesUntilSceneLeaves(h, "Start");
    EXPECT_EQ(h.engine().sceneName(), "Houmegame");
}

TEST(PolicyScene, ReadOpensThePageAndStoresNothingAcceptStoresAndGoesHome) {
    qvtest::Harness h;
    h.loadScene("Start");
    framesUntilSceneLeaves(h, "Start");
    ASSERT_EQ(h.engine().sceneName(), "Policy");
    const nlohmann::json before = h.dump()["store"];
    h.press("readbtn");
    h.frames(5);
    EXPECT_EQ(h.engine().sceneName(), "Policy");
    EXPECT_EQ(h.dump()["store"], before);
    ASSERT_EQ(h.device().openedUrls().size(), 1u);
    EXPECT_EQ(h.device().openedUrls()[0], h.runtime().settings().policyUrl);
    EXPECT_EQ(leveltest::soundsPlayed(h, "clicksound"), 0);

    h.press("acceptbtn");
    EXPECT_EQ(h.engine().sceneName(), "Houmegame");
    EXPECT_EQ(h.store().getString("POLICY"), "OFF");
}

TEST(PolicyScene, TextsInEveryLanguage) {
    struct Case {
        const char* lang;
        const char* policy;
        const char* read;
        const char* accept;
    } cases[] = {
        {"RU", "Чтобы начать игру, пожалуйста, ознакомьтесь с политикой конфиденциальности.", "ЧИТАТЬ", "ПРИНЯТЬ"},
        {"DE", "Um das Spiel zu starten, lies bitte die Datenschutzerklärung.", "LESEN", "AKZEPTIEREN"},
        {"FR", "Pour démarrer le jeu, veuillez lire la politique de confidentialité.", "LIRE", "ACCEPTER"},
        {"EN", "To start the game, please read the privacy policy.", "READ", "ACCEPT"},
        {"ru", "To start the game, please read the privacy policy.", "READ", "ACCEPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        qvtest::Harness h(hometest::options(c.lang));
        h.loadScene("Policy");
        EXPECT_EQ(text(h, "Textpolicy"), c.policy);
        EXPECT_EQ(text(h, "readtext"), c.read);
        EXPECT_EQ(text(h, "prinattext"), c.accept);
    }
}

// Home, the level button, and the loading scene: three seconds, then the home music fades over
// 25 frames (or is only lowered when music is off) and the level loads.
TEST(LoadingScene, LastsThreeSecondsAndTwentyFiveFramesWithOrWithoutMusic) {
    ASSERT_EQ(fadeFrames(), 25);
    for (const char* music : {"ON", "OFF"}) {
        SCOPED_TRACE(music);
        qvtest::Harness h(hometest::options("DE", {}, {{"MUSIC", music}}));
        h.loadScene("Houmegame");
        engine::Object* m = h.find("fonmusichoume");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get<engine::Sound>()->isPlaying(), std::string(music) == "ON");
        h.press("levelbtn");
        ASSERT_EQ(h.engine().sceneName(), "Loading");  // loaded; its first frame is still to run
        h.frames(1);
        EXPECT_EQ(text(h, "Loadingtext"), "Wird geladen...");
        EXPECT_EQ(h.find("fonmusichoume"), m);
        // The fade's first frame is the first past 3 s; "Game" loads at the end of its 25th.
        const int n = 1 + framesUntilSceneLeaves(h, "Loading");
        EXPECT_EQ(n, framesToExceed(3, frameTime(h)) + fadeFrames() - 1);
        EXPECT_EQ(h.engine().sceneName(), "Game");
        EXPECT_FALSE(m->get<engine::Sound>()->isPlaying());
        EXPECT_EQ(m->get<engine::Sound>()->volume(), 0.0f);
        EXPECT_EQ(leveltest::soundsPlayed(h, "fonmusichoume"), std::string(music) == "ON" ? 1 : 0);
    }
}

// The loading scene names the level as the scene to come; a loop that draws on the game's one
// thread makes its pictures meanwhile (the scene built aside, nothing of it run), and the level's
// first picture then draws them without making any picture or text, though the home screen's
// drafts made sharp meanwhile let the pictures of the old size go. Drawn as a phone's browser
// draws: a software canvas of 720 x 1280, 20 MB of pictures kept, 12 ms of rasterising a draw.
TEST(LoadingScene, TheLevelsPicturesMadeAheadAreDrawnByItsFirstFrame) {
    int made[2] = {0, 0}, texts[2] = {0, 0};
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "made ahead" : "not made ahead");
        qvtest::Harness h(hometest::options("EN"));
        engine::Renderer& r = h.runtime().renderer();
        qvtest::PhoneCanvas canvas(r);
        h.loadScene("Houmegame");
        canvas.draw(h.engine());
        h.press("levelbtn");
        h.frames(1);
        ASSERT_EQ(h.engine().sceneName(), "Loading");
        canvas.draw(h.engine());
        const std::string next = h.engine().takeSceneAhead();
        EXPECT_EQ(next, "Game");
        if (ahead) canvas.makeAhead(h.engine(), next);
        // The loading scene's frames, each with a picture made ahead between it and the next.
        while (h.engine().sceneName() == "Loading") {
            h.frames(1);
            if (h.engine().sceneName() == "Loading") canvas.draw(h.engine());
            r.makeAheadStep();
        }
        EXPECT_FALSE(r.makeAheadStep()) << "all made within the three seconds";
        canvas.draw(h.engine());
        made[ahead] = r.stats().rasterised;
        texts[ahead] = r.stats().textsRendered;
    }
    EXPECT_GT(made[false], 10);
    EXPECT_GT(texts[false], 0);
    EXPECT_EQ(made[true], 0) << "of " << made[false];
    EXPECT_EQ(texts[true], 0) << "of " << texts[false];
}

TEST(LoadingScene, TheLoadingTextInEveryLanguage) {
    for (auto [lang, want] : {std::pair{"RU", "Загрузка..."}, {"DE", "Wird geladen..."}, {"FR", "Chargement..."},
                              {"EN", "Loading..."}, {"", "Loading..."}}) {
        SCOPED_TRACE(lang);
        qvtest::Harness h(hometest::options(lang));
        h.loadScene("Loading");
        EXPECT_EQ(text(h, "Loadingtext"), want);
    }
}

}  // namespace
