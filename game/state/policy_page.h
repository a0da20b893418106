#pragma once
// The privacy policy pages, opened in the system browser at the addresses of the game's settings:
// the policy scene's read button and the home screen's policy link open the policy page, the level
// scene's settings panel the level policy page.
#include "engine/platform/device.h"

namespace game {

inline void openPolicyPage(engine::Device& device) { device.openPage(engine::Page::Policy); }

inline void openLevelPolicyPage(engine::Device& device) { device.openPage(engine::Page::LevelPolicy); }

}  // namespace game
