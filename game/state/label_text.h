#pragma once
// Setting the text of an object's label, for objects that may be missing from a scene.
#include <string>

#include "engine/core/label.h"
#include "engine/core/object.h"

namespace game {

inline void setLabelText(engine::Object* o, const std::string& text) {
    if (!o) return;
    if (auto* l = o->get<engine::Label>()) l->text = text;
}

}  // namespace game
