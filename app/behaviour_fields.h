#pragma once
// Reading the game's behaviours by their class and field names, through the field tables they
// describe, so the driver's tools need none of the game's headers: the bot, the soak and the
// driver's `cell` find the board, the panels and the score this way.
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/grid.h"

namespace app {

// The first behaviour of that class on an active object (nullptr when none).
engine::Behaviour* findBehaviour(const engine::Engine& e, const std::string& typeName);

// The fields of one behaviour, found once; the pointers stay good while the behaviour lives.
class FieldProbe {
public:
    FieldProbe() = default;
    explicit FieldProbe(engine::Behaviour* b);

    bool found() const { return behaviour_ != nullptr; }
    engine::Behaviour* behaviour() const { return behaviour_; }

    // nullptr when the behaviour has no such field of that type.
    bool* boolean(const std::string& name) const { return get(bools_, name); }
    int* integer(const std::string& name) const { return get(ints_, name); }
    std::string* text(const std::string& name) const { return get(texts_, name); }
    engine::Grid<engine::Object*>* objectGrid(const std::string& name) const { return get(grids_, name); }

    // Shorthands reading a value, with a fallback when the field is missing.
    bool flag(const std::string& name, bool otherwise = false) const {
        bool* b = boolean(name);
        return b ? *b : otherwise;
    }
    int number(const std::string& name, int otherwise = 0) const {
        int* i = integer(name);
        return i ? *i : otherwise;
    }

private:
    template <class T>
    static T* get(const std::map<std::string, T*>& m, const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? nullptr : it->second;
    }
    friend class ProbeCollector;
    engine::Behaviour* behaviour_ = nullptr;
    std::map<std::string, bool*> bools_;
    std::map<std::string, int*> ints_;
    std::map<std::string, std::string*> texts_;
    std::map<std::string, engine::Grid<engine::Object*>*> grids_;
};

}  // namespace app
