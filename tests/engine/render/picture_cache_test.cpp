// Pictures kept between runs: what is stored is read back pixel for pixel (whatever its layout),
// a damaged file is not a picture, and the key tells sizes and files apart.
#include "engine/render/picture_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using engine::PictureCache;

Uint32 pixel(SDL_Surface* s, int x, int y) { return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x]; }

TEST(PictureCache, KeepsPicturesPixelForPixelAndRefusesDamagedFiles) {
    const fs::path dir = qvtest::makeTempDir("qv-pictures");
    PictureCache cache(dir.string());
    EXPECT_NE(PictureCache::key(1, 10, 20), PictureCache::key(1, 20, 10));
    EXPECT_NE(PictureCache::key(1, 10, 20), PictureCache::key(2, 10, 20));
    EXPECT_EQ(cache.load(PictureCache::key(1, 3, 2)), nullptr);  // nothing kept yet

    // Stored as nanosvg makes them (ABGR), read back as ARGB with the same colours.
    SDL_Surface* abgr = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_TRUE(abgr);
    const Uint32 colours[6] = {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u, 0xFFFFFFFFu, 0x11223344u, 0xFF808080u};  // ARGB
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; i < 6; ++i) static_cast<Uint32*>(argb->pixels)[(i / 3) * argb->pitch / 4 + i % 3] = colours[i];
    SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);  // a plain copy, alpha and all
    SDL_BlitSurface(argb, nullptr, abgr, nullptr);
    const std::string key = PictureCache::key(7, 3, 2);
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

}  // namespace
