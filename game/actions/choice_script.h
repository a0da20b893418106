#pragma once
// The booster bar: the five icons with their stocks, the gem choice panel, and the pieces carried
// from the bar to the board (the kind tokens, the six-gem piece, the hammer) together with the
// arming of the two rockets. It sits on the bar's input area, which lies over the icons and the
// gem choice panel and never over the board cells; a drag that starts there keeps coming here.
// The hammer's swing runs here every frame too.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class GameScript;
class Hammer4Script;
class PanelScript;

class ChoiceScript : public engine::BehaviourOf<ChoiceScript> {
public:
    const char* typeName() const override { return "ChoiceScript"; }
    void describe(engine::Fields& f) override;
    void start() override;
    void update() override;
    bool takesPointer() const override { return true; }
    void onPointerDown(const engine::PointerEvent& ev) override;
    void onDrag(const engine::PointerEvent& ev) override;
    void onPointerUp(const engine::PointerEvent& ev) override;
    void onEndDrag(const engine::PointerEvent& ev) override;

    // Shows a stock by the stock label rule: the number at font size 30, or "+" at 64 for none.
    static void showStock(engine::Object* label, int stock);
    // One of booster i used: "quantity" i read into quantity_help[i], lowered by one, written
    // back and shown on its label ("+" once it reads 0).
    void takeOne(int i);

    // Scene objects and templates.
    engine::Object* gbjsound = nullptr;
    std::vector<engine::Object*> gbj = std::vector<engine::Object*>(5, nullptr);  // token of kind i + 1
    engine::Object* sixgobj = nullptr;
    engine::Object* newsixgobj = nullptr;  // the six-gem piece in hand
    engine::Object* newgbj = nullptr;      // the kind token in hand
    std::vector<engine::Object*> gvib = std::vector<engine::Object*>(5, nullptr);  // "g0".."g4"
    GameScript* gs = nullptr;
    Hammer4Script* h4s = nullptr;
    PanelScript* ps = nullptr;
    engine::Object* hammer4 = nullptr;
    engine::Object* hammerimg = nullptr;
    engine::Object* gemsimg = nullptr;
    engine::Object* sixgemsimg = nullptr;
    engine::Object* rocketimg = nullptr;
    engine::Object* rocketimg2 = nullptr;
    engine::Object* Gemsv = nullptr;
    engine::Object* del = nullptr;
    engine::Object* hammerboomsound = nullptr;
    engine::Object* newrocket = nullptr;
    engine::Object* newrocket2 = nullptr;
    engine::Object* sixgemssound = nullptr;

    engine::Vec2 position;  // the last pointer position, world units
    float rotation = 200;   // the hammer's swing speed, degrees per second
    int a = 0;              // the hammer's swing phase: 0 rest, 1 back, 2 forward, 3 strike and fade
    float color = 1;        // the hammer's opacity while it fades
    float scaleY = 0;       // the gem choice panel's vertical scale
    bool abool = false;     // the hammer is in hand
    bool gemsbool = false;  // the gem choice panel is fully open
    int b = 0;              // gem choice panel: 0 closed, 1 opening, 2 open, 3 closing
    bool sixbool = false;   // the six-gem piece in hand has been dragged
    bool roketbool = false;   // the column rocket is armed
    bool roketbool2 = false;  // the row rocket is armed
    std::vector<int> quantity_help = std::vector<int>(5, 0);
    std::vector<engine::Object*> quantity_text = std::vector<engine::Object*>(5, nullptr);

private:
    void findAll();
    bool blocked() const;  // the level has failed or a level-end panel is up
    float panelScale() const;
    void panelStep();
    void swing();
    void returnRockets();
    // Arms a parked rocket next to its icon, or parks an armed one that is not flying.
    void rocketIcon(bool column);
    // The booster whose icon lies under p and shows "+" (none left), while the icons answer; or -1.
    int plusIconAt(engine::Vec2 p) const;
    // The kind token in hand lies on the kind button it came from, while the panel shows.
    bool tokenOnItsButton() const;
    void dropToken();
    void dropSixPiece();
    // The tile a release of the six-gem piece in hand would take (within 0.2 of it), if any.
    engine::Object* sixDropTile() const;
    // Puts the carried piece's gold outline on the patch that a release would turn, or hides it.
    void sixOutline();
    bool live(const engine::Object* o) const { return o && o->alive(); }

    bool tokenMoved_ = false;  // the kind token in hand has followed a drag
    int plusPressed_ = -1;     // the booster showing "+" that the press in progress came down on
};

}  // namespace game
