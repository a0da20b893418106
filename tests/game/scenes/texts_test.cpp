// Every fixed text of the game's screens in the four languages, scene by scene, as a German or
// French player reads it: one table, so that a translation is checked where it is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actions/board_hint_script.h"
#include "game/bonus/bonus_script.h"
#include "game/home/houme_game_script.h"
#include "game/home/how_to_play.h"
#include "game/home/video_card_script.h"
#include "game/scenes/start_game_script.h"
#include "tests/game/home/home_scene.h"

namespace {

using hometest::text;

// Filled by position, in the order scene, label, Russian, German, French, English. All six members
// have the same type, so two swapped columns still compile and only show up as failed comparisons
// in the test below.
struct Row {
    // It has to be one of the five names the test loops over: a row with a different scene is
    // skipped on every pass and never compared.
    const char* scene;  // the scene that shows it
    // Object name of the label. Names repeat between scenes (settingtext, policytext and Textads
    // stand under both Houmegame and Game), so only scene and label together identify a row.
    const char* label;
    // The four texts are compared whole, so punctuation, capitals and the line break inside
    // starttext count too.
    const char* ru;
    const char* de;
    const char* fr;
    const char* en;
};

// The level scene shows level 1 (target 1152) with no coins; the home scene a first visit.
const Row kTexts[] = {
    {"Policy", "Textpolicy", "Чтобы начать игру, пожалуйста, ознакомьтесь с политикой конфиденциальности.",
     "Um das Spiel zu starten, lies bitte die Datenschutzerklärung.",
     "Pour démarrer le jeu, veuillez lire la politique de confidentialité.",
     "To start the game, please read the privacy policy."},
    {"Policy", "readtext", "ЧИТАТЬ", "LESEN", "LIRE", "READ"},
    {"Policy", "prinattext", "ПРИНЯТЬ", "AKZEPTIEREN", "ACCEPTER", "ACCEPT"},
    {"Loading", "Loadingtext", "Загрузка...", "Wird geladen...", "Chargement...", "Loading..."},

    {"Houmegame", "textlevel", "Уровень: 1", "Level: 1", "Niveau\u00A0: 1", "Level: 1"},
    {"Houmegame", "opentext", "ОТКРЫТЬ", "ÖFFNEN", "OUVRIR", "OPEN"},
    {"Houmegame", "exittext", "ВЫХОД", "BEENDEN", "QUITTER", "EXIT"},
    {"Houmegame", "voprostext", "Вы действительно хотите покинуть игру?",
     "Bist du sicher, dass du das Spiel verlassen willst?", "Voulez-vous vraiment quitter le jeu\u202F?",
     "Are you sure you want to leave the game?"},
    {"Houmegame", "settingtext", "НАСТРОЙКИ", "EINSTELLUNGEN", "PARAMÈTRES", "SETTINGS"},
    {"Houmegame", "policytext", "Политика конфиденциальности", "Datenschutzerklärung", "Politique de confidentialité",
     "Privacy policy"},
    {"Houmegame", "Textads", "Смотреть", "Ansehen", "Regarder", "Watch"},
    {"Houmegame", "Text100caption", "Мало монет", "Zu wenig", "Pas assez", "Not enough"},
    {"Houmegame", "howtitle", "Как играть", "So wird gespielt", "Comment jouer", "How to play"},
    {"Houmegame", "aboutcount", "375 уровней · 5 бустеров", "375 Level · 5 Booster", "375 niveaux · 5 boosters",
     "375 levels · 5 boosters"},
    {"Houmegame", "aboutmadeby", "Сделано командой Quellivox", "Entwickelt vom Quellivox-Team",
     "Créé par l'équipe Quellivox", "Made by the Quellivox team"},
    {"Houmegame", "howsix", "Фигура из шести камней: перетащите её на поле — шесть камней под ней станут одной группой.",
     "Sechserstein: Zieh ihn aufs Brett — die sechs Steine darunter werden eine Gruppe.",
     "Bloc de six gemmes\u00A0: faites-le glisser sur le plateau, et les six gemmes dessous forment un groupe.",
     "Six-gem piece: drag it onto the board and the six gems under it become one group."},
    {"Houmegame", "howcoins",
     "Камни, оставшиеся после победы, становятся монетами. Меняйте монеты на бустеры, за видео дают 20 монет, "
     "а сундук дарит бонус каждый день.",
     "Steine, die nach dem Sieg übrig sind, werden zu Münzen. Tausche Münzen gegen Booster; ein Video bringt "
     "20 Münzen, und die Truhe schenkt dir jeden Tag einen Bonus.",
     "Les gemmes restantes après la victoire deviennent des pièces. Échangez-les contre des boosters\u202F; une "
     "vidéo rapporte 20 pièces et le coffre offre un cadeau chaque jour.",
     "Gems left on a passed level turn into coins. Trade coins for boosters; a video earns 20 coins, and the "
     "chest gives a bonus every day."},

    {"Game", "leveltextstart", "Уровень 1", "Level 1", "Niveau 1", "Level 1"},
    {"Game", "starttext", "Цель:\nНаберите 1152 очка", "Ziel:\nErreiche 1152 Punkte", "Objectif\u00A0:\nMarquez 1152 points",
     "Goal:\nScore 1152 points"},
    {"Game", "Pausetext", "ВЫ УВЕРЕНЫ?", "BIST DU SICHER?", "ÊTES-VOUS SÛR\u202F?", "ARE YOU SURE?"},
    {"Game", "levelpassedtext", "УРОВЕНЬ ПРОЙДЕН", "LEVEL GESCHAFFT", "NIVEAU RÉUSSI", "LEVEL PASSED"},
    {"Game", "recordtext", "Ваш рекорд", "Dein Rekord", "Votre record", "Best score"},
    {"Game", "domoytext", "Домой", "Menü", "Accueil", "Home"},
    {"Game", "daleetext", "Далее", "Weiter", "Suivant", "Next"},
    {"Game", "levelgameovertext", "УРОВЕНЬ ПРОВАЛЕН", "LEVEL GESCHEITERT", "NIVEAU ÉCHOUÉ", "LEVEL FAILED"},
    {"Game", "domoytextbtn", "Домой", "Menü", "Accueil", "Home"},
    {"Game", "replaytextbtn", "Повторить", "Wiederholen", "Rejouer", "Retry"},
    {"Game", "settingtext", "НАСТРОЙКИ", "EINSTELLUNGEN", "PARAMÈTRES", "SETTINGS"},
    {"Game", "policytext", "Политика конфиденциальности", "Datenschutzerklärung", "Politique de confidentialité",
     "Privacy policy"},
    {"Game", "obmenglavtext", "Обменяйте монеты на бустеры", "Tausche Münzen gegen Booster",
     "Échangez vos pièces contre des boosters", "Trade coins for boosters"},
    {"Game", "Textads", "Смотреть", "Ansehen", "Regarder", "Watch"},
    {"Game", "Text4002caption", "Мало монет", "Zu wenig", "Pas assez", "Not enough"},
    {"Game", "messengtext", "Обменивайте накопленные монеты на бустеры", "Tausche gesammelte Münzen gegen Booster",
     "Échangez les pièces accumulées contre des boosters", "Exchange accumulated coins for boosters"},

    {"Bonus", "daybonustext", "Ежедневный бонус", "Täglicher Bonus", "Bonus quotidien", "Daily bonus"},
    {"Bonus", "exitbonustext", "ВЫХОД", "BEENDEN", "QUITTER", "EXIT"},
    {"Bonus", "bonusvibortext", "Заходите каждый день, чтобы получать бонусы.", "Komm jeden Tag zurück, um Boni zu bekommen.",
     "Revenez tous les jours pour obtenir des bonus.", "Come back every day to get bonuses."},
};

// Each pair of language and scene gets its own run, and only the rows of that scene are compared
// in it. The three Policy rows, for instance, are checked in four runs, one a language, which
// makes twelve comparisons.
TEST(Texts, EveryScreenShowsItsTextsInThePlayersLanguage) {
    for (const char* lang : {"RU", "DE", "FR", "EN"}) {
        // A std::string, so that the comparisons with "RU", "DE" and "FR" below look at the
        // characters and not at pointers.
        const std::string l = lang;
        for (const char* scene : {"Policy", "Loading", "Houmegame", "Game", "Bonus"}) {
            SCOPED_TRACE(l + " " + scene);
            // A new harness for every scene, so nothing stored or opened by the scene before can
            // change the texts. The scenes are loaded directly and not through Start, which would
            // overwrite the language given here with the device's.
            qvtest::Harness h(hometest::options(lang));
            // Set before the load, so that a scene that looks at the date while loading finds the
            // same one on every run.
            h.device().setClock(hometest::kNow);
            // The load also runs the scene's first frame. Loading is therefore read well within
            // its three seconds, before it moves on to the level.
            h.loadScene(scene);
            // The hint comes when the jet has passed and play opens.
            if (std::string(scene) == "Game")
                for (int i = 0; i < 1500 && !h.engine().findIncludingInactive("handimg")->activeSelf(); ++i) h.frames(1);
            // The wait above stops after 1500 frames and reports nothing itself; the rows are
            // compared either way. Many of them belong to panels this test never opens, such as
            // Pausetext and levelpassedtext, so their texts must be in place while the panel is
            // still closed.
            for (const Row& r : kTexts) {
                if (r.scene != std::string(scene)) continue;
                // English is the fallback here: a language added to the outer loop without a
                // column and a branch of its own would be compared with the English text.
                const char* want = l == "RU" ? r.ru : l == "DE" ? r.de : l == "FR" ? r.fr : r.en;
                // A mismatch does not end the loop, so one run lists every wrong text. The message
                // names the label, and the trace adds the language and scene, as in "DE Game".
                EXPECT_EQ(text(h, r.label), want) << r.label;
            }
        }
    }
}

// French sets a space before ? ! : and ; : a no-break one (U+00A0 before the colon, the narrow
// U+202F before the others), so that a line never begins with the mark alone.
TEST(Texts, FrenchMarksStayOnTheLineOfTheirWord) {
    std::vector<std::string> french;
    for (const Row& r : kTexts) french.push_back(r.fr);
    for (const game::HowToPlayLine& l : game::kAboutLines) french.push_back(l.fr);
    for (const game::HowToPlayLine& l : game::kHowToPlay) french.push_back(l.fr);
    const engine::QuitCard quit = game::HoumeGameScript::quitCard("FR");
    const engine::QuitCard away = game::StartGameScript::awayCard("FR");
    const engine::ShareNotices notices = game::HoumeGameScript::shareNotices("FR");
    for (const std::string& t :
         {quit.title, quit.text, away.title, away.text, notices.copied, notices.failed, game::HoumeGameScript::shareText("FR"),
          game::VideoCardScript::titleText("FR"), game::VideoCardScript::hintText("FR"), game::StartGameScript::sidewaysCard("FR"),
          std::string(game::BoardHintScript::noMovesText("FR")), game::BonusScript::hintText("FR")})
        french.push_back(t);
    for (const std::string& t : french) {
        for (const char* plain : {" ?", " !", " :", " ;"}) EXPECT_EQ(t.find(plain), std::string::npos) << t;
        for (std::size_t at = t.find_first_of("?!;"); at != std::string::npos; at = t.find_first_of("?!;", at + 1))
            EXPECT_TRUE(at >= 3 && t.compare(at - 3, 3, "\u202F") == 0) << t;
        for (std::size_t at = t.find(':'); at != std::string::npos; at = t.find(':', at + 1))
            EXPECT_TRUE(at >= 2 && t.compare(at - 2, 2, "\u00A0") == 0) << t;
    }
}

}  // namespace
