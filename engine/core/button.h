#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// A pressable control: a release over the object that took the press calls its bound methods.
class Button : public ComponentOf<Button> {
public:
    static constexpr Kind kKind = Kind::Button;
    const char* typeName() const override { return "Button"; }
    struct Binding {
        std::string target;  // object name in the scene file (for the dump)
        std::string method;  // "Class.Method"
        std::function<void()> call;
    };
    std::vector<Binding> onClick;
    bool interactable = true;
    bool pressedLook = false;  // shrinks slightly while held (set by the engine)
};

}  // namespace engine
