// What the bot reads of the level scene (see level_view.h).
#include "app/bot/level_view.h"

#include <cmath>

#include "engine/core/body.h"

namespace app {

using namespace engine;

// findBehaviour() passes over inactive objects, so a behaviour that is inactive now gives an empty
// probe for as long as this view lives. Without GameScript the two grids stay null, so complete()
// must hold before name(), board() or settled() is called.
LevelView::LevelView(Engine& e)
    : gs(findBehaviour(e, "GameScript")),
      ps(findBehaviour(e, "PanelScript")),
      ss(findBehaviour(e, "ScoreScript")),
      ls(findBehaviour(e, "LevelsScript")),
      cs(findBehaviour(e, "ChoiceScript")),
      rocket(findBehaviour(e, "RocketScript")),
      rocket2(findBehaviour(e, "Rocket2Script")),
      hammer(findBehaviour(e, "Hammer4Script")) {
    cells = gs.objectGrid("gemstile");
    tiles = gs.objectGrid("gemstile2");
}

bool LevelView::complete() const {
    // The choice, rocket and hammer probes may be missing: their flags then read false and
    // boostersIdle() takes them as idle.
    return gs.found() && ps.found() && ss.found() && ls.found() && cells && tiles && cells->width() == bot::kColumns &&
           cells->height() == bot::kRows;
}

std::string LevelView::name(int x, int y) const {
    Object* c = (*cells)(x, y);
    return c ? c->name : "null";
}

bot::Board LevelView::board() const {
    bot::Board b;
    for (int x = 0; x < bot::kColumns; ++x)
        for (int y = 0; y < bot::kRows; ++y) b.set(x, y, bot::Board::kindOfName(name(x, y)));
    return b;
}

bool LevelView::settled() const {
    static const char* busy[] = {"probool", "prov", "startbool", "state", "movex", "movepro", "movepro2", "state2",
                                 "movepro3", "movepro4", "movepro5", "levelpassed", "gameoverbool"};
    for (const char* f : busy)
        if (gs.flag(f)) return false;
    if (!playOpen()) return false;
    for (int x = 0; x < bot::kColumns; ++x)
        for (int y = 0; y < bot::kRows; ++y) {
            const std::string n = name(x, y);
            if (n == "0" || n == "8") return false;
            // A cell directly over a "9" that is not itself "9" counts as a fall still to come.
            if (y > 0 && n != "9" && name(x, y - 1) == "9") return false;
            // A kind above 0 also means that the cell is not null, which tileAtRestOn() needs.
            if (bot::Board::kindOfName(n) && !tileAtRestOn((*cells)(x, y))) return false;
        }
    return true;
}

bool LevelView::boostersIdle(Engine& e) const {
    if (cs.flag("abool") || cs.number("a") != 0 || cs.number("b") != 0 || cs.flag("roketbool") || cs.flag("roketbool2"))
        return false;
    if (rocket.flag("t") || rocket2.flag("t2") || hammer.flag("sbool") || hammer.flag("time")) return false;
    for (const char* piece : {"newsixgobj", "ng0", "ng1", "ng2", "ng3", "ng4"})
        if (e.find(piece)) return false;
    return true;
}

bool LevelView::tileAtRestOn(Object* cell) const {
    Vec3 c = cell->position();
    for (Object* t : tiles->raw()) {
        if (!t || !t->alive() || !t->activeInHierarchy() || t->name != cell->name) continue;
        Vec3 p = t->position();
        // The first live tile of the cell's name within these distances decides. One that is 0.06
        // too high is passed over, and with no other match the cell counts as not at rest.
        if (std::fabs(p.x - c.x) >= 0.1f || std::fabs(p.y - c.y) >= 0.05f) continue;
        Body* b = t->get<Body>();
        // A tile without a Body counts as at rest.
        return !b || b->velocity.length() < 0.05f;
    }
    return false;
}

}  // namespace app
