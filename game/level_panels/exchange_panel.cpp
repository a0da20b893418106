#include "game/level_panels/exchange_panel.h"

#include "engine/core/label.h"
#include "engine/platform/store.h"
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
    return pick4(lang, "Обменяйте монеты на бонусы", "Tausche Münzen gegen Booster", "Échangez vos pièces contre des bonus",
                 "Trade coins for boosters");
}

std::string ExchangePanel::watchVideoCaption(const std::string& lang) {
    return pick4(lang, "Смотреть", "Aussehen", "Regardez", "See");
}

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
    f.method("TextObmen", [this] { TextObmen(); });
    for (int i = 0; i < int(kPrices.size()); ++i) f.method(kPrices[size_t(i)].button, [this, i] { exchange(i); });
}

void ExchangePanel::setUpCaptions() {
    const std::string lang = store().getString("LANG");
    textads = find("Textads");
    setLabelText(textads, watchVideoCaption(lang));
    strob = exchangeCaption(lang);
    shortfall = shortfallCaption(lang);
    for (size_t i = 0; i < kPrices.size(); ++i) textobmen[i] = find(kPrices[i].button);
}

void ExchangePanel::TextObmen() {
    c = storedCount(store(), "MONEY");
    for (size_t i = 0; i < kPrices.size(); ++i)
        if (engine::Label* l = captionOf(textobmen[i])) l->text = c >= kPrices[i].coins ? strob : shortfall;
}

void ExchangePanel::exchange(int i) {
    const Price& p = kPrices[size_t(i)];
    playSound(clicksound);
    engine::Label* caption = captionOf(textobmen[size_t(i)]);
    if (!caption || !isExchangeCaption(caption->text)) {
        aaa = 5;
        return;
    }
    c = saturatingAdd(c, -p.coins);
    paid(p.coins);
    const std::string key = "quantity" + std::to_string(p.booster);
    const int stock = saturatingAdd(storedCount(store(), key), 1);
    store().setInt(key, stock);
    stocked(p.booster, stock);
    store().setInt("MONEY", c);
    TextObmen();
}

void ExchangePanel::update() { pop().step(aaa, nullptr, scaleX, scaleY, color, object(), black); }

}  // namespace game
