// ChoiceScript: the booster bar, not only the gem choice (an inherited name; see docs/glossary.md).
#include "game/actions/choice_script.h"

#include "engine/core/area.h"
#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/base/store.h"
#include "game/actions/hammer4_script.h"
#include "game/actions/rocket2_script.h"
#include "game/actions/rocket_script.h"
#include "game/board/game_script.h"
#include "game/level_panels/obmen_script.h"
#include "game/level_panels/panel_script.h"
#include "game/state/within.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(ChoiceScript);

using engine::Object;
using engine::Vec3;

namespace {

// The hammer's parking place, off the left edge of the screen.
constexpr float kHammerParkX = -7;
// The centre of the six-gem piece's patch lies half a row above the tile it is dropped on.
constexpr float kSixPatchRise = 0.335f;

void setSortingOrder(Object* o, int order) {
    if (auto* im = o ? o->get<engine::Image>() : nullptr) im->sortingOrder = order;
}

void setAreasEnabled(Object* o, bool on) {
    if (!o) return;
    for (auto* a : o->getAll<engine::Area>()) a->enabled = on;
}

void setOpacity(Object* o, float alpha) {
    if (auto* im = o ? o->get<engine::Image>() : nullptr) im->color = {1, 1, 1, alpha};
}

void moveTo(Object* o, float x, float y) {
    if (o) o->setPosition({x, y, o->position().z});
}

}  // namespace

void ChoiceScript::describe(engine::Fields& f) {
    f.object("gbjsound", gbjsound);
    f.objects("gbj", gbj);
    f.object("sixgobj", sixgobj);
    f.object("newsixgobj", newsixgobj);
    f.object("newgbj", newgbj);
    f.objects("gvib", gvib);
    f.ref("gs", gs);
    f.ref("h4s", h4s);
    f.ref("ps", ps);
    f.object("hammer4", hammer4);
    f.object("hammerimg", hammerimg);
    f.object("gemsimg", gemsimg);
    f.object("sixgemsimg", sixgemsimg);
    f.object("rocketimg", rocketimg);
    f.object("rocketimg2", rocketimg2);
    f.object("Gemsv", Gemsv);
    f.object("del", del);
    f.object("hammerboomsound", hammerboomsound);
    f.object("newrocket", newrocket);
    f.object("newrocket2", newrocket2);
    f.object("sixgemssound", sixgemssound);
    f.field("position", position);
    f.field("rotation", rotation);
    f.field("a", a);
    f.field("color", color);
    f.field("scaleY", scaleY);
    f.field("abool", abool);
    f.field("gemsbool", gemsbool);
    f.field("b", b);
    f.field("sixbool", sixbool);
    f.field("roketbool", roketbool);
    f.field("roketbool2", roketbool2);
    f.field("quantity_help", quantity_help);
    f.objects("quantity_text", quantity_text);
}

void ChoiceScript::showStock(Object* label, int stock) {
    if (!label) return;
    auto* l = label->get<engine::Label>();
    if (!l) return;
    if (stock != 0) {
        l->text = std::to_string(stock);
        l->fontSize = 30;
    } else {
        l->text = "+";
        l->fontSize = 64;
    }
}

void ChoiceScript::takeOne(int i) {
    const std::string key = "quantity" + std::to_string(i);
    // Used only with one in stock; a damaged stock below 0 counts as none.
    quantity_help[size_t(i)] = std::max(0, storedCount(store(), key) - 1);
    store().setInt(key, quantity_help[size_t(i)]);
    showStock(quantity_text[size_t(i)], quantity_help[size_t(i)]);
}

void ChoiceScript::findAll() {
    gs = findOfType<GameScript>();
    ps = findOfType<PanelScript>();
    h4s = findOfType<Hammer4Script>();
    gbjsound = find("gbjsound");
    hammer4 = find("hammer4");
    hammerimg = find("hammerimg");
    gemsimg = find("gemsimg");
    sixgemsimg = find("sixgemsimg");
    rocketimg = find("rocketimg");
    rocketimg2 = find("rocketleftimg");
    Gemsv = find("Gemsv");
    del = find("del");
    sixgemssound = find("sixgemssound");
    for (int i = 0; i < 5; ++i) gvib[size_t(i)] = find("g" + std::to_string(i));
}

void ChoiceScript::start() {
    findAll();
    for (int i = 0; i < 5; ++i) {
        const std::string key = "quantity" + std::to_string(i);
        if (store().has(key)) {
            quantity_help[size_t(i)] = storedCount(store(), key);
        } else {
            quantity_help[size_t(i)] = 3;
            store().setInt(key, 3);
            store().flush();
        }
        showStock(quantity_text[size_t(i)], quantity_help[size_t(i)]);
    }
}

