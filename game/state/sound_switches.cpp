// The game's sound switches: "SOUND" and "MUSIC" in the store, "OFF" when the player turned one off.
#include "engine/core/behaviour.h"

namespace game {
namespace {

// Named for the engine's sound helpers when the program starts, before any scene loads.
const bool kNamed = [] {
    engine::setSoundSwitches({"SOUND", "MUSIC", "OFF"});
    return true;
}();

}  // namespace
}  // namespace game
