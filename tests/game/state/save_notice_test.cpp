// A save the disk refuses is never taken for a success: over every scene the game says so in its
// language, for as long as the saves are refused, and the words go once a save lands.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/base/safe_file.h"
#include "engine/render/renderer.h"
#include "game/state/save_notice.h"
#include "tests/game/home/home_scene.h"

namespace {

using engine::SaveRefusal;

struct Words {
    const char* lang;
    const char* full;
    const char* other;
};

const Words kWords[] = {
    {"RU", "Не удалось сохранить прогресс: память устройства заполнена", "Не удалось сохранить прогресс. Попробуем ещё раз."},
    {"DE", "Der Fortschritt konnte nicht gespeichert werden: Der Gerätespeicher ist voll",
     "Der Fortschritt konnte nicht gespeichert werden. Es wird erneut versucht."},
    {"FR", "La progression n'a pas pu être enregistrée : le stockage de l'appareil est plein",
     "La progression n'a pas pu être enregistrée. Un nouvel essai suivra."},
    {"EN", "Progress could not be saved: the device's storage is full", "Progress could not be saved. It will be tried again."},
};

TEST(SaveNotice, ShowsInEveryLanguageAndSceneWhileSavesAreRefusedAndGoesOnceOneLands) {
    for (const Words& w : kWords) {
        for (const char* scene : {"Houmegame", "Game", "Bonus"}) {
            for (int errorCode : {ENOSPC, EIO}) {
                SCOPED_TRACE(std::string(w.lang) + " " + scene + " errno " + std::to_string(errorCode));
                hometest::Home t(hometest::options(w.lang, {}, {{"POLICY", "OFF"}}));
                t.h.loadScene(scene);
                t.h.frames(2);
                engine::Renderer& r = t.h.runtime().renderer();
                engine::Store& st = t.h.store();
                bool refuses = true;
                st.setFileWriter([&](const std::filesystem::path& f, const std::string& data, std::string* error, int* code) {
                    if (!refuses) return engine::saveFile(f.string(), data, error, {}, code);
                    *error = "refused";
                    *code = errorCode;
                    return false;
                });
                EXPECT_FALSE(r.noticeShowing());

                st.setInt("MONEY", 77);
                t.h.frames(1);
                const std::string expected = errorCode == ENOSPC ? w.full : w.other;
                EXPECT_EQ(st.refusal(), errorCode == ENOSPC ? SaveRefusal::StorageFull : SaveRefusal::Failed);
                EXPECT_TRUE(r.noticeShowing());
                EXPECT_EQ(r.notice(), expected);
                t.h.seconds(10);  // it stays up for as long as the saves are refused
                EXPECT_TRUE(r.noticeShowing());
                EXPECT_EQ(r.notice(), expected);

                refuses = false;
                t.h.seconds(3.1);  // the next try lands
                EXPECT_EQ(st.refusal(), SaveRefusal::None);
                EXPECT_FALSE(st.dirty());
                t.h.seconds(0.5);
                EXPECT_FALSE(r.noticeShowing()) << "gone once a save landed";
                st.setFileWriter({});
            }
        }
    }
}

// The browser's storage refuses what was written: the same words until it says a save landed; a
// notice of the platform's own (a shared text copied) shows over them for its time.
TEST(SaveNotice, APlatformRefusalShowsUntilThePlatformSaysASaveLandedAndGivesWayToOtherNotices) {
    hometest::Home t(hometest::options("DE", {}, {{"POLICY", "OFF"}}));
    t.load();
    t.h.frames(2);
    engine::Renderer& r = t.h.runtime().renderer();
    engine::Store& st = t.h.store();
    st.saveRefused(SaveRefusal::Unavailable);
    t.h.frames(1);
    EXPECT_EQ(r.notice(), "Der Fortschritt konnte nicht gespeichert werden. Es wird erneut versucht.");
    r.setNotice("In die Zwischenablage kopiert", 2.5);
    t.h.frames(1);
    EXPECT_EQ(r.notice(), "In die Zwischenablage kopiert");
    t.h.seconds(3);
    EXPECT_EQ(r.notice(), "Der Fortschritt konnte nicht gespeichert werden. Es wird erneut versucht.");
    st.saveRefused(SaveRefusal::StorageFull);
    t.h.frames(1);
    EXPECT_EQ(r.notice(), "Der Fortschritt konnte nicht gespeichert werden: Der Gerätespeicher ist voll");
    st.saveLanded();
    t.h.seconds(0.5);
    EXPECT_FALSE(r.noticeShowing());
}

}  // namespace