bool ChoiceScript::blocked() const { return (gs && gs->gameoverbool) || (ps && ps->level_on); }

float ChoiceScript::panelScale() const { return Gemsv ? Gemsv->localScale().y : 0.0f; }

// ---- every frame ----

void ChoiceScript::update() {
    if (!abool) panelStep();
    if (live(hammer4)) swing();
    if (live(newsixgobj)) sixOutline();
}

Object* ChoiceScript::sixDropTile() const {
    if (!live(newsixgobj) || !gs) return nullptr;
    for (int x = 0; x < gs->gemstile2.width(); ++x)
        for (int y = 0; y < gs->gemstile2.height(); ++y) {
            Object* tile = gs->gemstile2(x, y);
            if (live(tile) && tile->name != "null2" && within(newsixgobj, tile, 0.2f)) return tile;
        }
    return nullptr;
}

void ChoiceScript::sixOutline() {
    Object* outline = nullptr;
    for (Object* child : newsixgobj->children())
        if (child->name == "sixfootprint") outline = child;
    if (!outline) return;
    // Only where a release would take (a dragged piece within 0.2 of a tile), on that tile's patch:
    // the tile, its two neighbours and the three above, each cell outlined where a tile will turn.
    Object* tile = sixbool ? sixDropTile() : nullptr;
    if (!tile) {
        if (outline->activeSelf()) outline->setActive(false);
        return;
    }
    // On the board's grid: the cell the tile rests on (a tile lies within millimetres of it).
    Vec3 at = tile->position();
    for (int x = 0; x < gs->gemstile.width(); ++x)
        for (int y = 0; y < gs->gemstile.height(); ++y)
            if (const Object* c = gs->gemstile(x, y); c && within(at, c->position(), 0.2f)) at = c->position();
    outline->setPosition({at.x, at.y + kSixPatchRise, outline->position().z});
    for (Object* cell : outline->children()) {
        const Vec3 spot = cell->position();
        bool turns = false;
        for (int x = 0; x < gs->gemstile.width() && !turns; ++x)
            for (int y = 0; y < gs->gemstile.height() && !turns; ++y) {
                const Object* c = gs->gemstile(x, y);
                if (!c || !within(spot, c->position(), 0.2f)) continue;
                const std::string& n = c->name;
                turns = n.size() == 1 && n[0] >= '1' && n[0] <= '7';
            }
        if (cell->activeSelf() != turns) cell->setActive(turns);
    }
    if (!outline->activeSelf()) outline->setActive(true);
}

void ChoiceScript::panelStep() {
    if (!Gemsv) return;
    auto apply = [&] {
        Vec3 s = Gemsv->localScale();
        Gemsv->setLocalScale({s.x, scaleY, s.z});
    };
    if (b == 1) {
        if (panelScale() < 0.45f) {
            scaleY += 0.1f;
        } else {
            scaleY = 0.55f;
            b = 2;
            gemsbool = true;
        }
        apply();
    }
    if (b == 3) {
        if (panelScale() >= 0) {
            scaleY -= 0.1f;
        } else {
            scaleY = 0;
            b = 0;
            gemsbool = false;
        }
        apply();
    }
}

void ChoiceScript::swing() {
    // The phases read the z component of the hammer's rotation: sin(angle / 2) for a turn about z.
    if (a == 1) {
        if (hammer4->rotation().z > -0.3f)
            hammer4->rotateZ(-rotation * deltaTime());
        else
            a = 2;
    }
    if (a == 2) {
        if (hammer4->rotation().z < 0.4f) {
            hammer4->rotateZ(rotation * deltaTime());
        } else {
            playSound(hammerboomsound);
            // The blow area comes alive only for a swing there is a hammer in stock to pay for.
            setAreasEnabled(hammer4, store().getInt("quantity4") >= 1);
            a = 3;
        }
    }
    if (a == 3) {
        setOpacity(hammer4, color);
        if (color > 0) {
            color -= 0.03f;
        } else {
            setAreasEnabled(hammer4, false);
            moveTo(hammer4, kHammerParkX, 0);
            setOpacity(hammer4, 1);
            a = 0;
        }
    }
}

// ---- pointer ----

void ChoiceScript::returnRockets() {
    if (roketbool) {
        moveTo(newrocket, RocketScript::kParkX, RocketScript::kParkY);
        roketbool = false;
    }
    if (roketbool2) {
        moveTo(newrocket2, Rocket2Script::kParkX, Rocket2Script::kParkY);
        roketbool2 = false;
    }
}

