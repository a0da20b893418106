// MoneyScript: one coin of the coin shower (an inherited name; see docs/glossary.md).
#include "game/board/money_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/body.h"
#include "game/board/game_script.h"
#include "game/state/marker_move.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(MoneyScript);

void MoneyScript::describe(engine::Fields& f) {
    f.ref("gs", gs);
    f.object("moneytext", moneytext);
    f.object("gemsound", gemsound);
    f.object("newgemsound", newgemsound);
    f.field("timer", timer);
    f.object("startMarker", startMarker);
    f.object("endMarker", endMarker);
    f.field("speed", speed);
    f.field("startTime", startTime);
    f.field("journeyLength", journeyLength);
}

void MoneyScript::start() {
    gs = findOfType<GameScript>();
    moneytext = find("moneytext");
    gemsound = find("gemsound");
    // The coin is its own start marker, so the journey is set up from wherever it is when start
    // runs.
    startMarker = object();
    endMarker = moneytext;
    if (endMarker) beginJourney(*startMarker, *endMarker, time(), startTime, journeyLength);
}

void MoneyScript::update() {
    timer += deltaTime();
    // For the first second the coin is left to its body. After that gravity is zeroed, so it
    // cannot pull against the move towards the text.
    if (timer <= 1) return;
    if (auto* b = object()->get<engine::Body>()) b->gravityScale = 0;
    // Checked each frame because the target may be missing or destroyed while the coin is under
    // way; the coin then gets no further move.
    if (!endMarker || !endMarker->alive()) return;
    moveTowardsMarker(*startMarker, *endMarker, time(), startTime, speed, journeyLength);
}

void MoneyScript::onTriggerEnter(engine::Object& other) {
    if (other.name != "moneytext" || counted_) return;
    // A coin counts once, even if another area reports it before its removal.
    counted_ = true;
    if (soundOn() && gemsound) newgemsound = instantiate(gemsound);
    // Both money and s go up by one per coin. Without a GameScript nothing is counted, but the
    // coin is still removed.
    if (gs) {
        gs->money = saturatingAdd(gs->money, 1);
        gs->s = saturatingAdd(gs->s, 1);
    }
    destroy(object());
}

}  // namespace game
