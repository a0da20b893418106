// SDL's events into the engine's input and the window loop's events: the pointer (the left button,
// pixels on a high-DPI window, through the camera), the fingers, the back key, and what each
// window event asks of the loop.
#include "engine/platform/sdl_events.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace {

using engine::PointerInput;
using engine::WindowEvent;

// A window of 360 x 640 points showing 720 x 1280 pixels.
const engine::SdlEventTranslator::Geometry kHighDpi{360, 640, 720, 1280};

SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    return e;
}

SDL_Event key(SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlEvents, TheLeftButtonGivesThePointerInPixelsAndWorldUnits) {
    engine::Engine e;
    engine::SdlEventTranslator t;
    t.translate(mouse(SDL_MOUSEMOTION, 10, 10), kHighDpi, e);       // no button held: nothing
    t.translate(mouse(SDL_MOUSEBUTTONUP, 10, 10), kHighDpi, e);     // a release with no press: nothing
    t.translate(mouse(SDL_MOUSEBUTTONDOWN, 90, 160, SDL_BUTTON_RIGHT), kHighDpi, e);  // not the left button
    EXPECT_TRUE(e.queuedPointers().empty());
    t.translate(mouse(SDL_MOUSEBUTTONDOWN, 180, 320), kHighDpi, e);  // the middle of the window
    t.translate(mouse(SDL_MOUSEMOTION, 270, 160), kHighDpi, e);
    t.translate(mouse(SDL_MOUSEBUTTONUP, 270, 160), kHighDpi, e);
    t.translate(mouse(SDL_MOUSEMOTION, 0, 0), kHighDpi, e);          // released: moves are not drags
    const auto& q = e.queuedPointers();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].type, PointerInput::Type::Down);
    EXPECT_EQ(q[1].type, PointerInput::Type::Move);
    EXPECT_EQ(q[2].type, PointerInput::Type::Up);
    EXPECT_FLOAT_EQ(q[0].screen.x, 360);  // points to pixels
    EXPECT_FLOAT_EQ(q[0].screen.y, 640);
    EXPECT_NEAR(q[0].world.x, 0, 1e-5);
    EXPECT_NEAR(q[0].world.y, 0, 1e-5);
    const engine::Vec2 w = engine::Renderer::screenToWorld({540, 320}, 720, 1280);
    EXPECT_FLOAT_EQ(q[1].world.x, w.x);
    EXPECT_FLOAT_EQ(q[1].world.y, w.y);
    EXPECT_NEAR(q[2].world.x, 1.8f, 1e-5);  // a quarter of the 7.2-unit width right of the middle
    EXPECT_NEAR(q[2].world.y, 3.2f, 1e-5);
}

// In a window wider than 9:16 the area keeps its middle; beside it lie only backdrops, where a
// press goes nowhere (nor do the moves and release that follow it).
TEST(SdlEvents, APressBesideTheNineBySixteenAreaGoesNowhere) {
    const engine::SdlEventTranslator::Geometry wide{960, 1280, 960, 1280};  // the area: x 120 to 840
    engine::Engine e;
    engine::SdlEventTranslator t;
    for (int x : {0, 119, 840, 959}) {
        t.translate(mouse(SDL_MOUSEBUTTONDOWN, x, 640), wide, e);
        t.translate(mouse(SDL_MOUSEMOTION, 480, 640), wide, e);
        t.translate(mouse(SDL_MOUSEBUTTONUP, 480, 640), wide, e);
    }
    EXPECT_TRUE(e.queuedPointers().empty());
    t.translate(mouse(SDL_MOUSEBUTTONDOWN, 120, 640), wide, e);  // the area's left edge
    t.translate(mouse(SDL_MOUSEBUTTONUP, 120, 640), wide, e);
    ASSERT_EQ(e.queuedPointers().size(), 2u);
    EXPECT_NEAR(e.queuedPointers()[0].world.x, -3.6f, 1e-5);
    EXPECT_NEAR(e.queuedPointers()[0].world.y, 0, 1e-5);
}

