// obmen = exchange: the level scene's coin exchange (see docs/glossary.md).
#include "game/level_panels/obmen_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/image.h"
#include "engine/base/store.h"
#include "game/actions/choice_script.h"
#include "game/board/game_script.h"
#include "game/state/label_text.h"
#include "game/state/stored_numbers.h"

namespace game {

QV_BEHAVIOUR(ObmenScript);

void ObmenScript::describe(engine::Fields& f) {
    describeCommon(f);
    f.ref("gs", gs);
    f.ref("cs", cs);
    f.object("obmenglavtext", obmenglavtext);
    f.method("DownBtn", [this] { DownBtn(); });
    f.method("UpBtn", [this] { UpBtn(); });
}

void ObmenScript::start() {
    gs = findOfType<GameScript>();
    if (gs) c = gs->money;
    cs = findOfType<ChoiceScript>();
    black = find("blackimg");
    obmenglavtext = find("obmenglavtext");
    setLabelText(obmenglavtext, headerText(store().getString("LANG")));
    setUpCaptions();
    clicksound = find("clicksound");
    TextObmen();
}

void ObmenScript::update() {
    ExchangePanel::update();
    // "blackimg" is the start panel's dim too, which lets presses through: only the open exchange
    // keeps the board, the booster bar and the header out of reach, as the pause and settings do.
    if (auto* im = black ? black->get<engine::Image>() : nullptr) im->raycastTarget = aaa != 0;
}

void ObmenScript::DownBtn() {
    playSound(clicksound);
    TextObmen();
    aaa = 1;
}

void ObmenScript::UpBtn() {
    playSound(clicksound);
    aaa = 5;
}

void ObmenScript::paid(int price) {
    if (!gs) return;
    // During play the running count equals the stored balance. Once the level is passed, the coin
    // shower counts coins into it that only the level's end stores: the price comes off the running
    // count, so a purchase then does not throw those coins away.
    gs->money = gs->levelpassed ? saturatingAdd(gs->money, -price) : c;
}

void ObmenScript::stocked(int booster, int stock) {
    if (!cs || booster < 0 || booster >= int(cs->quantity_help.size())) return;
    cs->quantity_help[size_t(booster)] = stock;
    // A stock that still reads 0 or less (a damaged negative one) keeps its label.
    if (stock > 0 && size_t(booster) < cs->quantity_text.size())
        ChoiceScript::showStock(cs->quantity_text[size_t(booster)], stock);
}

}  // namespace game
