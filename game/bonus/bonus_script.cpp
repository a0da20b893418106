#include "game/bonus/bonus_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/base/store.h"
#include "game/bonus/new_bonus_script.h"
#include "game/state/label_text.h"
#include "game/state/language.h"

namespace game {

QV_BEHAVIOUR(BonusScript);

void BonusScript::describe(engine::Fields& f) {
    f.object("clickbonus", clickbonus);
    f.objects("img", img);
    f.sprites("sprite", sprite);
    f.field("spritename", spritename);
    f.object("canvas", canvas);
    f.object("blackbonus", blackbonus);
    f.object("bonusnull", bonusnull);
    f.object("daybonustext", daybonustext);
    f.object("exitbonustext", exitbonustext);
    f.object("bonusvibortext", bonusvibortext);
    f.object("newbonusnull", newbonusnull);
    f.object("newbonus", newbonus);
    f.object("bonus", bonus);
    f.grid("bonusb", bonusb);
    f.grid("pbonus", pbonus);
    f.field("intX", intX);
    f.field("intY", intY);
    f.field("w", w);
    f.field("h", h);
    f.field("a", a);
    f.field("b", b);
    f.field("timer", timer);
    f.field("nbool", nbool);
    f.field("zbool", zbool);
    f.method("ExitBonus", [this] { ExitBonus(); });
}

std::string BonusScript::titleText(const std::string& lang) {
    return pick4(lang, "Ежедневный бонус", "Täglicher Bonus", "Bonus quotidien", "Daily bonus");
}

std::string BonusScript::exitText(const std::string& lang) { return pick4(lang, "ВЫХОД", "BEENDEN", "QUITTER", "EXIT"); }

std::string BonusScript::hintText(const std::string& lang) {
    return pick4(lang, "Заходите каждый день, чтобы получать бонусы.", "Komm jeden Tag zurück, um Boni zu bekommen.",
                 "Revenez tous les jours pour obtenir des bonus.", "Come back every day to get bonuses.");
}

void BonusScript::awake() {
    // Every face is free again: the "see" marks of an earlier visit are cleared.
    spritename.assign(sprite.size(), std::string());
    for (std::size_t i = 0; i < sprite.size(); ++i) spritename[i] = "bonus" + std::to_string(i);
}

void BonusScript::start() {
    bonusb = engine::Grid<engine::Object*>(intX, intY, nullptr);
    pbonus = engine::Grid<int>(intX, intY, 0);
    img = {find("img0"), find("img1")};
    for (int i = 0; i < intY; ++i) {
        for (int j = 0; j < intX; ++j) {
            pbonus(j, i) = 0;
            if (!bonusnull) continue;
            newbonusnull = instantiate(bonusnull, canvas);
            newbonusnull->name = "newbonusnull";
            bonusb(j, i) = newbonusnull;
            // With w 215 and h 245 the columns sit at x -215, 0 and 215 and the rows at y -126 and
            // 119.
            newbonusnull->setLocalPosition({float(j * w - 215), float(i * h - 126), 0});
        }
    }
    blackbonus = find("blackbonus");
    daybonustext = find("daybonustext");
    exitbonustext = find("exitbonustext");
    bonusvibortext = find("bonusvibortext");
    const std::string lang = store().getString("LANG");
    setLabelText(daybonustext, titleText(lang));
    setLabelText(exitbonustext, exitText(lang));
    setLabelText(bonusvibortext, hintText(lang));
}

void BonusScript::update() {
    if (b) deal();
    if (nbool) revealOthers();
}

// a starts at -1, so the first six ticks make newbonus0 to newbonus5, the names that revealOthers
// and cardPressed look up. The seventh tick, where a reaches 6, only ends the dealing, and it
// leaves timer at 0 for revealOthers.
void BonusScript::deal() {
    timer += deltaTime();
    if (timer <= 0.2f) return;
    a += 1;
    timer = 0;
    if (a == 6) {
        b = false;
        return;
    }
    if (!bonus) return;
    // Cards come into being below the visible area and fly up into their slots.
    newbonus = instantiate(bonus, canvas);
    newbonus->name = "newbonus" + std::to_string(a);
    newbonus->setLocalPosition({0, -950, 0});
}

// Nothing here clears nbool or timer, so after the first second the scan repeats each frame. That
// matters for a card caught in a pulse (value 6 to 8): it is skipped until it is back at 0, then
// turned. vv stays false on the cards turned here, so they show a face but pay nothing.
void BonusScript::revealOthers() {
    timer += deltaTime();
    if (timer <= 1) return;
    for (int i = 0; i < 6; ++i) {
        engine::Object* card = find("newbonus" + std::to_string(i));
        auto* nb = card ? card->get<NewBonusScript>() : nullptr;
        if (nb && nb->value == 0) nb->value = 1;
    }
}

// Cards not yet dealt are skipped, so this also answers while the dealing is still under way.
bool BonusScript::cardPressed() const {
    for (int i = 0; i < 6; ++i) {
        engine::Object* card = find("newbonus" + std::to_string(i));
        auto* nb = card ? card->get<NewBonusScript>() : nullptr;
        if (nb && nb->vv) return true;
    }
    return false;
}

void BonusScript::ExitBonus() {
    playSound(clickbonus);
    loadScene("Houmegame");
}

}  // namespace game
