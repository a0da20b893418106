#pragma once
// The texts of the about panel, in the four languages: the lines under the about picture (what
// the game is, who made it, the program's version) and the how-to-play (the goal, groups, column
// closing, walls, the five boosters, the coins, the pause and the back key). Each line belongs to
// the label of the same name.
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

// Under the picture; the last one is followed by the program's version.
extern const std::array<HowToPlayLine, 4> kAboutLines;
extern const std::array<HowToPlayLine, 13> kHowToPlay;

// The version the program was built as ("0.12.0").
const char* programVersion();

// The text of an about line or how-to-play line in the language `lang` (four-way rule).
std::string aboutText(const HowToPlayLine& line, const std::string& lang);

// Sets every about and how-to-play label of the scene in the language `lang`.
void setHowToPlayTexts(engine::Engine& e, const std::string& lang);

}  // namespace game
