#include "game/level_panels/exchange_panel.h"

#include <algorithm>

#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/base/store.h"
#include "game/state/label_text.h"
#include "game/state/language.h"
#include "game/state/stored_numbers.h"

namespace game {
namespace {

// A price button's caption: its own label, or else the first label among its children.
engine::Label* captionOf(engine::Object* button) {
    if (!button) return nullptr;
    if (auto* l = button->get<engine::Label>()) return l;
    for (engine::Object* child : button->children())
        if (auto* l = child->get<engine::Label>()) return l;
    return nullptr;
}

}  // namespace

std::string ExchangePanel::exchangeCaption(const std::string& lang) {
    return pick4(lang, "Обмен", "Austausch", "Échange", "Exchange");
}

std::string ExchangePanel::shortfallCaption(const std::string& lang) {
    return pick4(lang, "Мало монет", "Zu wenig", "Pas assez", "Not enough");
}

std::string ExchangePanel::headerText(const std::string& lang) {
    return pick4(lang, "Обменяйте монеты на бустеры", "Tausche Münzen gegen Booster", "Échangez vos pièces contre des boosters",
                 "Trade coins for boosters");
}

std::string ExchangePanel::watchVideoCaption(const std::string& lang) {
    return pick4(lang, "Смотреть", "Ansehen", "Regarder", "Watch");
}

// Must hold the same four texts as exchangeCaption(): a caption changed only there would not be
// recognised here, and exchange() would refuse the purchase.
bool ExchangePanel::isExchangeCaption(const std::string& caption) {
    return caption == "Обмен" || caption == "Exchange" || caption == "Austausch" || caption == "Échange";
}

void ExchangePanel::describeCommon(engine::Fields& f) {
    f.object("clicksound", clicksound);
    f.objects("textobmen", textobmen);
    f.object("textads", textads);
    f.object("black", black);
    f.field("aaa", aaa);
    f.field("color", color);
    f.field("scaleX", scaleX);
    f.field("scaleY", scaleY);
    f.field("c", c);
    f.field("strob", strob);
    f.field("shortfall", shortfall);
    f.objects("stockpop", stockpop);
    f.field("stockpoptime", stockpoptime);
    f.method("TextObmen", [this] { TextObmen(); });
    // The button's object name is also the operation's name, and i is captured by value: "Text300"
    // calls exchange(2).
    for (int i = 0; i < int(kPrices.size()); ++i) f.method(kPrices[size_t(i)].button, [this, i] { exchange(i); });
}

void ExchangePanel::setUpCaptions() {
    const std::string lang = store().getString("LANG");
    textads = find("Textads");
    setLabelText(textads, watchVideoCaption(lang));
    strob = exchangeCaption(lang);
    shortfall = shortfallCaption(lang);
    // Until the panel captions a button it reads nothing, whatever the scene wrote on it: only a
    // caption the balance earned can buy (a negative, damaged balance is never captioned).
    for (size_t i = 0; i < kPrices.size(); ++i) {
        textobmen[i] = find(kPrices[i].button);
        if (engine::Label* l = captionOf(textobmen[i])) l->text.clear();
        // A badge is inactive between pops, so the search has to include inactive objects. It must
        // be known before dimRow(), which leaves it out.
        stockpop[i] = engine().findIncludingInactive(std::string(kPrices[i].button) + "stock");
        dimRow(int(i), true);
    }
}

void ExchangePanel::TextObmen() {
    c = storedCount(store(), "MONEY");
    for (size_t i = 0; i < kPrices.size(); ++i)
        if (engine::Label* l = captionOf(textobmen[i])) {
            // A balance equal to the price is enough: with 250 coins the 100 and 200 rows can buy,
            // the other three cannot.
            l->text = c >= kPrices[i].coins ? strob : shortfall;
            dimRow(int(i), !isExchangeCaption(l->text));
        }
}

void ExchangePanel::dimRow(int i, bool dimmed) {
    // Every picture and text of the row but the stock badge, which shows at full strength.
    const float picture = dimmed ? kDimmedPicture : 1.0f, text = dimmed ? kDimmedText : 1.0f;
    std::vector<engine::Object*> todo{rowOf(i)};
    while (!todo.empty()) {
        engine::Object* o = todo.back();
        todo.pop_back();
        // Skipping the badge here also skips its children, since they are only queued further
        // down.
        if (!o || o == stockpop[size_t(i)]) continue;
        if (auto* im = o->get<engine::Image>()) im->color.a = picture;
        if (auto* l = o->get<engine::Label>()) l->color.a = text;
        for (engine::Object* child : o->children()) todo.push_back(child);
    }
}

void ExchangePanel::popStock(int i, int stock) {
    engine::Object* badge = stockpop[size_t(i)];
    if (!badge) return;
    for (engine::Object* child : badge->children()) setLabelText(child, std::to_string(stock));
    badge->setActive(true);
    stockpoptime[size_t(i)] = 0;
    // Applies scale 0 at once, so the badge does not appear for a moment at the size its last pop
    // left. A second purchase during a pop restarts it.
    stockPopStep();
}

void ExchangePanel::stockPopStep() {
    // Up from nothing to a little over full size in 0.15 s, back to full size by 0.3 s, resting,
    // then fading out over the last 0.3 s.
    for (size_t i = 0; i < stockpop.size(); ++i) {
        engine::Object* badge = stockpop[i];
        float& t = stockpoptime[i];
        if (!badge || t < 0) continue;
        // A negative time marks an idle badge. Closing the panel (aaa back at 0) ends a pop early.
        if (t >= kStockPopSeconds || aaa == 0) {
            t = -1;
            badge->setActive(false);
            continue;
        }
        // At 0.075 s the scale is 0.625, at 0.225 s it is 1.125. The opacity below stays at 1
        // until 1.3 s and is 0.5 at 1.45 s.
        const float scale = t < 0.15f ? 1.25f * t / 0.15f : t < 0.3f ? 1.25f - 0.25f * (t - 0.15f) / 0.15f : 1.0f;
        const float alpha = std::min(1.0f, (kStockPopSeconds - t) / 0.3f);
        const engine::Vec3 s = badge->localScale();
        badge->setLocalScale({scale, scale, s.z});
        if (auto* im = badge->get<engine::Image>()) im->color.a = alpha;
        for (engine::Object* child : badge->children())
            if (auto* l = child->get<engine::Label>()) l->color.a = alpha;
        t += deltaTime();
    }
}

void ExchangePanel::exchange(int i) {
    const Price& p = kPrices[size_t(i)];
    playSound(clicksound);
    engine::Label* caption = captionOf(textobmen[size_t(i)]);
    if (!caption || !isExchangeCaption(caption->text)) {
        // A press on a row that cannot buy closes the panel: 5 is the state in which
        // PanelPop::step() starts shrinking it.
        aaa = 5;
        return;
    }
    c = saturatingAdd(c, -p.coins);
    // Called after c is reduced, because the level's panel may copy c as its new coin count.
    paid(p.coins);
    const std::string key = "quantity" + std::to_string(p.booster);
    const int stock = saturatingAdd(storedCount(store(), key), 1);
    store().setInt(key, stock);
    stocked(p.booster, stock);
    // The balance must be stored before TextObmen(), which reads c back from the store; the other
    // way round the old balance would return to c. With 500 coins, "Text300" leaves 200 and the
    // rows above 200 turn to the shortfall caption.
    store().setInt("MONEY", c);
    TextObmen();
    popStock(i, stock);
}

void ExchangePanel::update() {
    // The panel steps first, so a close that finishes in this frame also hides the badges in it.
    pop().step(aaa, nullptr, scaleX, scaleY, color, object(), black);
    stockPopStep();
}

}  // namespace game
