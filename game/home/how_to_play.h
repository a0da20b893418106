#pragma once
// The how-to-play lines of the about panel, in the four languages: the goal, groups, column
// closing, the five boosters and the coins. Each line belongs to the label of the same name.
#include <array>
#include <string>

namespace engine {
class Engine;
}

namespace game {

struct HowToPlayLine {
    const char* label;
    const char* ru;
    const char* de;
    const char* fr;
    const char* en;
};

extern const std::array<HowToPlayLine, 10> kHowToPlay;

// Sets every how-to-play label of the scene in the language `lang` (four-way rule).
void setHowToPlayTexts(engine::Engine& e, const std::string& lang);

}  // namespace game
