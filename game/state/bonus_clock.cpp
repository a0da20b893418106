#include "game/state/bonus_clock.h"

#include <array>

#include "engine/base/store.h"

namespace game {
namespace {

constexpr std::array<const char*, 6> kNextBonusKeys{"RewardedYear",   "RewardedMonth",  "RewardedDay",
                                                    "RewardedHour",   "RewardedMinute", "RewardedSecond"};

// The pointers lead into `t` itself: writing through them changes the caller's value, and they
// hold only while it lives.
std::array<int*, 6> parts(engine::LocalDateTime& t) { return {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second}; }

}  // namespace

void storeBonusTaken(engine::Store& store, const engine::LocalDateTime& taken) {
    engine::LocalDateTime next = taken.addDays(1);
    const auto fields = parts(next);
    for (std::size_t i = 0; i < kNextBonusKeys.size(); ++i) store.setInt(kNextBonusKeys[i], *fields[i]);
    store.setString("LastSession", engine::formatDateTime(taken));
}

bool hasNextBonus(const engine::Store& store) { return store.has(kNextBonusKeys[0]); }

std::optional<engine::LocalDateTime> storedNextBonus(const engine::Store& store, const engine::LocalDateTime& now) {
    engine::LocalDateTime t = now;
    const auto fields = parts(t);
    for (std::size_t i = 0; i < kNextBonusKeys.size(); ++i)
        if (store.has(kNextBonusKeys[i])) *fields[i] = store.getInt(kNextBonusKeys[i]);
    // Mixed stored and current parts can form an impossible date: a stored month 2 with no stored
    // day, read on the 31st, gives 31 February.
    if (!t.isValid()) return std::nullopt;
    return t;
}

std::optional<engine::LocalDateTime> storedLastSession(const engine::Store& store) {
    if (!store.has("LastSession")) return std::nullopt;
    return engine::parseDateTime(store.getString("LastSession"));
}

bool clampNextBonus(engine::Store& store, const engine::LocalDateTime& now) {
    if (!hasNextBonus(store)) return false;
    const auto next = storedNextBonus(store, now);
    // Exactly one day ahead passes, so a bonus just taken is not written again.
    if (!next || *next <= now.addDays(1)) return false;
    storeBonusTaken(store, now);
    return true;
}

std::optional<engine::TimeSpan> timeSinceLastBonus(const engine::Store& store, const engine::LocalDateTime& now) {
    const auto last = storedLastSession(store);
    if (!last) return std::nullopt;
    engine::TimeSpan since = now - *last;
    if (since.totalSeconds < 0) since.totalSeconds = 0;
    return since;
}

}  // namespace game
