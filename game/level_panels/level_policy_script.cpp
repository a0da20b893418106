#include "game/level_panels/level_policy_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/platform/device.h"
#include "engine/platform/runtime.h"

namespace game {

QV_BEHAVIOUR(LevelPolicyScript);

void LevelPolicyScript::describe(engine::Fields& f) { f.method("ReadPolicy", [this] { ReadPolicy(); }); }

void LevelPolicyScript::ReadPolicy() {
    const engine::Runtime* rt = engine::Runtime::current();
    if (!rt || rt->settings().levelPolicyUrl.empty()) {
        log("no level policy page is set");
        return;
    }
    device().openUrl(rt->settings().levelPolicyUrl);
}

}  // namespace game
