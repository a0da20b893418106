// Regions of a window's picture and turned pictures that came again: kept as drawn and copied after.
#include "engine/render/renderer_local.h"

#include <cmath>

#include "engine/render/opaque_core.h"

namespace engine {

using namespace render;

bool RendererState::drawTurned(SDL_Renderer* r, RendererCache& cache, SDL_Texture* t, const Command& c) {
    // Pictures of the scene only: particles spin through ever new angles.
    if (!cache.software || !c.source || c.angle == 0) return false;
    // Where the turned picture lies: its box around the turning centre, on whole pixels with one
    // to spare. Within that box it is the same wherever the box is, down to the fraction of a
    // pixel the picture starts at.
    const float cx = c.rect.x + c.center.x, cy = c.rect.y + c.center.y;
    const float a = c.angle * 3.14159265358979f / 180.0f, cs = std::cos(a), sn = std::sin(a);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const float dx = (i == 1 || i == 2 ? c.rect.x + c.rect.w : c.rect.x) - cx;
        const float dy = (i >= 2 ? c.rect.y + c.rect.h : c.rect.y) - cy;
        x0 = std::min(x0, cx + dx * cs - dy * sn);
        x1 = std::max(x1, cx + dx * cs - dy * sn);
        y0 = std::min(y0, cy + dx * sn + dy * cs);
        y1 = std::max(y1, cy + dx * sn + dy * cs);
    }
    const float lim = 16384;
    if (!(x0 > -lim && y0 > -lim && x1 < lim && y1 < lim)) return false;
    const int bx = int(std::floor(x0)) - 1, by = int(std::floor(y0)) - 1;
    const int bw = int(std::ceil(x1)) + 1 - bx, bh = int(std::ceil(y1)) + 1 - by;
    if (bw <= 0 || bh <= 0 || (long long)bw * bh > 1000000) return false;
    const SDL_FRect local{c.rect.x - float(bx), c.rect.y - float(by), c.rect.w, c.rect.h};
    std::string key = sizeKey(*c.str, c.rasterW, c.rasterH);
    for (float v : {local.x, local.y, local.w, local.h, c.center.x, c.center.y, c.angle}) {
        key += ' ';
        key += std::to_string(quantised(v));
    }
    key += ' ';
    key += std::to_string(c.flip);
    const TextureCache::Entry* e = cache.turned.find(key, pass_);
    if (!e) {
        // The first time it is turned like this it is drawn turned directly.
        if (cache.turnsSeen.size() > 4096) cache.turnsSeen.clear();
        if (cache.turnsSeen.insert(key).second) return false;
        // The second time: turned once into a picture of its own. SDL blends it onto a clear
        // target, which leaves its colours multiplied by its coverage: divided out again.
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
        SDL_Surface* turned = target ? SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
        SDL_Texture* made = nullptr;
        TextureCache::Core core;
        if (turned && SDL_SetRenderTarget(r, target) == 0) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_RenderClear(r);
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_RenderCopyExF(r, t, nullptr, &local, c.angle, &c.center, SDL_RendererFlip(c.flip));
            const bool read = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, turned->pixels, turned->pitch) == 0;
            SDL_SetRenderTarget(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            if (read) {
                for (int y = 0; y < bh; ++y) {
                    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(turned->pixels) + std::ptrdiff_t(y) * turned->pitch);
                    for (int x = 0; x < bw; ++x) {
                        const Uint32 p = row[x], al = p >> 24;
                        if (al == 0 || al == 255) continue;
                        auto un = [al](Uint32 v) { return std::min<Uint32>(255, (v * 255 + al / 2) / al); };
                        row[x] = al << 24 | un((p >> 16) & 255) << 16 | un((p >> 8) & 255) << 8 | un(p & 255);
                    }
                }
                core = findOpaqueCore(turned);
                made = SDL_CreateTextureFromSurface(r, turned);
            }
        }
        if (turned) SDL_FreeSurface(turned);
        if (target) SDL_DestroyTexture(target);
        if (!made) return false;
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        e = cache.turned.insert(key, made, bw, bh, pass_, core);
    }
    SDL_SetTextureColorMod(e->texture, channel(c.color.r), channel(c.color.g), channel(c.color.b));
    SDL_SetTextureAlphaMod(e->texture, channel(c.color.a));
    const SDL_Rect dst{bx, by, bw, bh};
    if (uncoloured(c.color))
        copyWithOpaqueCore(r, e->texture, bw, bh, e->core, dst);
    else
        SDL_RenderCopy(r, e->texture, nullptr, &dst);
    return true;
}