void ChoiceScript::rocketIcon(bool column) {
    Object* rocket = column ? newrocket : newrocket2;
    bool& armed = column ? roketbool : roketbool2;
    if (!live(rocket)) return;
    if (!armed && rocket->position().x < -4.5f) {
        if (store().getInt(column ? "quantity1" : "quantity0") >= 1) {
            if (column)
                moveTo(rocket, position.x - 0.5f, position.y + 0.2f);
            else
                moveTo(rocket, position.x, position.y + 0.5f);
            armed = true;
        }
    } else {
        bool flying = column ? (rocket->get<RocketScript>() && rocket->get<RocketScript>()->t)
                             : (rocket->get<Rocket2Script>() && rocket->get<Rocket2Script>()->t2);
        if (!flying) {
            if (column)
                moveTo(rocket, RocketScript::kParkX, RocketScript::kParkY);
            else
                moveTo(rocket, Rocket2Script::kParkX, Rocket2Script::kParkY);
            armed = false;
        }
    }
}

void ChoiceScript::onPointerDown(const engine::PointerEvent& ev) {
    // A press can come before the bar's first frame; look the others up then.
    if (!started) findAll();
    position = ev.world;
    plusPressed_ = -1;
    if (blocked()) return;

    // The hammer. While it swings or fades (its area may be live) it cannot be picked up.
    if (within(position, hammerimg, 0.5f) && !gemsbool && a == 0) {
        if (store().getInt("quantity4") >= 1 && live(hammer4)) {
            hammer4->setPosition({position.x, position.y + 1, 0});
            if (h4s) h4s->bbool = false;
        }
        returnRockets();
        abool = true;
    }
    // The six-gem piece.
    if (within(position, sixgemsimg, 0.5f) && panelScale() == 0) {
        if (store().getInt("quantity2") >= 1 && sixgobj) {
            newsixgobj = instantiate(sixgobj);
            newsixgobj->name = "newsixgobj";
            newsixgobj->setPosition({position.x, position.y + 1, -1});
            setSortingOrder(newsixgobj, 3);
        }
        returnRockets();
    }
    // The rockets: a press arms a parked rocket, a second press parks it again.
    if (within(position, rocketimg, 0.5f) && panelScale() == 0) rocketIcon(true);
    if (within(position, rocketimg2, 0.5f) && panelScale() == 0) rocketIcon(false);
    // The gem choice panel opens.
    if (b == 0 && within(position, gemsimg, 0.5f)) {
        returnRockets();
        if (store().getInt("quantity3") >= 1) {
            // The kind buttons show the level's own pictures of the kinds, like the tokens.
            for (int i = 0; i < 5; ++i) {
                auto* from = gbj[size_t(i)] ? gbj[size_t(i)]->get<engine::Image>() : nullptr;
                auto* to = gvib[size_t(i)] ? gvib[size_t(i)]->get<engine::Image>() : nullptr;
                if (from && to) to->sprite = from->sprite;
            }
            b = 1;
            return;
        }
    }
    plusPressed_ = plusIconAt(position);
    // The panel's buttons: close, or take a token of one kind.
    if (b == 2) {
        if (within(position, del, 0.2f)) b = 3;
        for (int i = 0; i < 5; ++i) {
            Object* button = gvib[size_t(i)];
            if (!within(position, button, 0.2f) || !gbj[size_t(i)]) continue;
            newgbj = instantiate(gbj[size_t(i)]);
            newgbj->name = "ng" + std::to_string(i);
            tokenMoved_ = false;
            Vec3 at = button->position();
            newgbj->setPosition({at.x, at.y + 1, -1});
            setSortingOrder(newgbj, 3);
        }
    }
}

void ChoiceScript::onDrag(const engine::PointerEvent& ev) {
    position = ev.world;
    if (abool && store().getInt("quantity4") >= 1 && live(hammer4)) hammer4->setPosition({position.x, position.y + 1, 0});
    if (live(newgbj) && !abool) {
        if (b == 2) b = 3;  // the panel closes as soon as a token is dragged
        moveTo(newgbj, position.x, position.y + 1);
        tokenMoved_ = true;
    }
    if (live(newsixgobj) && !abool && panelScale() == 0) {
        moveTo(newsixgobj, position.x, position.y + 1);
        sixbool = true;
        sixOutline();
    }
}

