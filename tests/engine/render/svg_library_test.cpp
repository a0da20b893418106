// A full-screen picture rasterised at the window's size: exactly that size, its edge columns and
// rows the drawing's own, whatever lies beyond the drawing's edge (a cloud running off the side).
#include "engine/render/svg_library.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/render/renderer.h"

namespace fs = std::filesystem;

namespace {

// A blue sky over the whole 720 x 1280 drawing, and faint white (a cloud) that lies only beyond
// its right and bottom edges.
constexpr const char* kBackground = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="720" height="1280" viewBox="0 0 720 1280">
<defs><linearGradient id="sky" x1="0%" y1="0%" x2="0%" y2="100%">
<stop offset="0%" stop-color="#0000f0"/><stop offset="100%" stop-color="#0000ff"/></linearGradient></defs>
<rect x="0" y="0" width="720" height="1280" fill="url(#sky)"/>
<rect x="720" y="500" width="80" height="100" fill="#ffffff" fill-opacity="0.2"/>
<rect x="300" y="1280" width="100" height="60" fill="#ffffff" fill-opacity="0.2"/>
</svg>
)svg";

class FullScreenPicture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_svg_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "images" / "test");
        std::ofstream(dir_ / "images" / "test" / "background.svg") << kBackground;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// Whether pixel (x, y) is the drawing's opaque blue sky (no white mixed in from beyond its edge).
bool sky(SDL_Surface* s, int x, int y) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    const Uint32 p = static_cast<Uint32*>(c->pixels)[y * (c->pitch / 4) + x];
    SDL_FreeSurface(c);
    return p >> 24 == 0xff && (p >> 16 & 0xff) < 8 && (p >> 8 & 0xff) < 8 && (p & 0xff) >= 0xf0;
}

TEST_F(FullScreenPicture, ComesAtTheSizeAskedWithNothingFromBeyondItsEdges) {
    engine::SvgLibrary lib((dir_ / "images").string());
    // 864 x 1536 is a 1.2 scale, which in single precision rounds a pixel up.
    for (auto [w, h] : {std::pair{720, 1280}, {864, 1536}, {486, 864}, {1080, 1920}, {450, 800}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        SDL_Surface* s = lib.rasterise("test/background", w, h);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        EXPECT_TRUE(sky(s, s->w - 1, h * 550 / 1280));
        EXPECT_TRUE(sky(s, s->w * 350 / 720, s->h - 1));
        SDL_FreeSurface(s);
    }
}

TEST_F(FullScreenPicture, FillsAWindowOfThatSizeToItsLastColumn) {
    engine::Engine engine;
    engine::Object* o = engine.createObject("background");
    o->setLocalScale({0.01f, 0.01f, 1});
    auto* im = o->add<engine::Image>();
    im->sprite = "test/background";
    im->size = {720, 1280};
    engine::Renderer renderer(dir_.string());
    renderer.setLetterboxColor({1, 1, 1, 1});
    const std::string path = (dir_ / "shot.png").string();
    std::string error;
    ASSERT_TRUE(renderer.screenshot(engine, path, 864, 1536, &error)) << error;
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 864);
    for (int y : {600, 660, 700, 1535}) EXPECT_TRUE(sky(shot, 863, y)) << "row " << y;
    EXPECT_TRUE(sky(shot, 420, 1535));
    SDL_FreeSurface(shot);
}

}  // namespace
