// SDL's large blocks on pages of their own: what SDL allocates, reallocates and frees keeps its
// bytes whichever allocator holds it, and pictures made on top work as before.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "engine/platform/large_blocks.h"

namespace {

TEST(LargeBlocks, BlocksKeepTheirBytesThroughReallocAndPicturesWork) {
    void* before = SDL_malloc(3u << 20);  // from the C library, freed after the switch
    ASSERT_NE(before, nullptr);
    std::memset(before, 7, 3u << 20);
    engine::useLargeBlocksForSdl();
    EXPECT_TRUE(engine::useLargeBlocksForSdl());  // once; again does nothing
    SDL_free(before);

    struct Case {
        std::size_t from, to;
    } cases[] = {
        {64, 5u << 20},        // small grows large
        {5u << 20, 64},        // large shrinks small
        {5u << 20, 9u << 20},  // large grows
        {9u << 20, 8u << 20},  // large shrinks a little
        {3u << 20, 3u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        auto* p = static_cast<unsigned char*>(SDL_malloc(c.from));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        for (std::size_t i = 0; i < c.from; i += 4093) p[i] = static_cast<unsigned char>(i / 4093);
        p[c.from - 1] = 0xAB;
        auto* q = static_cast<unsigned char*>(SDL_realloc(p, c.to));
        ASSERT_NE(q, nullptr);
        const std::size_t kept = std::min(c.from, c.to);
        for (std::size_t i = 0; i < kept; i += 4093) {
            ASSERT_EQ(q[i], static_cast<unsigned char>(i / 4093)) << i;
        }
        if (c.to >= c.from) {
            EXPECT_EQ(q[c.from - 1], 0xAB);
        }
        q[c.to - 1] = 1;  // the whole new size is there
        SDL_free(q);
    }
    auto* z = static_cast<unsigned char*>(SDL_calloc(6, 1u << 20));
    ASSERT_NE(z, nullptr);
    for (std::size_t i = 0; i < (6u << 20); i += 4096) {
        ASSERT_EQ(z[i], 0);
    }
    SDL_free(z);

    // A screenful picture and a small one, drawn into each other.
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 864, 1536, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(big && small);
    SDL_FillRect(small, nullptr, 0xFF112233u);
    SDL_Rect at{100, 1000, 8, 8};
    ASSERT_EQ(SDL_BlitSurface(small, nullptr, big, &at), 0);
    EXPECT_EQ(static_cast<Uint32*>(big->pixels)[1003 * big->pitch / 4 + 104], 0xFF112233u);
    SDL_FreeSurface(small);
    SDL_FreeSurface(big);
}

}  // namespace
