// Every fixed text of the game's screens in the four languages, scene by scene, as a German or
// French player reads it: one table, so that a translation is checked where it is shown.
#include <gtest/gtest.h>

#include <string>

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

    {"Houmegame", "textlevel", "Уровень: 1", "Level: 1", "Niveau : 1", "Level: 1"},
    {"Houmegame", "opentext", "ОТКРЫТЬ", "ÖFFNEN", "OUVRIR", "OPEN"},
    {"Houmegame", "exittext", "ВЫХОД", "BEENDEN", "QUITTER", "EXIT"},
    {"Houmegame", "voprostext", "Вы действительно хотите покинуть игру?",
     "Bist du sicher, dass du das Spiel verlassen willst?", "Voulez-vous vraiment quitter le jeu ?",
     "Are you sure you want to leave the game?"},
    {"Houmegame", "settingtext", "НАСТРОЙКИ", "EINSTELLUNGEN", "PARAMÈTRES", "SETTINGS"},
    {"Houmegame", "policytext", "Политика конфиденциальности", "Datenschutzerklärung", "Politique de confidentialité",
     "privacy policy"},
    {"Houmegame", "Textads", "Смотреть", "Ansehen", "Regardez", "See"},
    {"Houmegame", "Text100caption", "Мало монет", "Zu wenig", "Pas assez", "Not enough"},
    {"Houmegame", "howtitle", "Как играть", "So wird gespielt", "Comment jouer", "How to play"},
    {"Houmegame", "aboutcount", "375 уровней · 5 бустеров", "375 Level · 5 Booster", "375 niveaux · 5 boosters",
     "375 levels · 5 boosters"},
    {"Houmegame", "aboutmadeby", "Сделано командой Quellivox", "Entwickelt vom Quellivox-Team",
     "Créé par l'équipe Quellivox", "Made by the Quellivox team"},

    {"Game", "leveltextstart", "Уровень 1", "Level 1", "Niveau 1", "Level 1"},
    {"Game", "starttext", "Цель:\nНаберите 1152 очка", "Ziel:\nErreiche 1152 Punkte", "Objectif :\nMarquez 1152 points",
     "Goal:\nScore 1152 points"},
    {"Game", "Pausetext", "ВЫ УВЕРЕНЫ?", "BIST DU SICHER?", "ÊTES-VOUS SÛR ?", "ARE YOU SURE?"},
    {"Game", "levelpassedtext", "УРОВЕНЬ ПРОЙДЕН", "LEVEL GESCHAFFT", "NIVEAU RÉUSSI", "LEVEL PASSED"},
    {"Game", "recordtext", "Ваш рекорд", "Ihr Rekord", "Votre record", "Your record"},
    {"Game", "domoytext", "Домой", "Menü", "Accueil", "Home"},
    {"Game", "daleetext", "Далее", "Weiter", "Suivant", "Further"},
    {"Game", "levelgameovertext", "УРОВЕНЬ ПРОВАЛЕН", "LEVEL GESCHEITERT", "NIVEAU ÉCHOUÉ", "LEVEL FAILED"},
    {"Game", "domoytextbtn", "Домой", "Menü", "Accueil", "Home"},
    {"Game", "replaytextbtn", "Повторить", "Wiederholen", "Rejouer", "Repeat"},
    {"Game", "settingtext", "НАСТРОЙКИ", "EINSTELLUNGEN", "PARAMÈTRES", "SETTINGS"},
    {"Game", "policytext", "Политика конфиденциальности", "Datenschutzerklärung", "Politique de confidentialité",
     "privacy policy"},
    {"Game", "obmenglavtext", "Обменяйте монеты на бонусы", "Tausche Münzen gegen Booster",
     "Échangez vos pièces contre des boosters", "Trade coins for boosters"},
    {"Game", "Textads", "Смотреть", "Ansehen", "Regardez", "See"},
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

}  // namespace
