// Pictures kept between runs: what is stored is read back pixel for pixel (whatever its layout),
// a damaged file is not a picture, and the key tells sizes and files apart.
#include "engine/render/picture_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/svg_library.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using engine::PictureCache;

Uint32 pixel(SDL_Surface* s, int x, int y) { return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x]; }

TEST(PictureCache, KeepsPicturesPixelForPixelAndRefusesDamagedFiles) {
    const fs::path dir = qvtest::makeTempDir("qv-pictures");
    PictureCache cache(dir.string());
    EXPECT_NE(PictureCache::key(1, 10, 20).name, PictureCache::key(1, 20, 10).name);
    EXPECT_NE(PictureCache::key(1, 10, 20).name, PictureCache::key(2, 10, 20).name);
    EXPECT_EQ(cache.load(PictureCache::key(1, 3, 2)), nullptr);  // nothing kept yet

    // Stored as nanosvg makes them (ABGR), read back as ARGB with the same colours.
    SDL_Surface* abgr = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_TRUE(abgr);
    const Uint32 colours[6] = {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u, 0xFFFFFFFFu, 0x11223344u, 0xFF808080u};  // ARGB
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < 6; ++i) static_cast<Uint32*>(argb->pixels)[(i / 3) * argb->pitch / 4 + i % 3] = colours[i];
    SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);  // a plain copy, alpha and all
    SDL_BlitSurface(argb, nullptr, abgr, nullptr);
    const PictureCache::Key key = PictureCache::key(7, 3, 2);
    cache.store(key, abgr);
    SDL_Surface* back = cache.load(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format->format, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(back->w, 3);
    ASSERT_EQ(back->h, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixel(back, i % 3, i / 3), colours[i]) << i;
    SDL_FreeSurface(back);

    // Cut short, the file is no picture.
    fs::path file;
    for (const auto& e : fs::directory_iterator(dir)) file = e.path();
    ASSERT_FALSE(file.empty());
    fs::resize_file(file, fs::file_size(file) - 4);
    EXPECT_EQ(cache.load(key), nullptr);

    // No folder, nothing kept.
    PictureCache none("");
    none.store(key, argb);
    EXPECT_EQ(none.load(key), nullptr);

    SDL_FreeSurface(abgr);
    SDL_FreeSurface(argb);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A picture of one opaque colour (the full-screen dim) is kept as its colour, a few bytes, and
// comes back as a 3 x 3 stand-in of it; anything else is kept whole.
TEST(PictureCache, APictureOfOneOpaqueColourIsKeptAsItsColour) {
    const fs::path dir = qvtest::makeTempDir("qv-pictures");
    PictureCache cache(dir.string());
    struct Case {
        const char* what;
        Uint32 colour;  // ARGB, everywhere but the odd pixel
        int oddX, oddY;  // -1: none
        Uint32 odd;
        Uint32 format;  // as stored
        bool asColour;
    } cases[] = {
        {"one opaque colour", 0xFF30140Bu, -1, -1, 0, SDL_PIXELFORMAT_ARGB8888, true},
        {"one colour as nanosvg makes it", 0xFF102030u, -1, -1, 0, SDL_PIXELFORMAT_ABGR8888, true},
        {"part-covered last column, as at a drawing's edge", 0xFF000000u, 99, 40, 0x80000000u, SDL_PIXELFORMAT_ARGB8888, true},
        {"part-covered last row", 0xFF000000u, 3, 59, 0x10000000u, SDL_PIXELFORMAT_ARGB8888, true},
        {"see-through", 0x80000000u, -1, -1, 0, SDL_PIXELFORMAT_ARGB8888, false},
        {"one pixel of another colour", 0xFF000000u, 50, 30, 0xFF000001u, SDL_PIXELFORMAT_ARGB8888, false},
        {"one pixel less opaque", 0xFF000000u, 0, 0, 0xFE000000u, SDL_PIXELFORMAT_ARGB8888, false},
    };
    std::uint64_t hash = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 100, 60, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(argb);
        SDL_FillRect(argb, nullptr, c.colour);
        if (c.oddX >= 0) static_cast<Uint32*>(argb->pixels)[c.oddY * argb->pitch / 4 + c.oddX] = c.odd;
        SDL_Surface* stored = SDL_ConvertSurfaceFormat(argb, c.format, 0);
        ASSERT_TRUE(stored);
        const PictureCache::Key key = PictureCache::key(++hash, 100, 60);
        cache.store(key, stored);
        SDL_FreeSurface(stored);

        std::uintmax_t bytes = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().stem() == key.name) bytes = e.file_size();
        SDL_Surface* back = cache.load(key);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->format->format, SDL_PIXELFORMAT_ARGB8888);
        EXPECT_EQ(PictureCache::isOneColourStandIn(back), c.asColour);
        if (c.asColour) {
            EXPECT_LT(bytes, 64u);
            ASSERT_EQ(back->w, 3);
            ASSERT_EQ(back->h, 3);
            for (int i = 0; i < 9; ++i) EXPECT_EQ(pixel(back, i % 3, i / 3), c.colour) << i;
        } else {
            EXPECT_GT(bytes, 100u * 60u * 4u);
            ASSERT_EQ(back->w, 100);
            ASSERT_EQ(back->h, 60);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x)
                    ASSERT_EQ(pixel(back, x, y), pixel(argb, x, y)) << x << "," << y;
        }
        SDL_FreeSurface(back);
        SDL_FreeSurface(argb);
    }

    // A colour file cut short, or claiming a see-through colour, is no picture.
    const PictureCache::Key key = PictureCache::key(1, 100, 60);
    SDL_Surface* black = SDL_CreateRGBSurfaceWithFormat(0, 100, 60, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(black, nullptr, 0xFF000000u);
    cache.store(key, black);
    SDL_FreeSurface(black);
    const fs::path file = dir / (key.name + ".fill");
    ASSERT_TRUE(fs::exists(file));
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(8 + 4 + key.name.size() + 8 + 3));
        f.put(char(0x7F));  // the colour's alpha
    }
    EXPECT_EQ(cache.load(key), nullptr);
    EXPECT_FALSE(fs::exists(file)) << "a file that does not prove itself goes";
    SDL_Surface* again = SDL_CreateRGBSurfaceWithFormat(0, 100, 60, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(again, nullptr, 0xFF000000u);
    cache.store(key, again);
    SDL_FreeSurface(again);
    ASSERT_TRUE(fs::exists(file));
    fs::resize_file(file, fs::file_size(file) - 1);
    EXPECT_EQ(cache.load(key), nullptr);

    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

namespace {

// A picture is kept and read back only at the size its recipe gives: for every shipped drawing
// that size is known before it is made, and it is the size made.
TEST(PictureCache, EveryShippedPictureIsMadeAtTheSizeItsKeyForetells) {
    const fs::path images = fs::path(QV_ASSET_DIR) / "images";
    engine::SvgLibrary svg(images.string());
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(images)) {
        if (e.path().extension() != ".svg") continue;
        std::string sprite = fs::relative(e.path(), images).replace_extension().string();
        for (auto [w, h] : {std::pair{64, 64}, {101, 37}, {37, 101}, {250, 444}}) {
            SCOPED_TRACE(sprite + " at " + std::to_string(w) + " x " + std::to_string(h));
            int pw = 0, ph = 0;
            ASSERT_TRUE(svg.pictureSize(sprite, w, h, &pw, &ph));
            SDL_Surface* s = svg.rasterise(sprite, w, h);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->w, pw);
            EXPECT_EQ(s->h, ph);
            const PictureCache::Key k = PictureCache::keyFor(svg, sprite, w, h);
            EXPECT_EQ(k.w, pw);
            EXPECT_EQ(k.h, ph);
            SDL_FreeSurface(s);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
