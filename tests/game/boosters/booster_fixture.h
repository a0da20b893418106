#pragma once
// The level-play fixture with the booster bar put back to rest before every test, and the
// gestures a player makes with the boosters, all through the pointer: presses on the bar's icons
// and buttons, drags from the bar onto the board, presses on board cells.
#include <cmath>
#include <string>
#include <vector>

#include "game/actions/gems_v_script.h"
#include "game/actions/hammer4_script.h"
#include "game/level_panels/obmen_script.h"
#include "tests/game/play/play_fixture.h"

namespace boostertest {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
using playtest::Board;

// The hammer's swing at 60 frames a second: it ends where the forward swing first passes +47.2°,
// which from the scene's start and from every later rest is +50°.
constexpr float kStrikeDegrees = 50.0f;

class BoosterTest : public playtest::PlayTest {
protected:
    static void SetUpTestSuite() {
        PlayTest::SetUpTestSuite();
        sprites().clear();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) sprites().push_back(lv().tile(x, y)->get<engine::Image>()->sprite);
        Object* hammer = h().find("hammer4");
        hammerStart() = hammer->localRotation();
    }
    void SetUp() override { reset(); }
    // The board and the bar back to rest (for each case of a table).
    static void reset() {
        restore();
        restoreBoosters();
    }

