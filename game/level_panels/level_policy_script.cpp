/*
 * Publishes ReadPolicy as a named operation for the scene and passes the device to
 * openLevelPolicyPage(); it keeps no state.
 */
#include "game/level_panels/level_policy_script.h"

#include "engine/core/behaviour_registry.h"
#include "game/state/policy_page.h"

namespace game {

QV_BEHAVIOUR(LevelPolicyScript);

void LevelPolicyScript::describe(engine::Fields& f) { f.method("ReadPolicy", [this] { ReadPolicy(); }); }

void LevelPolicyScript::ReadPolicy() { openLevelPolicyPage(device()); }

}  // namespace game
