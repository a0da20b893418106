#pragma once
// What the game says over every scene while the player's progress cannot be saved.
#include <string>

#include "engine/platform/save_notice.h"

namespace game {

// The notice for a refused save in `lang` (the four-way rule): a full storage has its own words.
std::string saveRefusedText(const std::string& lang, engine::SaveRefusal why);

}  // namespace game
