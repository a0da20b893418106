#pragma once
// The privacy policy page: the address comes from the game's settings and opens in the system
// browser. The policy scene's read button and the home screen's policy link both go through here.
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/platform/runtime.h"

namespace game {

inline void openPolicyPage(engine::Device& device) {
    const engine::Runtime* rt = engine::Runtime::current();
    device.openUrl(rt ? rt->settings().policyUrl : std::string());
}

}  // namespace game