TEST(SdlEvents, FingersAreCountedAndTheMouseAloneCountsAsOneTouchWhileHeld) {
    engine::Engine e;
    engine::SdlEventTranslator t;
    t.translate(finger(SDL_FINGERDOWN, 7), kHighDpi, e);
    t.translate(finger(SDL_FINGERDOWN, 9), kHighDpi, e);
    EXPECT_EQ(e.touchCount(), 2);
    t.translate(finger(SDL_FINGERUP, 42), kHighDpi, e);  // a finger never seen going down
    EXPECT_EQ(e.touchCount(), 2);
    t.translate(finger(SDL_FINGERUP, 7), kHighDpi, e);
    EXPECT_EQ(e.touchCount(), 1);
    // The touch's own mouse events leave the count to the fingers.
    t.translate(mouse(SDL_MOUSEMOTION, 5, 5, 0, SDL_TOUCH_MOUSEID), kHighDpi, e);
    EXPECT_EQ(e.touchCount(), 1);
    t.translate(finger(SDL_FINGERUP, 9), kHighDpi, e);
    EXPECT_EQ(e.touchCount(), 0);
    // With no finger down a real mouse gives the count back to the engine: one touch while held.
    e.setTouchCount(3);
    t.translate(mouse(SDL_MOUSEMOTION, 5, 5), kHighDpi, e);
    EXPECT_EQ(e.touchCount(), 0);
}

TEST(SdlEvents, EscapeAndTheBackKeyAreTheBackKeyOncePerPress) {
    struct Case {
        SDL_Event ev;
        bool back;
    } cases[] = {
        {key(SDL_SCANCODE_ESCAPE), true},
        {key(SDL_SCANCODE_AC_BACK), true},
        {key(SDL_SCANCODE_ESCAPE, true), false},  // held down: its repeats are not more presses
        {key(SDL_SCANCODE_SPACE), false},
    };
    for (const Case& c : cases) {
        engine::Engine e;
        engine::SdlEventTranslator t;
        EXPECT_EQ(t.translate(c.ev, kHighDpi, e), WindowEvent::None);
        EXPECT_EQ(e.backKeyQueued(), c.back) << c.ev.key.keysym.scancode;
    }
}

TEST(SdlEvents, WindowEventsSayWhatTheLoopMustDo) {
    auto plain = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    auto window = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    };
    struct Case {
        SDL_Event ev;
        WindowEvent want;
    } cases[] = {
        {plain(SDL_QUIT), WindowEvent::Quit},
        {plain(SDL_APP_TERMINATING), WindowEvent::Quit},
        {plain(SDL_APP_WILLENTERBACKGROUND), WindowEvent::Leaving},
        {plain(SDL_APP_DIDENTERBACKGROUND), WindowEvent::Leaving},
        {plain(SDL_APP_DIDENTERFOREGROUND), WindowEvent::Returned},
        {window(SDL_WINDOWEVENT_RESIZED), WindowEvent::Resized},
        {window(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEvent::Resized},
        {window(SDL_WINDOWEVENT_EXPOSED), WindowEvent::Exposed},
        {window(SDL_WINDOWEVENT_SHOWN), WindowEvent::Exposed},
        {window(SDL_WINDOWEVENT_RESTORED), WindowEvent::Exposed},
        {window(SDL_WINDOWEVENT_DISPLAY_CHANGED), WindowEvent::DisplayChanged},
        {window(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent::FocusLost},
        {window(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent::None},
        {plain(SDL_TEXTINPUT), WindowEvent::None},
    };
    engine::Engine e;
    engine::SdlEventTranslator t;
    for (const Case& c : cases) EXPECT_EQ(t.translate(c.ev, kHighDpi, e), c.want) << c.ev.type << " " << int(c.ev.window.event);
    EXPECT_TRUE(e.queuedPointers().empty());
    EXPECT_FALSE(e.backKeyQueued());
}

}  // namespace
