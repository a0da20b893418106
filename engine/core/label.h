#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A line (or lines, split at "\n" and wrapped to the box width) of text.
class Label : public ComponentOf<Label> {
public:
    static constexpr Kind kKind = Kind::Label;
    enum class Align { Left, Center, Right };
    const char* typeName() const override { return "Label"; }
    std::string text;
    float fontSize = 30;     // local units
    Color color;
    Align align = Align::Center;
    bool bold = true;
    Vec2 size{400, 100};     // box in local units: lines wrap at the width
    int sortingOrder = 0;
    bool outline = false;    // a dark outline for text over busy pictures
    // Drawn on its lines as written (no wrapping), smaller than fontSize where a language's text
    // would not fit the box: captions and titles stay whole in every language. fontSize itself
    // does not change.
    bool fit = false;
};

}  // namespace engine
