#include "game/state/stored_numbers.h"

#include <algorithm>

#include "engine/base/store.h"
#include "game/board/level_table.h"

namespace game {

int storedCount(const engine::Store& store, const std::string& key) { return std::max(0, store.getInt(key)); }

int storedLevel(const engine::Store& store) { return std::clamp(store.getInt("LEVEL"), 1, kLevelCount); }

}  // namespace game
