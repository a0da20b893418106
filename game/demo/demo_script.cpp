/*
 * Drops a new box into the scene on each DropBox call: a copy of boxTemplate is made under boxes,
 * placed at a random x and numbered; without a template only the click sounds.
 */
#include "game/demo/demo_script.h"

#include "engine/core/behaviour_registry.h"

namespace game {

QV_BEHAVIOUR(DemoScript);

void DemoScript::describe(engine::Fields& f) {
    f.object("boxTemplate", boxTemplate);
    f.object("boxes", boxes);
    f.object("click", click);
    f.field("spawnHeight", spawnHeight);
    f.field("spawnSpread", spawnSpread);
    f.field("dropped", dropped);
    f.method("DropBox", [this] { DropBox(); });
}

void DemoScript::DropBox() {
    playSound(click);
    if (!boxTemplate) return;
    engine::Object* box = instantiate(boxTemplate, boxes);
    box->setLocalPosition({random().range(-spawnSpread, spawnSpread), spawnHeight, 0});
    // Counts up first, so the first box is box1.
    box->name = "box" + std::to_string(++dropped);
}

}  // namespace game
