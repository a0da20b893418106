#include "game/board/money_script.h"

#include <algorithm>

#include "engine/core/behaviour_registry.h"
#include "engine/core/body.h"
#include "game/board/game_script.h"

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
    startMarker = object();
    endMarker = moneytext;
    startTime = time();
    if (endMarker) journeyLength = engine::Vec3::distance(startMarker->position(), endMarker->position());
}

void MoneyScript::update() {
    timer += deltaTime();
    if (timer <= 1) return;
    if (auto* b = object()->get<engine::Body>()) b->gravityScale = 0;
    if (!endMarker || !endMarker->alive()) return;
    // A coin already on the counter has nothing left to cover.
    float f = journeyLength > 0 ? (time() - startTime) * speed / journeyLength : 1.0f;
    f = std::min(f, 1.0f);
    object()->setPosition(engine::Vec3::lerp(startMarker->position(), endMarker->position(), f));
}

void MoneyScript::onTriggerEnter(engine::Object& other) {
    if (other.name != "moneytext" || counted_) return;
    // A coin counts once, even if another area reports it before its removal.
    counted_ = true;
    if (soundOn() && gemsound) newgemsound = instantiate(gemsound);
    if (gs) {
        gs->money = gs->money + 1;
        gs->s = gs->s + 1;
    }
    destroy(object());
}

}  // namespace game
