#include "game/state/stored_numbers.h"

#include <algorithm>

#include "engine/base/store.h"

namespace game {

int storedCount(const engine::Store& store, const std::string& key) { return std::max(0, store.getInt(key)); }

int storedLevel(const engine::Store& store) { return std::max(1, store.getInt("LEVEL")); }

}  // namespace game
