// How a picture's pixels look (opaque, one colour, an opaque core), for drawing it the quickest way.
#include "engine/render/opaque_core.h"

#include <SDL.h>

#include <cstddef>

namespace engine {

PictureLook lookAtPicture(const SDL_Surface* argb) {
    PictureLook look;
    if (!argb || argb->w <= 2 || argb->h <= 2 || SDL_MUSTLOCK(argb)) return look;
    const Uint32 first = *static_cast<const Uint32*>(argb->pixels);
    bool opaque = true, one = true;
    // Row by row without a test per pixel (the compiler makes it a few pixels a step: a screenful
    // is looked at in a fraction of a millisecond).
    for (int y = 0; opaque && y < argb->h - 1; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch);
        Uint32 all = 0xFFFFFFFFu, differ = 0;
        for (int x = 0; x < argb->w - 1; ++x) {
            all &= row[x];
            differ |= row[x] ^ first;
        }
        opaque = (all >> 24) == 255;
        one = one && differ == 0;
    }
    look.opaque = opaque;
    look.oneColour = opaque && one;
    look.colour = look.oneColour ? first : 0;
    return look;
}

// The largest rectangle about the picture's centre, growing a row up and a row down at a time,
// whose pixels are all opaque. Pictures see-through only at their rounded edges (buttons, panels,
// the board) are mostly core: copying it instead of blending it is several times faster in
// software. Rows are read outwards from the centre only as far as the core reaches.
TextureCore findOpaqueCore(const SDL_Surface* argb) {
    TextureCore best;
    const int w = argb->w, h = argb->h;
    if (w < 32 || h < 32 || SDL_MUSTLOCK(argb)) return best;
    auto row = [&](int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch);
    };
    const int cx = w / 2, cy = h / 2;
    int l = cx, r = cx + 1;  // [l, r): opaque in every row so far
    const Uint32* mid = row(cy);
    if ((mid[cx] >> 24) != 255) return best;
    while (l > 0 && (mid[l - 1] >> 24) == 255) --l;
    while (r < w && (mid[r] >> 24) == 255) ++r;
    // The span of row y within [l, r) that holds cx, shrunk to its opaque part.
    auto narrow = [&](int y, int& a, int& b) {
        const Uint32* p = row(y);
        if ((p[cx] >> 24) != 255) return false;
        int na = cx, nb = cx + 1;
        while (na > a && (p[na - 1] >> 24) == 255) --na;
        while (nb < b && (p[nb] >> 24) == 255) ++nb;
        a = na;
        b = nb;
        return true;
    };
    for (int k = 0; cy - k >= 0 && cy + k < h; ++k) {
        if (k > 0 && !(narrow(cy - k, l, r) && narrow(cy + k, l, r))) break;
        const long long area = (long long)(r - l) * (2 * k + 1);
        if (area > (long long)best.w * best.h) best = {l, cy - k, r - l, 2 * k + 1};
    }
    // Worth it only when the core is most of the picture.
    if ((long long)best.w * best.h * 2 < (long long)w * h) best = {};
    return best;
}

void copyWithOpaqueCore(SDL_Renderer* r, SDL_Texture* t, int w, int h, const TextureCore& k, const SDL_Rect& dst) {
    if (k.w <= 0 || k.h <= 0) {
        SDL_RenderCopy(r, t, nullptr, &dst);
        return;
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(t, &mode);
    // The see-through rim: above, below, left and right of the core.
    const SDL_Rect rim[4] = {{0, 0, w, k.y}, {0, k.y + k.h, w, h - k.y - k.h}, {0, k.y, k.x, k.h}, {k.x + k.w, k.y, w - k.x - k.w, k.h}};
    for (const SDL_Rect& s : rim) {
        if (s.w <= 0 || s.h <= 0) continue;
        const SDL_Rect d{dst.x + s.x, dst.y + s.y, s.w, s.h};
        SDL_RenderCopy(r, t, &s, &d);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    const SDL_Rect src{k.x, k.y, k.w, k.h}, d{dst.x + k.x, dst.y + k.y, k.w, k.h};
    SDL_RenderCopy(r, t, &src, &d);
    SDL_SetTextureBlendMode(t, mode);
}

}  // namespace engine
