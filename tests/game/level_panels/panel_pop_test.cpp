// The pop-up animation shared by the six panels: frame counts, resting scale and dimming opacity
// of a first and a second opening, and the close, for every panel's variant.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "game/level_panels/panel_pop.h"

using game::PanelPop;

namespace {

struct Variant {
    const char* panel;
    const PanelPop* pop;
    int closedState;     // the counter's value while closed (before the first opening)
    int growFrames;      // growth frames of the first opening, from scale 0
    float peak;          // the scale at the end of the growth
    int settleFrames;
    float rest;          // the resting scale
    float firstOpacity;  // the dimming image at rest after the first opening
    int closeFrames;     // shrinking frames of a close from rest
    int secondGrowFrames;
    float secondOpacity;
};

// Numbers as the game shows them: single-precision sums of 0.1, 0.05 and 0.065.
const Variant kVariants[] = {
    {"pause", &game::kPausePop, 6, 11, 1.1000001f, 2, 0.9000001f, 0.55f, 10, 12, 0.6f},
    {"level settings", &game::kLevelSettingsPop, 5, 11, 1.1000001f, 2, 0.9000001f, 0.55f, 10, 12, 0.6f},
    {"level exchange", &game::kLevelExchangePop, 0, 11, 1.1000001f, 2, 0.9000001f, 0.55f, 10, 12, 0.6f},
    {"home settings", &game::kHomeSettingsPop, 5, 11, 1.1000001f, 2, 0.9000001f, 0.55f, 10, 12, 0.6f},
    {"home exchange", &game::kHomeExchangePop, 0, 12, 1.2000002f, 3, 0.9000001f, 0.6f, 10, 13, 0.65f},
    {"about", &game::kAboutPop, 6, 10, 1.0000001f, 0, 1.0000001f, 0.5f, 11, 11, 0.55f},
};

class PanelPopTest : public ::testing::TestWithParam<Variant> {
protected:
    engine::Engine e;
    engine::Object* panel = nullptr;
    engine::Object* dim = nullptr;
    int state = 0;
    bool open = false;
    float scaleX = 0, scaleY = 0, color = 0;

    void SetUp() override {
        panel = e.createObject("panel");
        panel->setLocalScale({0, 0, 1});
        dim = e.createObject("dim");
        dim->add<engine::Image>();
        dim->setActive(false);
        state = GetParam().closedState;
    }
    const PanelPop& pop() const { return *GetParam().pop; }
    int offset() const { return pop().hasOpenFlag ? 0 : 1; }
    // The state in the pause panel's numbering.
    int phase() const { return state - offset(); }
    void step() { pop().step(state, &open, scaleX, scaleY, color, panel, dim); }
    void stepExchange() { pop().step(state, nullptr, scaleX, scaleY, color, panel, dim); }
    void frame() { pop().hasOpenFlag ? step() : stepExchange(); }
    void requestOpen() {
        if (pop().hasOpenFlag) open = true;
        state = offset();
    }
    void requestClose() { state = 4 + offset(); }
    float opacity() const { return dim->get<engine::Image>()->color.a; }

    // Runs frames while the state stays `phase`, counting them (the frame that leaves counts).
    int framesIn(int p, int limit = 100) {
        int n = 0;
        while (phase() == p && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
};

TEST_P(PanelPopTest, OpensRestsClosesAndOpensAgain) {
    const Variant& v = GetParam();
    SCOPED_TRACE(v.panel);

    // Before any opening nothing runs, whatever the counter holds.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(state, v.closedState);
    EXPECT_FALSE(dim->activeSelf());

    requestOpen();
    frame();  // state 0: the dimming image shows
    EXPECT_TRUE(dim->activeSelf());
    EXPECT_EQ(phase(), 1);
    EXPECT_EQ(framesIn(1), v.growFrames);
    EXPECT_EQ(scaleX, v.peak);
    EXPECT_EQ(panel->localScale().x, v.peak);
    EXPECT_EQ(framesIn(2), v.settleFrames);
    EXPECT_EQ(phase(), 3);
    EXPECT_EQ(scaleX, v.rest);
    EXPECT_EQ(scaleY, v.rest);
    EXPECT_EQ(panel->localScale().x, v.rest);
    EXPECT_EQ(panel->localScale().y, v.rest);
    EXPECT_FLOAT_EQ(opacity(), v.firstOpacity);
    for (int i = 0; i < 5; ++i) frame();  // resting changes nothing
    EXPECT_EQ(phase(), 3);
    EXPECT_EQ(panel->localScale().x, v.rest);

    requestClose();
    EXPECT_EQ(framesIn(4), v.closeFrames);
    // Just above -0.1: the next opening needs one growth frame more.
    EXPECT_NEAR(scaleX, -0.0999999f, 2e-7f);
    EXPECT_GT(scaleX, -0.1f);
    EXPECT_EQ(panel->localScale().x, 0.0f);
    EXPECT_EQ(panel->localScale().y, 0.0f);
    frame();  // the end state: colour 0, dimming hidden, closed
    EXPECT_EQ(color, 0.0f);
    EXPECT_FALSE(dim->activeSelf());
    if (pop().hasOpenFlag) {
        EXPECT_FALSE(open);
        EXPECT_EQ(state, 6);
    } else {
        EXPECT_EQ(state, 0);
    }

    requestOpen();
    frame();
    EXPECT_EQ(framesIn(1), v.secondGrowFrames);
    framesIn(2);
    EXPECT_EQ(phase(), 3);
    EXPECT_EQ(scaleX, v.rest);
    EXPECT_FLOAT_EQ(opacity(), v.secondOpacity);
}

// A close request while the panel is still growing shrinks it from where it is.
TEST_P(PanelPopTest, CloseDuringGrowthShrinksFromWhereItIs) {
    requestOpen();
    for (int i = 0; i < 4; ++i) frame();  // show and three growth frames
    EXPECT_EQ(phase(), 1);
    const float reached = scaleX;
    requestClose();
    frame();
    EXPECT_FLOAT_EQ(scaleX, reached - 0.1f);
    while (phase() == 4) frame();
    frame();
    EXPECT_FALSE(dim->activeSelf());
    EXPECT_EQ(panel->localScale().x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(SixPanels, PanelPopTest, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             std::string n = info.param.panel;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

}  // namespace