    // The bar at rest: rockets and hammer parked, no panel, no token or piece, every stock 3,
    // the tiles with the level's own pictures.
    static void restoreBoosters() {
        auto& e = h().engine();
        for (Object* o : e.liveObjects())
            if (o->name == "newsixgobj" || o->name.rfind("ng", 0) == 0) e.destroy(o);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) lv().tile(x, y)->get<engine::Image>()->sprite = sprites()[size_t(y * 10 + x)];
        game::ChoiceScript& c = cs();
        c.a = 0;
        c.abool = c.gemsbool = c.sixbool = c.roketbool = c.roketbool2 = false;
        c.b = 0;
        c.scaleY = 0;
        c.color = 1;
        c.newgbj = c.newsixgobj = nullptr;
        Vec3 s = c.Gemsv->localScale();
        c.Gemsv->setLocalScale({s.x, 0, s.z});
        Object* hammer = h().find("hammer4");
        hammer->setPosition({-7, 0, hammer->position().z});
        hammer->setLocalRotation(hammerStart());
        hammer->get<engine::Image>()->color = {1, 1, 1, 1};
        hammer->get<engine::CircleArea>()->enabled = false;
        auto* h4 = hammer->get<game::Hammer4Script>();
        h4->bbool = h4->sbool = h4->time = false;
        h4->timer = 0;
        for (const char* name : {"newrocket", "newrocket2", "flicker", "flicker2"})
            if (Object* o = e.findIncludingInactive(name)) o->get<engine::Image>()->color = {1, 1, 1, 1};
        Object* col = e.find("newrocket");
        col->setPosition({-5, 0, col->position().z});
        col->get<game::RocketScript>()->color = 1;
        Object* row = e.find("newrocket2");
        row->setPosition({-5, 1, row->position().z});
        for (int i = 0; i < 5; ++i) setStock(i, 3);
        // The exchange shut (a tap on a "+" opens it), as its closing leaves it.
        game::ObmenScript& ex = exchange();
        ex.aaa = 0;
        ex.scaleX = ex.scaleY = ex.color = 0;
        Vec3 es = ex.object()->localScale();
        ex.object()->setLocalScale({0, 0, es.z});
        if (ex.black) {
            ex.black->get<engine::Image>()->color = {1, 1, 1, 0};
            ex.black->setActive(false);
        }
        h().frames(4);  // anything destroyed above is gone, the moved areas seen by the contact pass
    }

    static std::vector<std::string>& sprites() {
        static std::vector<std::string> s;
        return s;
    }
    static engine::Quat& hammerStart() {
        static engine::Quat q;
        return q;
    }

    static void setStock(int i, int n) {
        h().store().setInt("quantity" + std::to_string(i), n);
        game::ChoiceScript::showStock(cs().quantity_text[size_t(i)], n);
    }
    static int stock(int i) { return h().store().getInt("quantity" + std::to_string(i)); }
    static engine::Label* stockLabel(int i) { return cs().quantity_text[size_t(i)]->get<engine::Label>(); }

    static Object* rocket() { return h().find("newrocket"); }
    static Object* rocket2() { return h().find("newrocket2"); }
    static Object* hammer() { return h().find("hammer4"); }
    static game::ObmenScript& exchange() { return *h().engine().findOfType<game::ObmenScript>(); }
    static game::RocketScript& rs() { return *rocket()->get<game::RocketScript>(); }
    static game::Rocket2Script& rs2() { return *rocket2()->get<game::Rocket2Script>(); }
    static float panelScale() { return cs().Gemsv->localScale().y; }

    static Vec2 at(const Object* o) { return o->position().xy(); }
    static Vec2 at(const std::string& name) { return at(h().find(name)); }
    static Vec2 cellAt(int x, int y) { return at(lv().cell(x, y)); }

    // Pointer down at p, one frame, up, one frame.
    static void tap(Vec2 p) {
        h().down(p.x, p.y);
        h().up(p.x, p.y);
    }
    static void tap(const std::string& name) { tap(at(name)); }
    // Pointer down at `from`, a drag in a few steps to `to`, the release there.
    static void drag(Vec2 from, Vec2 to, int steps = 4) {
        h().down(from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            float f = float(i) / float(steps);
            h().move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
        }
        h().up(to.x, to.y);
    }

    // A kind token and the six-gem piece ride one unit above the finger: the finger that puts
    // one on the point p.
    static Vec2 fingerFor(Vec2 p) { return {p.x, p.y - 1}; }

    // Opens the gem choice panel from its icon and waits until it is fully open.
    static void openPanel() {
        tap("gemsimg");
        lv().until([] { return cs().b == 2; }, 30);
    }
    // A token of kind button i dragged so that it lets go at the point p.
    static void dropToken(int i, Vec2 p) {
        openPanel();
        drag(at("g" + std::to_string(i)), fingerFor(p));
    }
    static void dropSixPiece(Vec2 p) { drag(at("sixgemsimg"), fingerFor(p)); }

    // Where the head's area lies at the strike, seen from the finger that let the hammer go.
    static Vec2 strikeOffset() {
        Object* hm = hammer();
        auto* area = hm->get<engine::CircleArea>();
        Vec3 s = hm->lossyScale();
        Vec3 head = engine::Quat::fromZDegrees(kStrikeDegrees).rotate({area->offset.x * s.x, area->offset.y * s.y, 0});
        return {head.x, head.y + 1};
    }
    static Vec2 headNow() {
        Object* hm = hammer();
        auto* area = hm->get<engine::CircleArea>();
        return hm->transformPoint({area->offset.x, area->offset.y, 0}).xy();
    }
    // The hammer picked up from its icon, carried so that its blow lands on p, and let go; then
    // frames until the swing is over and the hammer parked.
    static void hammerOn(Vec2 p) {
        Vec2 off = strikeOffset();
        drag(at("hammerimg"), {p.x - off.x, p.y - off.y});
        lv().until([] { return cs().a == 0; }, 200);
    }

    // Frames until the tiles have come to rest on their cells (at most maxFrames); then what
    // boardMismatch finds ("" when every tile lies where its cell says).
    static std::string mismatchAtRest(int maxFrames = 150) {
        lv().until([] { return boardMismatch().empty(); }, maxFrames);
        return boardMismatch();
    }
    // Every cell holding a kind has one live tile of its name on it, and an empty cell none.
    static std::string boardMismatch() {
        auto& g = gs();
        for (int cx = 0; cx < 10; ++cx)
            for (int cy = 0; cy < 10; ++cy) {
                Object* cell = g.gemstile(cx, cy);
                int onIt = 0;
                std::string tileName;
                for (int tx = 0; tx < 10; ++tx)
                    for (int ty = 0; ty < 10; ++ty) {
                        Object* t = g.gemstile2(tx, ty);
                        if (!t->activeInHierarchy() || t->name == "null2") continue;
                        Vec3 d = t->position() - cell->position();
                        if (std::fabs(d.x) < 0.1f && std::fabs(d.y) < 0.1f) {
                            ++onIt;
                            tileName = t->name;
                        }
                    }
                std::string where = "cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ") \"" + cell->name + "\"";
                if (cell->name == "9" || cell->name == "null") {
                    if (onIt) return where + " has a tile";
                } else if (onIt != 1 || tileName != cell->name) {
                    return where + " has " + std::to_string(onIt) + " tiles, named \"" + tileName + "\"";
                }
            }
        return "";
    }
};

}  // namespace boostertest
