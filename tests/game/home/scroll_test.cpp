// The inertial scroll view on its own: a viewport of 100 x 200 canvas units over a taller content,
// driven by pointer events at canvas heights, one engine frame after each.
#include <gtest/gtest.h>

#include "engine/core/image.h"
#include "game/home/scroll.h"

namespace {

using engine::Vec3;

class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = e.createObject("canvas");
        canvas->setLocalScale({0.01f, 0.01f, 1});
        viewport = e.createObject("viewport", canvas);
        auto* vi = viewport->add<engine::Image>();
        vi->size = {100, 200};
        vi->pivot = {0.5f, 1};
        content = e.createObject("content", viewport);
        contentImage = content->add<engine::Image>();
        contentImage->size = {100, 700};
        contentImage->pivot = {0.5f, 1};
        scroll = viewport->add<game::Scroll>();
        scroll->viewport = viewport;
        scroll->content = content;
        scroll->onScroll.push_back([this] { ++raised; });
        e.frame(kFrame);  // starts the view and takes the first sizes
        raised = 0;
    }
    // A pointer event at canvas height y (canvas units from the screen's bottom).
    static engine::PointerEvent at(float y) { return {{0, (y - 640) / 100}, {360, 1280 - y}}; }
    float y() const { return content->localPosition().y; }

    static constexpr float kFrame = 1.0f / 60;
    engine::Engine e;
    engine::Object* canvas = nullptr;
    engine::Object* viewport = nullptr;
    engine::Object* content = nullptr;
    engine::Image* contentImage = nullptr;
    game::Scroll* scroll = nullptr;
    int raised = 0;
};

TEST_F(ScrollTest, FourStepsOfTenToSixteenGlideThirteenThenElevenNineSevenAndOn) {
    EXPECT_EQ(scroll->CaculateDeltaSize(), 500);
    EXPECT_EQ(scroll->ConvertEventData(at(300)).y, 300);
    scroll->onPointerDown(at(300));
    float steps[] = {10, 12, 14};
    float pointer = 300;
    for (float s : steps) {
        pointer += s;
        scroll->onDrag(at(pointer));
    }
    EXPECT_EQ(y(), 36);
    scroll->onPointerUp(at(pointer + 16));  // the release records the fourth step
    EXPECT_EQ(y(), 52);
    EXPECT_EQ(scroll->velocity, 13);
    EXPECT_TRUE(scroll->offsets.empty());
    std::vector<float> moves;
    for (int i = 0; i < 12; ++i) {
        const float before = y();
        e.frame(kFrame);
        moves.push_back(y() - before);
    }
    EXPECT_EQ(moves, (std::vector<float>{11, 9, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(scroll->velocity, 0);
}

TEST_F(ScrollTest, ShortDragsGlideLessAndAStillPressDoesNotGlide) {
    scroll->onPointerDown(at(300));
    scroll->onPointerUp(at(300));  // one step of 0
    EXPECT_EQ(scroll->velocity, 0);
    scroll->onPointerDown(at(300));
    scroll->onPointerUp(at(340));  // one step of 40, averaged over four
    EXPECT_EQ(scroll->velocity, 10);
    // Only the last four steps count.
    scroll->onPointerDown(at(300));
    for (float p : {400.0f, 404.0f, 408.0f, 412.0f}) scroll->onDrag(at(p));
    EXPECT_EQ(scroll->offsets, (std::vector<float>{100, 4, 4, 4}));
    scroll->onPointerUp(at(416));
    EXPECT_EQ(scroll->velocity, 4);
    // A new press stops a glide at once.
    scroll->onPointerDown(at(100));
    EXPECT_EQ(scroll->velocity, 0);
}

TEST_F(ScrollTest, TheContentStaysWithinItsRangeAndTheNormalizedPositionFollows) {
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);
    scroll->OffsetContent(-30);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(raised, 1);  // raised even when nothing moved
    scroll->OffsetContent(900);
    EXPECT_EQ(y(), 500);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
    scroll->setVerticalNormalizedPosition(0.25f);
    EXPECT_EQ(y(), 375);
    EXPECT_EQ(raised, 3);
    scroll->setVerticalNormalizedPosition(7);  // clamped to the top
    EXPECT_EQ(y(), 0);
    const int before = raised;
    scroll->setVerticalNormalizedPosition(1);  // unchanged: nothing raised
    EXPECT_EQ(raised, before);
}

TEST_F(ScrollTest, ContentShorterThanTheViewportDoesNotScroll) {
    contentImage->size = {100, 150};
    e.frame(kFrame);
    EXPECT_EQ(scroll->CaculateDeltaSize(), 0);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
    scroll->onPointerDown(at(300));
    scroll->onDrag(at(380));
    scroll->onPointerUp(at(400));
    for (int i = 0; i < 5; ++i) e.frame(kFrame);
    EXPECT_EQ(y(), 0);
}

TEST_F(ScrollTest, ASizeChangeWhileIdleReclampsAtTheFrameEndAndRaisesOnScroll) {
    scroll->OffsetContent(450);
    raised = 0;
    e.frame(kFrame);
    EXPECT_EQ(raised, 0);  // idle and unchanged: nothing happens
    contentImage->size = {100, 400};  // now only 200 can scroll
    EXPECT_EQ(y(), 450);
    e.frame(kFrame);
    EXPECT_EQ(y(), 200);
    EXPECT_EQ(raised, 1);
    contentImage->size = {100, 900};  // growing keeps the place
    e.frame(kFrame);
    EXPECT_EQ(y(), 200);
    EXPECT_EQ(raised, 2);
}

}  // namespace
