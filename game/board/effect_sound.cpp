/*
 * Plays the sound of copied objects on waking, leaving templates silent.
 */
#include "game/board/effect_sound.h"

#include "engine/core/behaviour_registry.h"

namespace game {

QV_BEHAVIOUR(EffectSound);

void EffectSound::awake() {
    if (object()->isCopy()) playSound(object());
}

}  // namespace game
