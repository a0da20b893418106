#pragma once
// When the daily bonus was last taken and when the next one may be taken, as the player-state
// store keeps them: the next-bonus moment in six integer keys ("RewardedYear" … "RewardedSecond")
// and the moment of the last bonus as text under "LastSession", in the one date-time text form
// of engine/platform/device.h. The bonus scene writes them when it pays a prize; the home screen
// reads them back to open the daily chest and to set its countdown clock.
#include <optional>

#include "engine/platform/device.h"

namespace engine {
class Store;
}

namespace game {

// Stores a bonus taken at `taken`: the next bonus may be taken one day later.
void storeBonusTaken(engine::Store& store, const engine::LocalDateTime& taken);

// Whether any next-bonus moment is stored (the presence of "RewardedYear" decides).
bool hasNextBonus(const engine::Store& store);

// The stored next-bonus moment; each absent key falls back to the same component of `now`.
// A stored moment that is no date (a damaged store) gives nullopt.
std::optional<engine::LocalDateTime> storedNextBonus(const engine::Store& store, const engine::LocalDateTime& now);

// The moment of the last bonus, or nullopt when "LastSession" is absent or does not parse.
std::optional<engine::LocalDateTime> storedLastSession(const engine::Store& store);

// A stored next-bonus moment more than one day after `now` comes from a device clock set back
// since the bonus was taken: the bonus then counts as taken at `now` (both moments are stored
// again), so the chest never stays locked more than a day by the clock the device shows now.
// Returns whether the store changed.
bool clampNextBonus(engine::Store& store, const engine::LocalDateTime& now);

// The time from the last bonus to `now`, never negative (a last bonus ahead of `now` counts as
// taken at `now`); nullopt when no last bonus is stored or it does not parse.
std::optional<engine::TimeSpan> timeSinceLastBonus(const engine::Store& store, const engine::LocalDateTime& now);

}  // namespace game