// What the kept regions of a window may hold. The home screen's pulsing button and rocking chest
// come back through some 50 regions of 0.3 MB each: 4 MB keep a fifth of them and keep the game
// within its memory (6 MB: 53.4 MiB resident on the home screen, against 51.3 with 4 and 47.4
// with none).
constexpr std::size_t kKeptRegionBytes = 4u << 20;

std::uint64_t RendererState::regionKey(const SDL_Rect& region, int pw, int ph) const {
    Hasher h;
    for (int v : {region.x, region.y, region.w, region.h, pw, ph}) h.i64(v);
    for (const Color& k : {letterbox_, background_})
        h.i64(channel(k.r) << 16 | channel(k.g) << 8 | channel(k.b));
    for (const Command& c : commands_) {
        if (!meets(c.extent, region)) continue;
        h.i64(int(c.kind) | c.flip << 4 | c.align << 8 | c.bold << 12 | c.outline << 16 | int(c.clipped) << 20 |
              int(c.masked) << 21);
        h.word(c.strHash);
        h.i64(c.rasterW);
        h.i64(c.rasterH);
        for (float v : {c.rect.x, c.rect.y, c.rect.w, c.rect.h, c.angle, c.center.x, c.center.y, c.textScale}) h.px(v);
        h.i64(channel(c.color.r) << 24 | channel(c.color.g) << 16 | channel(c.color.b) << 8 | channel(c.color.a));
        if (c.masked)
            for (int v : {c.mask.x, c.mask.y, c.mask.w, c.mask.h}) h.i64(v);
        for (int v : {c.extent.x, c.extent.y, c.extent.w, c.extent.h}) h.i64(v);
    }
    return h.h;
}

bool RendererState::drawKeptRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key) {
    const TextureCache::Entry* e = cache.regions.find(std::to_string(key), pass_);
    if (!e || !e->texture || e->width != region.w || e->height != region.h) return false;
    SDL_RenderSetClipRect(r, &region);
    SDL_RenderCopy(r, e->texture, nullptr, &region);
    return true;
}

void RendererState::keepRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key) {
    if ((long long)region.w * region.h * 4 > (long long)(2u << 20)) return;  // only parts of the picture
    if (cache.regionsSeen.size() > 4096) cache.regionsSeen.clear();
    if (cache.regionsSeen.insert(key).second) return;  // the first time: perhaps never again
    // Regions come back in cycles (a pulse, a rocking): those kept stay while they are wanted,
    // rather than each new one pushing out the one wanted next.
    const std::size_t bytes = std::size_t(region.w) * std::size_t(region.h) * 4;
    if (cache.regions.bytes() + bytes > kKeptRegionBytes && pass_ > 600) cache.regions.evictUnusedSince(pass_ - 600);
    if (cache.regions.bytes() + bytes > kKeptRegionBytes) return;
    // Read and kept in the target's layout: copied back, a plain copy of rows.
    SDL_Texture* t = SDL_CreateTexture(r, cache.opaqueFormat, SDL_TEXTUREACCESS_STREAMING, region.w, region.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        if (t) SDL_DestroyTexture(t);
        return;
    }
    const bool read = SDL_RenderReadPixels(r, &region, cache.opaqueFormat, pixels, pitch) == 0;
    SDL_UnlockTexture(t);
    if (!read) {
        SDL_DestroyTexture(t);
        return;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    cache.regions.insert(std::to_string(key), t, region.w, region.h, pass_);
}

}  // namespace engine
