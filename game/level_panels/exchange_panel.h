#pragma once
// What the level's and the home screen's exchange panels have in common: five price buttons, one
// per booster, captioned "Exchange" when the balance covers the price and with the shortfall
// caption otherwise; a press on an "Exchange" caption buys one booster. ObmenScript (level) and
// ObmenHoumeScript (home) derive from it and say where the new balance and stock are shown.
#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/level_panels/panel_pop.h"

namespace game {

class ExchangePanel : public engine::Behaviour {
public:
    struct Price {
        const char* button;  // the price button's object name and operation
        int coins;
        int booster;         // booster index (0 row rocket … 4 hammer)
    };
    static constexpr std::array<Price, 5> kPrices{{
        {"Text100", 100, 4},
        {"Text200", 200, 2},
        {"Text300", 300, 3},
        {"Text400", 400, 0},
        {"Text4002", 400, 1},
    }};

    // The captions and header in a language, by the four-way rule.
    static std::string exchangeCaption(const std::string& lang);
    static std::string shortfallCaption(const std::string& lang);
    static std::string headerText(const std::string& lang);
    static std::string watchVideoCaption(const std::string& lang);
    // Any language's exchange caption: the only test of whether a button can buy.
    static bool isExchangeCaption(const std::string& caption);

    void update() override;

    // Re-reads the balance and recaptions the five price buttons; a row that cannot buy is drawn
    // dimmed.
    void TextObmen();
    // The exchange at price button i.
    void exchange(int i);

    // How long the new stock stays up on a row after a purchase: it pops in, rests and fades.
    static constexpr float kStockPopSeconds = 1.6f;
    // The opacity of a row that cannot buy: its pictures, and its texts (which stay readable).
    static constexpr float kDimmedPicture = 0.45f;
    static constexpr float kDimmedText = 0.7f;

    engine::Object* clicksound = nullptr;
    std::vector<engine::Object*> textobmen = std::vector<engine::Object*>(5, nullptr);
    // The badges on which a row's new stock pops up ("Text100stock" …), and how long each has been up.
    std::vector<engine::Object*> stockpop = std::vector<engine::Object*>(5, nullptr);
    std::vector<float> stockpoptime = std::vector<float>(5, -1.0f);
    engine::Object* textads = nullptr;
    engine::Object* black = nullptr;
    int aaa = 0;
    float color = 0, scaleX = 0, scaleY = 0;
    int c = 0;
    std::string strob = "Exchange";
    std::string shortfall = "Not enough";

protected:
    ExchangePanel() = default;
    ExchangePanel(const ExchangePanel&) = default;

    virtual const PanelPop& pop() const = 0;
    // After the price is taken from c.
    virtual void paid(int price) {}
    // After the new stock of booster b is stored.
    virtual void stocked(int booster, int stock) = 0;
    // The row of price button i: the button itself, or the row that holds it with the booster's
    // picture and price.
    virtual engine::Object* rowOf(int i) const { return textobmen[size_t(i)]; }

    // The fields shared by both panels and the five price operations, for describe().
    void describeCommon(engine::Fields& f);
    // Sets the watch-video caption and chooses the captions by the stored language; finds the
    // price buttons and empties their captions, which only TextObmen() fills.
    void setUpCaptions();

private:
    void dimRow(int i, bool dimmed);
    void popStock(int i, int stock);
    void stockPopStep();
};

}  // namespace game
