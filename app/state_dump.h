#pragma once
// The state dump: one JSON object with the scene, the frame, the time, the store, every object
// (with its pictures, texts, sounds and the described fields of its behaviours) and the run's
// events.
#include <nlohmann/json.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace app {

nlohmann::json stateDump(engine::Engine& e);
// The described fields of one behaviour: references as object ids (null when none or gone),
// grids as nested arrays [x][y].
nlohmann::json describedFields(engine::Behaviour& b);

}  // namespace app
