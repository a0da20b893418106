// The presenter over SDL's dummy video driver (drawn in software into the window's surface): the
// window appears with its first picture, a still picture is not presented again, a change is
// presented where it changed, a redraw and a resized window's new surface draw everything.
#include "engine/platform/desktop/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/runtime/runtime.h"
#include "engine/render/renderer.h"

namespace {

struct Video {
    Video() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST(Presenter, ShowsTheFirstPictureThenOnlyWhatChanged) {
    Video video;
    engine::Engine e;
    engine::Renderer renderer(engine::defaultAssetDir());
    engine::Object* tile = e.createObject("tile");
    tile->add<engine::Image>()->sprite = "tiles/kind1";
    tile->get<engine::Image>()->size = {0.64f, 0.64f};
    e.frame(1.0f / 60);

    engine::WindowRenderer wr = engine::openWindowRenderer(engine::RendererChoice::Software, "test", 180, 320);
    ASSERT_TRUE(wr.renderer) << wr.error;
    engine::Presenter p(renderer, std::move(wr));
    EXPECT_TRUE(p.software());
    EXPECT_EQ(SDL_GetWindowFlags(p.window()) & SDL_WINDOW_SHOWN, 0u) << "hidden until its first picture";
    bool redraw = true, repaint = false;
    EXPECT_EQ(p.present(e, 1.0f / 60, redraw, repaint), engine::Presenter::Shown::Picture);
    EXPECT_NE(SDL_GetWindowFlags(p.window()) & SDL_WINDOW_SHOWN, 0u) << "shown with it";
    EXPECT_FALSE(redraw);
    EXPECT_EQ(p.presents(), 1);
    EXPECT_EQ(p.partialPresents(), 0);

    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.present(e, 1.0f / 60, redraw, repaint), engine::Presenter::Shown::Nothing);
    EXPECT_EQ(p.presents(), 1) << "a still picture is not presented again";
    repaint = true;
    EXPECT_EQ(p.present(e, 1.0f / 60, redraw, repaint), engine::Presenter::Shown::Nothing);
    EXPECT_FALSE(repaint) << "the surface's picture shown again, nothing drawn";

    tile->setLocalPosition({0.5f, 0, 0});
    EXPECT_EQ(p.present(e, 1.0f / 60, redraw, repaint), engine::Presenter::Shown::Picture);
    EXPECT_EQ(p.presents(), 2);
    EXPECT_EQ(p.partialPresents(), 1) << "only where the tile was and is";

    redraw = true;
    p.present(e, 1.0f / 60, redraw, repaint);
    EXPECT_EQ(p.presents(), 3);
    EXPECT_EQ(p.partialPresents(), 1) << "a redraw draws everything";

    SDL_SetWindowSize(p.window(), 270, 480);
    ASSERT_TRUE(p.renewSurface());
    redraw = true;
    p.present(e, 1.0f / 60, redraw, repaint);
    EXPECT_EQ(p.presents(), 4);
    const engine::SdlEventTranslator::Geometry g = p.geometry();
    EXPECT_EQ(g.windowW, 270);
    EXPECT_EQ(g.pixelW, 270);
    EXPECT_EQ(g.pixelH, 480);
}

}  // namespace