void ChoiceScript::onPointerUp(const engine::PointerEvent& ev) {
    position = ev.world;
    const int plus = plusPressed_;
    plusPressed_ = -1;
    if (blocked()) return;
    // A tap on a booster that shows "+" (none left) opens the exchange, as the coin counter does.
    if (plus >= 0 && plusIconAt(position) == plus)
        if (auto* exchange = findOfType<ObmenScript>()) exchange->DownBtn();
    // A tap on the hammer icon without a drag puts the hammer back (not one that is swinging).
    if (within(position, hammerimg, 0.5f) && !gemsbool && a == 0) {
        moveTo(hammer4, kHammerParkX, 0);
        abool = false;
    }
    if (live(newsixgobj) && !sixbool) {
        destroy(newsixgobj, 0.05f);
        newsixgobj = nullptr;
    }
    // A token let go over its kind button while the panel shows is put back: it is gone, and the
    // end of the drag that may follow has no token to drop.
    if (live(newgbj) && tokenOnItsButton()) {
        destroy(newgbj);
        newgbj = nullptr;
    }
    // A token let go before it was dragged has no drop to come: it is gone too.
    if (live(newgbj) && !tokenMoved_) {
        destroy(newgbj);
        newgbj = nullptr;
    }
}

int ChoiceScript::plusIconAt(engine::Vec2 p) const {
    // Only while the gem choice panel is shut: open, it lies over the icons.
    if (b != 0 || gemsbool || panelScale() != 0) return -1;
    const Object* icons[5] = {rocketimg2, rocketimg, sixgemsimg, gemsimg, hammerimg};  // by booster index
    for (int i = 0; i < 5; ++i)
        if (within(p, icons[i], 0.5f) && store().getInt("quantity" + std::to_string(i)) < 1) return i;
    return -1;
}

bool ChoiceScript::tokenOnItsButton() const {
    // It is the token that counts, not the finger (which is a unit below it): a token carried onto
    // the bottom row leaves the finger over the place where a kind button hides in the closed panel.
    if (!gemsbool) return false;
    for (int i = 0; i < 5; ++i) {
        if (newgbj->name != "ng" + std::to_string(i)) continue;
        Object* button = gvib[size_t(i)];
        // A tap: the token has not left the button it came from.
        if (!tokenMoved_) return within(position, button, 0.2f);
        return within(newgbj, button, 0.2f);
    }
    return false;
}

void ChoiceScript::onEndDrag(const engine::PointerEvent&) {
    if (abool) {
        // The swing starts from where the hammer is.
        a = 1;
        color = 1;
        if (h4s) h4s->sbool = true;
        abool = false;
        return;
    }
    dropToken();
    dropSixPiece();
}

void ChoiceScript::dropToken() {
    if (!live(newgbj) || !gs) return;
    Object* token = newgbj;
    int kind = -1;
    for (int i = 0; i < 5; ++i)
        if (token->name == "ng" + std::to_string(i)) kind = i;
    for (int x = 0; x < gs->gemstile2.width(); ++x)
        for (int y = 0; y < gs->gemstile2.height(); ++y) {
            Object* tile = gs->gemstile2(x, y);
            // A destroyed tile on its way off the board takes no token.
            if (!live(tile) || tile->name == "null2" || kind < 0 || !within(token, tile, 0.2f)) continue;
            tile->name = std::to_string(kind + 1);
            auto* from = gbj[size_t(kind)] ? gbj[size_t(kind)]->get<engine::Image>() : nullptr;
            if (auto* im = tile->get<engine::Image>(); im && from) im->sprite = from->sprite;
            playSound(gbjsound);
            gs->GemsPro();
            gs->proverka = true;
            gs->rr = 0;
            takeOne(3);
        }
    destroy(token, 0.05f);
    newgbj = nullptr;  // spent: a later drag cannot drop it again
}

void ChoiceScript::dropSixPiece() {
    if (!live(newsixgobj) || !gs) return;
    Object* piece = newsixgobj;
    for (int x = 0; x < gs->gemstile2.width(); ++x)
        for (int y = 0; y < gs->gemstile2.height(); ++y) {
            Object* tile = gs->gemstile2(x, y);
            if (live(tile) && tile->name != "null2" && within(piece, tile, 0.2f)) {
                // On a tile: the piece's area comes alive until the piece goes, 0.05 s from now,
                // and GemsVScript turns what it touches.
                playSound(sixgemssound);
                takeOne(2);
                setAreasEnabled(piece, true);
                sixbool = false;
            } else {
                sixbool = false;
                destroy(piece, 0.05f);
            }
        }
    newsixgobj = nullptr;
}

}  // namespace game
