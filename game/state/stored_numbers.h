#pragma once
// The game's sums of coins, stocks, score, record and level, and how it reads those numbers from
// the player-state store. Every sum is held at the int limits rather than wrapped round (a damaged
// or long-lived store can hold numbers near them); a coin balance, a stock or the record read below
// 0 counts as 0, a level below 1 as level 1 and one past the table as its last level, for what is
// shown and what is bought alike. A key whose stored value the store could not read is absent.
#include <climits>
#include <string>

namespace engine {
class Store;
}

namespace game {

// a + b, held at INT_MIN and INT_MAX.
constexpr int saturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + static_cast<long long>(b);
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// A stored count (the coin balance "MONEY", a stock "quantityN", the best score "RECORD"): 0 when
// absent or below 0.
int storedCount(const engine::Store& store, const std::string& key);

// The stored "LEVEL" within the level table: 1 when absent or below 1, the last level when past it.
int storedLevel(const engine::Store& store);

}  // namespace game
