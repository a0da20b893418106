// Pictures of the daily bonus scene, for a look by eye: while dealing, the pressed card face up,
// after the reveal of the others, and with the prize object up. They are written only when
// QV_BONUS_SHOTS names a folder; the checks are that they can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/game/bonus/bonus_scene.h"

namespace {

TEST(BonusPictures, DealingPressedRevealedAndPaid) {
    const char* dir = std::getenv("QV_BONUS_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set QV_BONUS_SHOTS to a folder to write the pictures";
    const std::string out = dir;
    for (const char* lang : {"EN", "RU", "FR"}) {
        bonustest::Bonus t(bonustest::options(lang));
        auto shot = [&](const std::string& name) {
            std::string error;
            EXPECT_TRUE(t.h.screenshot(out + "/" + name + "-" + lang + ".png", &error)) << name << ": " << error;
        };
        t.enter();
        t.h.seconds(0.9);
        shot("1-dealing");
        ASSERT_TRUE(t.dealt());
        shot("2-dealt");
        t.h.press("newbonus3");
        ASSERT_TRUE(t.faceUp(3));
        shot("3-face-up");
        t.h.seconds(1.4);
        shot("4-revealed");
        ASSERT_TRUE(t.until([&] { return t.h.find("newgob") != nullptr; }));
        t.h.seconds(0.4);
        shot("5-prize");
        t.h.seconds(2);
        shot("6-after");
    }
}

}  // namespace
