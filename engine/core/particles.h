#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A burst of sprites thrown out from the object when it appears: fireworks, debris, sparkles.
// Purely visual: it uses its own random numbers, never the game's.
class Particles : public ComponentOf<Particles> {
public:
    static constexpr Kind kKind = Kind::Particles;
    const char* typeName() const override { return "Particles"; }
    std::string sprite;
    int count = 24;
    float speedMin = 100, speedMax = 300;  // local units per second
    float lifetime = 0.7f;                 // seconds
    float gravity = -200;                  // local units per second squared (y)
    float sizeStart = 20, sizeEnd = 4;     // local units
    Color colorStart, colorEnd{1, 1, 1, 0};
    int sortingOrder = 10;
    unsigned seed = 1;

    struct P {
        Vec2 pos, vel;
        float age = 0, spin = 0, angle = 0;
    };
    std::vector<P> live;  // simulated by the renderer's clock
    bool emitted = false;
};

}  // namespace engine
