// The window loop over SDL's dummy video driver: which renderer it draws with, that a still screen
// presents nothing new, and the window's size.
#include "engine/platform/window_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/image.h"
#include "engine/platform/desktop/desktop_device.h"
#include "engine/platform/desktop/presenter.h"
#include "engine/base/store.h"
#include "engine/render/renderer.h"
#include "tests/support/level_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::RendererChoice;

struct Video {
    Video() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST(RendererChoice, FallsBackToSoftwareWhenAskedAndWhenGlCannotBeMade) {
    engine::RendererChoice c{};
    EXPECT_TRUE(engine::parseRendererChoice("software", &c));
    EXPECT_EQ(c, RendererChoice::Software);
    EXPECT_TRUE(engine::parseRendererChoice("gl", &c));
    EXPECT_EQ(c, RendererChoice::Gl);
    EXPECT_TRUE(engine::parseRendererChoice("auto", &c));
    EXPECT_EQ(c, RendererChoice::Auto);
    EXPECT_FALSE(engine::parseRendererChoice("GL", &c));
    EXPECT_FALSE(engine::parseRendererChoice("", &c));

    Video video;  // the dummy driver has no OpenGL at all
    struct Case {
        RendererChoice choice;
        bool fallback;  // GL was asked for and could not be made
    } cases[] = {{RendererChoice::Software, false}, {RendererChoice::Gl, true}, {RendererChoice::Auto, engine::machineHasGpu()}};
    for (const Case& k : cases) {
        SCOPED_TRACE(engine::rendererChoiceName(k.choice));
        engine::WindowRenderer wr = engine::openWindowRenderer(k.choice, "test", 90, 160);
        ASSERT_TRUE(wr.renderer) << wr.error;
        EXPECT_TRUE(wr.software);
        EXPECT_EQ(wr.name.rfind("software", 0), 0u) << wr.name;
        EXPECT_EQ(!wr.fallback.empty(), k.fallback) << wr.fallback;
        // Made for a GL window only when GL is used: no throwaway window, and none shown yet.
        EXPECT_FALSE(SDL_GetWindowFlags(wr.window) & SDL_WINDOW_OPENGL);
        EXPECT_TRUE(SDL_GetWindowFlags(wr.window) & SDL_WINDOW_HIDDEN);
        engine::closeWindowRenderer(wr);
    }
}

TEST(WindowSize, NineBySixteenAtFourFifthsOfTheScreenWithinItsWidth) {
    struct Case {
        int sw, sh, w, h;
    } cases[] = {{1080, 1920, 864, 1536}, {1920, 1080, 486, 864}, {800, 2400, 720, 1280}, {100, 100, 90, 160}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        engine::fitWindowToScreen(c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
    }
}

// Runs the window loop on the fixture's game for `frames` frames (then closes the window);
// `each` runs at the end of every frame.
engine::WindowStats runFrames(qvtest::LevelFixture& lv, int frames, engine::WindowOptions wo,
                              std::function<void(int)> each = nullptr) {
    engine::DesktopDevice desk;
    engine::WindowStats stats;
    wo.stats = &stats;
    auto next = std::make_shared<std::function<void()>>();
    *next = [&lv, frames, each, n = 0, next]() mutable {
        if (each) each(n);
        if (++n == frames) {
            SDL_Event ev{};
            ev.type = SDL_QUIT;
            SDL_PushEvent(&ev);
        }
        lv.h.engine().runAtEndOfFrame([next] {
            if (*next) (*next)();
        });
    };
    lv.h.engine().runAtEndOfFrame([next] {
        if (*next) (*next)();
    });
    EXPECT_EQ(engine::runWindow(lv.h.engine(), lv.h.runtime().renderer(), lv.h.store(), desk, wo), 0);
    *next = nullptr;
    return stats;
}

TEST(WindowLoop, AStillScenePresentsNoNewFrameAndAMovingOneOnlyWhatMoved) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    lv.h.seconds(2);  // the board at rest
    engine::WindowOptions wo;
    wo.width = 180;
    wo.height = 320;
    wo.fps = 240;  // the same frames, sooner
    engine::WindowStats still = runFrames(lv, 40, wo);
    EXPECT_TRUE(still.software);
    EXPECT_EQ(still.frames, 40);
    EXPECT_EQ(still.presents, 1);  // the first picture, when the window appears

    // A tile that moves every frame: a picture every frame, each of only the part that changed.
    engine::Object* tile = lv.tile(4, 4);
    ASSERT_TRUE(tile);
    engine::WindowStats moving = runFrames(lv, 20, wo, [&](int n) {
        engine::Vec3 p = tile->localPosition();
        p.x += n % 2 ? 0.05f : -0.05f;
        tile->setLocalPosition(p);
    });
    EXPECT_GE(moving.presents, 19);
    EXPECT_GE(moving.partialPresents, 18);
}

// A still scene: the loop rests, waking far less than once a frame, yet every frame runs, each
// at the frame time, and a change made by the game in the middle of a rest is shown; a key
// pressed during a rest wakes the loop at once and reaches the game at the next frame.
TEST(WindowLoop, AStillSceneRestsYetRunsEveryFrameAndWakesForInput) {
    qvtest::LevelFixture lv;
    lv.untilPlayable();
    lv.h.seconds(2);  // the board at rest
    engine::Engine& e = lv.h.engine();
    engine::WindowOptions wo;
    wo.width = 180;
    wo.height = 320;
    wo.fps = 240;
    wo.restAfterSeconds = 0.05;
    wo.restFrames = 48;  // a fifth of a second
    const float period = float(1.0 / 240);

    struct Seen {
        long long frame;
        float dt;
        Uint64 at;  // when it ran
        bool back;  // the back key reached the game
    };
    std::vector<Seen> seen;
    engine::Object* tile = lv.tile(4, 4);
    ASSERT_TRUE(tile);
    const engine::Vec3 tileAt = tile->localPosition();
    std::thread presser;
    Uint64 pressedAt = 0;
    constexpr int kFrames = 400, kPressAt = 150, kMoveAt = 250, kMoving = 80;
    const long long frame0 = e.frameCount();
    engine::WindowStats stats = runFrames(lv, kFrames, wo, [&](int n) {
        seen.push_back({e.frameCount(), e.deltaTime(), SDL_GetPerformanceCounter(), e.backKeyDown()});
        if (n >= kMoveAt && n < kMoveAt + kMoving) {
            // Something the game starts on its own: a tile that shakes.
            engine::Vec3 p = tileAt;
            p.x += n % 2 ? 0.05f : -0.05f;
            tile->setLocalPosition(p);
        }
        if (n == kPressAt) {
            // A key from outside, a little into a rest.
            presser = std::thread([&pressedAt] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                pressedAt = SDL_GetPerformanceCounter();
                SDL_Event ev{};
                ev.type = SDL_KEYDOWN;
                ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&ev);
            });
        }
    });
    if (presser.joinable()) presser.join();
    ASSERT_EQ(int(seen.size()), kFrames);
    EXPECT_EQ(stats.frames, kFrames);

    // Every frame ran, one after another. While still, most were run back to back after a rest
    // (a frame run on its own wake has the time measured since the last, one caught up after a
    // rest has the frame time exactly).
    const Uint64 tick = SDL_GetPerformanceFrequency();
    auto caughtUp = [&](int n) { return seen[n].dt == period; };
    int stillCaughtUp = 0;
    for (int n = 0; n < kFrames; ++n) {
        EXPECT_EQ(seen[n].frame, frame0 + n + 1);
        if (n >= 20 && n < kPressAt) stillCaughtUp += caughtUp(n);
    }
    EXPECT_GT(stats.rests, 0);
    EXPECT_GT(stillCaughtUp, (kPressAt - 20) * 2 / 3) << "a still scene wakes far less than once a frame";

    // The shaking tile was seen within a rest, and from then on the loop woke every frame.
    int shakeCaughtUp = 0;
    for (int n = kMoveAt + wo.restFrames + 1; n < kMoveAt + kMoving; ++n) shakeCaughtUp += caughtUp(n);
    EXPECT_LE(shakeCaughtUp, 2);
    EXPECT_GE(stats.presents, kMoving - wo.restFrames);

    // The key reached the game in one frame only, soon after it was pressed: not a rest later.
    int backAt = -1;
    for (int n = 0; n < kFrames; ++n)
        if (seen[n].back) {
            EXPECT_EQ(backAt, -1) << "the key came twice";
            backAt = n;
        }
    ASSERT_GT(backAt, kPressAt);
    ASSERT_LT(backAt, kMoveAt);
    ASSERT_NE(pressedAt, 0u);
    ASSERT_GT(seen[backAt].at, pressedAt);
    const double lateMs = double(seen[backAt].at - pressedAt) * 1000.0 / double(tick);
    EXPECT_LT(lateMs, 100.0) << "a rest is 200 ms";
    // It came while the loop rested: the frames due before it were run as the loop woke.
    bool rested = false;
    for (int n = kPressAt + 1; n < backAt; ++n) rested = rested || caughtUp(n);
    EXPECT_TRUE(rested);

    // The same frames, with the same frame times and the key in the same frame, run one by one
    // without a window: the game ends in the same state.
    qvtest::LevelFixture again;
    again.untilPlayable();
    again.h.seconds(2);
    engine::Engine& e2 = again.h.engine();
    ASSERT_EQ(e2.frameCount(), frame0);
    engine::Object* tile2 = again.tile(4, 4);
    ASSERT_TRUE(tile2);
    for (int n = 0; n < kFrames; ++n) {
        if (n == backAt) e2.queueBackKey();
        e2.frame(seen[n].dt);
        again.h.store().saveIfDirty();
        if (n >= kMoveAt && n < kMoveAt + kMoving) {
            engine::Vec3 p = tileAt;
            p.x += n % 2 ? 0.05f : -0.05f;
            tile2->setLocalPosition(p);
        }
    }
    auto state = [](engine::Engine& en) {
        std::ostringstream out;
        out << en.frameCount() << ' ' << en.time() << ' ' << en.sceneName() << '\n';
        for (engine::Object* o : en.liveObjects()) {
            const engine::Vec3 p = o->position(), k = o->lossyScale();
            out << o->name << ' ' << o->activeInHierarchy() << ' ' << p.x << ' ' << p.y << ' ' << p.z << ' ' << k.x << ' '
                << k.y << ' ' << o->rotation().zDegrees();
            if (const auto* im = o->get<engine::Image>()) out << ' ' << im->color.r << ' ' << im->color.a << ' ' << im->sprite;
            out << '\n';
        }
        return out.str();
    };
    EXPECT_EQ(state(e2), state(e));
}

TEST(WindowLoop, TheWindowKeepsTheSizeThePlayerLeftIt) {
    qvtest::LevelFixture lv;
    const fs::path file = fs::path(lv.h.dataDir()) / "window.json";
    std::ofstream(file) << R"({"width": 200, "height": 300})";
    engine::WindowOptions wo;
    wo.width = wo.height = 0;
    wo.sizeFile = file.string();
    engine::WindowStats stats = runFrames(lv, 2, wo);
    const int w = stats.width, h = stats.height;
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 300);
}

}  // namespace
