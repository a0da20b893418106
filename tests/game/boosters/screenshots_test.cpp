// Pictures of the boosters at work, for a look by eye: a rocket in flight, the gem choice panel
// open, a kind token carried over the board and the hammer mid-swing. They are written only when
// QV_LEVEL_SHOTS names a folder; the checks are that the pictures can be made.
#include <cstdlib>

#include "tests/game/boosters/booster_fixture.h"

namespace boostertest {
namespace {

class BoosterPictures : public BoosterTest {};

TEST_F(BoosterPictures, KeyMoments) {
    const char* dir = std::getenv("QV_LEVEL_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set QV_LEVEL_SHOTS to a folder to write the pictures";
    const std::string out = dir;
    auto shot = [&](const std::string& name) {
        std::string error;
        EXPECT_TRUE(h().screenshot(out + "/" + name + ".png", &error)) << name << ": " << error;
    };
    // The column rocket half-way up column 6, the row rocket armed beside its icon.
    tap("rocketimg");
    lv().pressCell(6, 0);
    h().frames(38);
    tap("rocketleftimg");
    shot("boosters-1-rocket-in-flight");
    lv().until([] { return !rs().t; }, 120);
    tap("rocketleftimg");

    openPanel();
    shot("boosters-2-gem-choice-panel");

    Vec2 button = at("g4");
    Vec2 finger = fingerFor(cellAt(2, 6));
    h().down(button.x, button.y);
    for (int i = 1; i <= 6; ++i) h().move(button.x + (finger.x - button.x) * i / 6, button.y + (finger.y - button.y) * i / 6);
    h().frames(8);
    shot("boosters-3-token-carried");
    h().up(finger.x, finger.y);
    h().frames(10);

    // The six-gem piece on its way, then the hammer swinging back over the board.
    Vec2 icon = at("sixgemsimg");
    Vec2 six = fingerFor(cellAt(7, 3));
    h().down(icon.x, icon.y);
    h().move(six.x, six.y - 0.5f);
    h().move(six.x, six.y);
    shot("boosters-4-six-gem-carried");
    h().up(six.x, six.y);
    h().frames(10);
    Vec2 off = strikeOffset();
    Vec2 target = cellAt(4, 4);
    Vec2 hammerIcon = at("hammerimg");
    h().down(hammerIcon.x, hammerIcon.y);
    h().move(target.x - off.x, target.y - off.y - 0.5f);
    h().move(target.x - off.x, target.y - off.y);
    h().up(target.x - off.x, target.y - off.y);
    h().frames(30);
    shot("boosters-5-hammer-swinging");
    lv().until([] { return cs().a == 3; }, 60);
    h().frames(2);
    shot("boosters-6-hammer-blow");
    h().seconds(1.5);
    shot("boosters-7-after");
}

}  // namespace
}  // namespace boostertest
