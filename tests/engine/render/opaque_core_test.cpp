// How a picture looks: opaque or not, and its opaque core, found only where every pixel is opaque;
// a picture drawn with its core copied looks exactly as one blended whole, in either layout of the
// target.
#include "engine/render/opaque_core.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace engine;

namespace {

// A w x h ARGB picture whose alpha at (x, y) is alpha(x, y); its colours vary from pixel to pixel.
SDL_Surface* picture(int w, int h, const std::function<int(int, int)>& alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 rgb = (Uint32(x * 7) & 255) << 16 | (Uint32(y * 5) & 255) << 8 | Uint32((x + y) * 3 & 255);
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = Uint32(alpha(x, y)) << 24 | rgb;
        }
    return s;
}

// A rounded rectangle with a soft edge: opaque inside, fading over its outer 6 pixels.
int roundedSoft(int x, int y, int w, int h, int radius) {
    const float dx = std::max(0.0f, std::fabs(x + 0.5f - w / 2.0f) - (w / 2.0f - radius));
    const float dy = std::max(0.0f, std::fabs(y + 0.5f - h / 2.0f) - (h / 2.0f - radius));
    const float inside = radius - std::hypot(dx, dy);  // distance inside the edge
    return inside >= 6 ? 255 : inside <= 0 ? 0 : int(inside / 6 * 255);
}

struct Shape {
    const char* what;
    int w, h;
    std::function<int(int, int)> alpha;
    bool core;    // expected to have one
    bool opaque;  // all over (but the last row and column)
};

}  // namespace

TEST(OpaqueCore, IsFoundOnlyWhereEveryPixelIsOpaqueAndDrawsAsBlendingWould) {
    const Shape shapes[] = {
        {"a button with rounded, soft corners", 240, 120, [](int x, int y) { return roundedSoft(x, y, 240, 120, 30); }, true, false},
        {"a tall panel", 90, 300, [](int x, int y) { return roundedSoft(x, y, 90, 300, 20); }, true, false},
        {"opaque all over", 64, 64, [](int, int) { return 255; }, true, true},
        {"opaque but for the last row and column", 64, 64, [](int x, int y) { return x == 63 || y == 63 ? 90 : 255; }, true, true},
        {"a ring: see-through in the middle", 120, 120,
         [](int x, int y) { return std::hypot(x - 60.0, y - 60.0) < 30 ? 0 : 255; }, false, false},
        {"a dot: mostly see-through", 120, 120, [](int x, int y) { return std::hypot(x - 60.0, y - 60.0) < 40 ? 255 : 0; }, false, false},
        {"half see-through everywhere", 100, 100, [](int, int) { return 128; }, false, false},
        {"too small to be worth it", 20, 20, [](int, int) { return 255; }, false, true},
    };
    for (Uint32 format : {Uint32(SDL_PIXELFORMAT_ARGB8888), Uint32(SDL_PIXELFORMAT_RGB888)})
        for (const Shape& sh : shapes) {
            SCOPED_TRACE(testing::Message() << sh.what << " into " << SDL_GetPixelFormatName(format));
            SDL_Surface* pic = picture(sh.w, sh.h, sh.alpha);
            const TextureCore k = findOpaqueCore(pic);
            EXPECT_EQ(k.w > 0, sh.core);
            const PictureLook look = lookAtPicture(pic);
            EXPECT_EQ(look.opaque, sh.opaque);
            EXPECT_FALSE(look.oneColour);  // its colours vary
            if (k.w > 0) {
                EXPECT_GE((long long)k.w * k.h * 2, (long long)sh.w * sh.h);
                for (int y = k.y; y < k.y + k.h; ++y)
                    for (int x = k.x; x < k.x + k.w; ++x)
                        ASSERT_EQ(static_cast<Uint32*>(pic->pixels)[y * pic->pitch / 4 + x] >> 24, 255u) << x << "," << y;
            }
            // Over a background of varied colours, at an odd place: blended whole, and with the core.
            SDL_Surface* a = picture(400, 400, [](int, int) { return 255; });
            SDL_Surface* targets[2] = {SDL_ConvertSurfaceFormat(a, format, 0), SDL_ConvertSurfaceFormat(a, format, 0)};
            SDL_FreeSurface(a);
            for (int i = 0; i < 2; ++i) {
                SDL_Renderer* r = SDL_CreateSoftwareRenderer(targets[i]);
                SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                const SDL_Rect dst{37, 53, sh.w, sh.h};
                if (i == 0)
                    SDL_RenderCopy(r, t, nullptr, &dst);
                else
                    copyWithOpaqueCore(r, t, sh.w, sh.h, k, dst);
                SDL_RenderFlush(r);
                // The texture is left as it was found.
                SDL_BlendMode mode;
                SDL_GetTextureBlendMode(t, &mode);
                EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
                SDL_DestroyTexture(t);
                SDL_DestroyRenderer(r);
            }
            int differ = 0;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 400; ++x) {
                    const Uint32 p = static_cast<Uint32*>(targets[0]->pixels)[y * targets[0]->pitch / 4 + x];
                    const Uint32 q = static_cast<Uint32*>(targets[1]->pixels)[y * targets[1]->pitch / 4 + x];
                    differ += (p & 0xFFFFFF) != (q & 0xFFFFFF);
                }
            EXPECT_EQ(differ, 0);
            for (SDL_Surface* t : targets) SDL_FreeSurface(t);
            SDL_FreeSurface(pic);
        }
}
