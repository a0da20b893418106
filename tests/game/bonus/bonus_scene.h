#pragma once
// The daily bonus scene in tests: a harness with the device clock at a fixed moment, entered from
// the home screen's chest as a player enters it, and readers of its cards.
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "game/bonus/bonus_script.h"
#include "game/bonus/new_bon_script.h"
#include "game/bonus/new_bonus_script.h"
#include "tests/game/home/home_scene.h"

namespace bonustest {

using hometest::kNow;
using hometest::options;

// Prize index -> what it pays.
struct Payout {
    const char* key;
    int amount;
};
inline const Payout kPayouts[6] = {{"quantity3", 1}, {"MONEY", 50}, {"quantity0", 1},
                                   {"quantity1", 1}, {"quantity4", 1}, {"quantity2", 1}};

inline std::string face(int prize) { return "bonus/face" + std::to_string(prize); }

struct Bonus : hometest::Home {
    using Home::Home;

    // From the home screen's open chest, through a press on it; the bonus scene's first frame runs.
    void enter() {
        load();
        h.press("Bonushoumebtn");
        if (h.engine().sceneName() != "Bonus") throw std::runtime_error("the chest did not open the bonus scene");
        h.frames(1);
    }
    game::BonusScript& controller() { return get<game::BonusScript>(); }
    engine::Object* cardObject(int i) { return h.find("newbonus" + std::to_string(i)); }
    game::NewBonusScript& card(int i) {
        engine::Object* o = cardObject(i);
        auto* nb = o ? o->get<game::NewBonusScript>() : nullptr;
        if (!nb) throw std::runtime_error("no card newbonus" + std::to_string(i));
        return *nb;
    }
    std::vector<game::NewBonusScript*> cards() {
        std::vector<game::NewBonusScript*> out;
        for (int i = 0; i < 6; ++i)
            if (engine::Object* o = cardObject(i))
                if (auto* nb = o->get<game::NewBonusScript>()) out.push_back(nb);
        return out;
    }
    // Runs until all six cards rest in their slots.
    bool dealt(int maxFrames = 600) {
        return until([&] {
            auto cs = cards();
            if (cs.size() != 6) return false;
            for (auto* c : cs)
                if (c->startb || c->stopb) return false;
            return true;
        }, maxFrames);
    }
    // The card's picture (its back, or the face it shows).
    std::string picture(int i) { return leveltest::sprite(cardObject(i)); }
    // Runs until card i is face up again after turning (its state 4 has just begun).
    bool faceUp(int i, int maxFrames = 300) { return until([&] { return card(i).value == 4; }, maxFrames); }
    int siblingIndex(const std::string& name) {
        engine::Object* o = h.find(name);
        return o ? o->siblingIndex() : -1;
    }
};

}  // namespace bonustest
