/*
 * Prints the drop timer and wall count on levels 1 and 254 for ten frames from the drop's start,
 * then once at frame 50; it asserts nothing.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "tests/game/level/level_scene.h"
TEST(Probe, Drop) {
  for (int level : {1, 254}) {
    qvtest::LevelFixture lv({.ints = {{"LEVEL", level}}});
    lv.until([&] { return lv.nss().startnewstena; });
    for (int i = 0; i < 10; ++i) { printf("L%d f%lld timer %.9g walls %zu\n", level, lv.h.engine().frameCount(), lv.nss().timer, leveltest::walls(lv.h).size()); lv.h.frames(1); }
    for (int i = 0; i < 40; ++i) lv.h.frames(1);
    printf("L%d f%lld timer %.9g walls %zu\n", level, lv.h.engine().frameCount(), lv.nss().timer, leveltest::walls(lv.h).size());
  }
}
