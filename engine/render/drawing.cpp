// Drawing the commands into a target, region by region: backgrounds, fills, pictures, texts.
#include "engine/render/renderer_local.h"

#include <chrono>
#include <cmath>

#include "engine/core/label.h"
#include "engine/base/start_trace.h"
#include "engine/render/opaque_core.h"

namespace engine {

using namespace render;

bool render::placeOf(const Command& c, int tw, int th, SDL_Rect* dst) {
    if (!c.cover) return wholePixelPlace(c.rect, tw, th, dst);
    const int ow = tw - c.coverLeft - c.coverRight, oh = th - c.coverTop - c.coverBottom;
    if (ow <= 0 || oh <= 0 || !wholePixelPlace(c.coverOwn, ow, oh, dst)) return false;
    *dst = {dst->x - c.coverLeft, dst->y - c.coverTop, tw, th};
    return true;
}

void RendererState::draw(Engine& e, SDL_Renderer* r, int pw, int ph, float frameTime) {
    if (frameTime > 0) advance(e, frameTime);
    build(e, pw, ph, commands_);
    drawBuilt(r, pw, ph);
}

void RendererState::drawBuilt(SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage) {
    ++pass_;
    stats_.rasterised = stats_.textsRendered = 0;
    rasterMsThisDraw_ = 0;
    incomplete_ = false;
    RendererCache& cache = cacheFor(r);
    if (cache.sizes.size() > 4096) cache.sizes.clear();
    bool resized = cache.pw != pw || cache.ph != ph;
    cache.pw = pw;
    cache.ph = ph;

    stats_.commands = int(commands_.size());
    // The first picture for a renderer (the game starting) needs every sprite at once.
    if (cache.sprites.size() == 0) {
        startMark("draw: commands built");
        rasteriseAhead(r, cache);
        startMark("draw: pictures made or read, texts made");
    }

    const SDL_Rect screen{0, 0, pw, ph};
    for (Command& c : commands_) {
        c.strHash = c.str ? hashString(*c.str) : 0;
        c.extent = extentOf(r, cache, c, pw, ph);
    }

    // Where to draw: everywhere, or (for a target that kept the last picture) where it changed.
    std::vector<SDL_Rect> regions;
    if (damage && cache.drawnValid && !resized)
        findDamage(cache.drawn, pw, ph, regions);
    else
        regions.assign(1, screen);
    if (damage) *damage = regions;
    if (pass_ == 1) startMark("draw: extents");

    stats_.regionsCopied = 0;
    for (const SDL_Rect& region : regions) {
        const bool whole = region.x == 0 && region.y == 0 && region.w == pw && region.h == ph;
        drawRegion(r, cache, region, damage && !whole && cache.software, pw, ph);
    }
    SDL_RenderSetClipRect(r, nullptr);
    // A sharp picture ready but not waited for by this draw was made for a picture no longer shown (the
    // window's size changed before it came): let go of it. Left waiting, it would count as a
    // sharp picture to show, and have every frame drawn again for it.
    for (auto it = sharpening_.begin(); it != sharpening_.end();) {
        if (draftsDrawn_.count(it->first) || it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        if (SDL_Surface* stale = it->second.get()) SDL_FreeSurface(stale);
        drafts_.erase(it->first);
        it = sharpening_.erase(it);
    }
    draftsDrawn_.clear();
    for (auto& [k, surface] : ahead_) SDL_FreeSurface(surface);
    ahead_.clear();
    if (damage) {
        cache.drawn = commands_;
        cache.drawnValid = true;
    } else {
        cache.drawnValid = false;
    }

    // What was made for the scene to come counts as drawn now (see keepAheadMade).
    keepAheadMade(cache);
    if (resized) cache.evictPending = true;
    if (cache.evictPending && !incomplete_) {
        // Pictures rasterised for the old size will not be asked for again.
        cache.sprites.evictUnusedSince(pass_);
        cache.texts.evictUnusedSince(pass_);
        cache.tinted.evictUnusedSince(pass_);
        cache.turned.evictUnusedSince(pass_);
        cache.regions.clear();
        cache.regionsSeen.clear();
        cache.evictPending = false;
    }
    cache.sprites.trim(pass_);
    cache.texts.trim(pass_);
    cache.tinted.trim(pass_);
    cache.turned.trim(pass_);
    stats_.textures = cache.sprites.size() + cache.texts.size();
    stats_.textureBytes = cache.sprites.bytes() + cache.texts.bytes();
    stats_.turned = cache.turned.size();
}

void RendererState::drawRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, bool keepable, int pw, int ph) {
    const SDL_Rect vp = viewportPixels(pw, ph);
    const SDL_Rect screen{0, 0, pw, ph};
    const bool whole = region.x == 0 && region.y == 0 && region.w == pw && region.h == ph;
    // A part of a window's picture drawn just so before is copied as it was drawn.
    const std::uint64_t key = keepable ? regionKey(region, pw, ph) : 0;
    if (keepable && drawKeptRegion(r, cache, region, key)) {
        ++stats_.regionsCopied;
        return;
    }
    const bool completeBefore = !incomplete_;
    SDL_RenderSetClipRect(r, whole ? nullptr : &region);
    // The letterbox and the background, unless an opaque picture (the scene's own background)
    // covers the region anyway. Opaque fills are plain fills: SDL blends a "blended" fill
    // pixel by pixel even when it is opaque (7 ms a screen at 864 x 1536, a plain fill 0.5 ms).
    const Command* bottom = nullptr;
    for (const Command& c : commands_)
        if (meets(c.extent, region)) {
            bottom = &c;
            break;
        }
    if (!bottom || !coversOpaque(r, cache, *bottom, region, pw, ph)) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, channel(letterbox_.r), channel(letterbox_.g), channel(letterbox_.b), 255);
        if (whole)
            SDL_RenderClear(r);
        else
            SDL_RenderFillRect(r, &region);
        SDL_SetRenderDrawColor(r, channel(background_.r), channel(background_.g), channel(background_.b), 255);
        SDL_RenderFillRect(r, &vp);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    // Each command inside its own clip (the 9:16 area, a mask, or none) and the region.
    SDL_Rect clip{-1, -1, -1, -1};
    for (const Command& c : commands_) {
        if (!meets(c.extent, region)) continue;  // off screen, clipped away, or elsewhere
        const SDL_Rect own = c.masked ? c.mask : c.clipped ? vp : screen;
        const SDL_Rect want = whole ? own : intersection(own, region);
        if (want.w <= 0 || want.h <= 0) continue;
        if (want.x != clip.x || want.y != clip.y || want.w != clip.w || want.h != clip.h) {
            clip = want;
            const bool none = !c.masked && !c.clipped && whole;
            SDL_RenderSetClipRect(r, none ? nullptr : &clip);
        }
        drawCommand(r, cache, c, pw, ph);
    }
    if (keepable && completeBefore && !incomplete_) keepRegion(r, cache, region, key);
}

// A rectangle of one colour (0xRRGGBB) at `alpha`. Opaque, it is a plain fill. See-through (a dim
// layer), SDL's blended fill works pixel by pixel (6.4 ms for a screen of 864 x 1536); a strip of the
// colour without an alpha channel, copied with the alpha as its alpha mod, goes through SDL's blit
// for one alpha over a whole picture instead (1.1 ms).
void RendererState::fillRect(SDL_Renderer* r, RendererCache& cache, const SDL_FRect& rect, Uint32 rgb, Uint8 alpha, int pw, int ph) {
    if (alpha == 0) return;
    const int x0 = std::max(0, int(std::lround(rect.x))), y0 = std::max(0, int(std::lround(rect.y)));
    const int x1 = std::min(pw, int(std::lround(rect.x + rect.w))), y1 = std::min(ph, int(std::lround(rect.y + rect.h)));
    if (x1 <= x0 || y1 <= y0) return;
    if (alpha == 255) {
        const SDL_Rect whole{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
        SDL_RenderFillRect(r, &whole);
        return;
    }
    constexpr int kStripRows = 64;
    RendererCache::Strips& strips = cache.strips;
    if (strips.width < x1 - x0 || strips.byColour.size() > 4) {
        strips.clear();
        strips.width = std::max(pw, x1 - x0);
    }
    SDL_Texture*& strip = strips.byColour[rgb];
    if (!strip) {
        strip = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, strips.width, kStripRows);
        if (!strip) {
            strips.byColour.erase(rgb);
            return;
        }
        std::vector<Uint32> pixels(std::size_t(strips.width) * kStripRows, 0xFF000000u | rgb);
        SDL_UpdateTexture(strip, nullptr, pixels.data(), strips.width * 4);
        SDL_SetTextureBlendMode(strip, SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureAlphaMod(strip, alpha);
    for (int y = y0; y < y1; y += kStripRows) {
        const int h = std::min(kStripRows, y1 - y);
        const SDL_Rect src{0, 0, x1 - x0, h}, dst{x0, y, x1 - x0, h};
        SDL_RenderCopy(r, strip, &src, &dst);
    }
}

bool RendererState::coversOpaque(SDL_Renderer*, RendererCache& cache, const Command& c, const SDL_Rect& region, int pw, int ph) {
    if (c.kind != Command::Kind::Sprite || c.angle != 0 || c.flip != SDL_FLIP_NONE || channel(c.color.a) != 255) return false;
    const auto* e = cache.sprites.find(sizeKey(*c.str, c.rasterW, c.rasterH), pass_);
    if (!e || !e->texture || SDL_GetTextureUserData(e->texture) != kOpaque) return false;
    SDL_Rect dst;
    return contains(clipOf(c, pw, ph), region) && placeOf(c, e->width, e->height, &dst) && contains(dst, region);
}

void RendererState::drawCommand(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph) {
    switch (c.kind) {
        case Command::Kind::Fill:
            fillRect(r, cache, c.rect, Uint32(channel(c.color.r)) << 16 | Uint32(channel(c.color.g)) << 8 | channel(c.color.b),
                     channel(c.color.a), pw, ph);
            break;
        case Command::Kind::Sprite: drawSprite(r, cache, c, pw, ph); break;
        case Command::Kind::Text: drawText(r, cache, c); break;
    }
}

void RendererState::drawSprite(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph) {
    // Only large pictures are worth a stand-in: smaller ones that pulse (a button, the
    // chest) are made at each size once and then copied from the cache.
    constexpr int kStandInAbovePixels = 150000;
    bool moving = false;
    if (c.source && rasterBudgetMs_ > 0 && c.rasterW * c.rasterH > kStandInAbovePixels) {
        RendererCache::Drawn& seen = cache.sizes[c.source];
        moving = seen.pass + 1 == pass_ && (seen.w != c.rasterW || seen.h != c.rasterH);
        if (seen.pass != pass_) seen = {c.rasterW, c.rasterH, pass_};
    }
    standIn_ = false;
    SDL_Texture* t = spriteTexture(r, cache, *c.str, c.rasterW, c.rasterH, moving);
    c.standIn = standIn_;
    const TextureCache::Core core = spriteCore_;
    if (!t) return;
    // Neither coloured nor faded: its opaque core may be copied rather than blended.
    const bool plain = uncoloured(c.color);
    void* kind = SDL_GetTextureUserData(t);
    Uint32 solid = 0;
    if (c.angle == 0 && solidColour(kind, &solid)) {
        // One colour all over: a filled rectangle (a fading dim layer blended as a
        // picture takes SDL's slowest path).
        auto mod = [](Uint32 v, float k) { return Uint32((v & 255) * unsigned(channel(k)) / 255); };
        fillRect(r, cache, c.rect, mod(solid >> 16, c.color.r) << 16 | mod(solid >> 8, c.color.g) << 8 | mod(solid, c.color.b),
                 channel(c.color.a), pw, ph);
        return;
    }
    SDL_SetTextureColorMod(t, channel(c.color.r), channel(c.color.g), channel(c.color.b));
    SDL_SetTextureAlphaMod(t, channel(c.color.a));
    // (Turned, its corners are clear: blended. SDL turns an unblended picture through a mask
    // that leaves a dark seam along one edge.)
    SDL_SetTextureBlendMode(t, kind && channel(c.color.a) == 255 && c.angle == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // A picture blown up far past the screen (a panel at scale 90) is drawn as the part of
    // it that shows: SDL's software renderer cannot scale to such a size. Turned, it is
    // left out.
    const float far = float(std::max(pw, ph));
    const bool huge = c.rect.x < -far || c.rect.y < -far || c.rect.x + c.rect.w > 2 * far ||
                      c.rect.y + c.rect.h > 2 * far;
    if (huge && c.angle != 0) return;
    if (huge) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        if (tw <= 0 || th <= 0) return;
        const float sx = c.rect.w / float(tw), sy = c.rect.h / float(th);  // pixels a texel
        const float vx0 = std::max(c.rect.x, -2.0f), vx1 = std::min(c.rect.x + c.rect.w, float(pw) + 2);
        const float vy0 = std::max(c.rect.y, -2.0f), vy1 = std::min(c.rect.y + c.rect.h, float(ph) + 2);
        if (!(vx0 < vx1 && vy0 < vy1 && sx > 0 && sy > 0)) return;
        // Texels across the part that shows (mirrored pictures count from the far side).
        auto span = [](float a0, float a1, float origin, float scale, int n, bool mirrored, float* d0, float* d1) {
            const float t0 = mirrored ? float(n) - (a1 - origin) / scale : (a0 - origin) / scale;
            const float t1 = mirrored ? float(n) - (a0 - origin) / scale : (a1 - origin) / scale;
            const int s0 = std::clamp(int(std::floor(t0)), 0, n), s1 = std::clamp(int(std::ceil(t1)), 0, n);
            *d0 = mirrored ? origin + float(n - s1) * scale : origin + float(s0) * scale;
            *d1 = mirrored ? origin + float(n - s0) * scale : origin + float(s1) * scale;
            return SDL_Point{s0, s1 - s0};
        };
        float dx0, dx1, dy0, dy1;
        const SDL_Point u = span(vx0, vx1, c.rect.x, sx, tw, (c.flip & SDL_FLIP_HORIZONTAL) != 0, &dx0, &dx1);
        const SDL_Point v = span(vy0, vy1, c.rect.y, sy, th, (c.flip & SDL_FLIP_VERTICAL) != 0, &dy0, &dy1);
        if (u.y <= 0 || v.y <= 0) return;
        const SDL_Rect src{u.x, v.x, u.y, v.y};
        const SDL_FRect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
        SDL_RenderCopyExF(r, t, &src, &dst, 0, nullptr, SDL_RendererFlip(c.flip));
    } else if (c.angle == 0 && c.flip == SDL_FLIP_NONE) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        SDL_Rect dst;
        if (placeOf(c, tw, th, &dst)) {
            // Made at the size it is drawn at (within rounding): copied pixel for pixel,
            // on whole pixels, which SDL's software renderer does far faster than scaling.
            if (plain)
                copyWithOpaqueCore(r, t, tw, th, core, dst);
            else
                SDL_RenderCopy(r, t, nullptr, &dst);
        } else {
            SDL_RenderCopyF(r, t, nullptr, &c.rect);
        }
    } else if (!drawTurned(r, cache, t, c)) {
        SDL_RenderCopyExF(r, t, nullptr, &c.rect, c.angle, &c.center, SDL_RendererFlip(c.flip));
    }
}

void RendererState::drawText(SDL_Renderer* r, RendererCache& cache, const Command& c) {
    const TextureCache::Entry* fill = textTexture(r, cache, c, 0);
    if (!fill || !fill->texture) return;
    // Text drawn within a few per cent of its rendered size is copied pixel for pixel.
    const bool exact = c.angle == 0 && std::fabs(c.textScale - 1.0f) < 0.03f;
    float k = exact ? 1.0f : c.textScale;
    float tw = float(fill->width) * k, th = float(fill->height) * k;
    float left = c.rect.x;
    if (c.align == int(Label::Align::Center)) left += (c.rect.w - tw) * 0.5f;
    if (c.align == int(Label::Align::Right)) left += c.rect.w - tw;
    float top = c.rect.y + (c.rect.h - th) * 0.5f;
    float cx = c.rect.x + c.center.x, cy = c.rect.y + c.center.y;  // the box centre
    auto put = [&](SDL_Texture* t, SDL_FRect dst) {
        SDL_FPoint pivot{cx - dst.x, cy - dst.y};
        if (exact) {
            const SDL_Rect whole{int(std::lround(dst.x)), int(std::lround(dst.y)), int(std::lround(dst.w)),
                                 int(std::lround(dst.h))};
            SDL_RenderCopy(r, t, nullptr, &whole);
        } else if (c.angle == 0) {
            SDL_RenderCopyF(r, t, nullptr, &dst);
        } else {
            SDL_RenderCopyExF(r, t, nullptr, &dst, c.angle, &pivot, SDL_FLIP_NONE);
        }
    };
    // In a colour or faded: from a copy with them multiplied in, or with them as mods.
    auto tint = [&](const TextureCache::Entry& e, int outline, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca) {
        if (SDL_Texture* t = tintedText(r, cache, textKey(c, outline), e, cr, cg, cb, ca)) return t;
        SDL_SetTextureColorMod(e.texture, cr, cg, cb);
        SDL_SetTextureAlphaMod(e.texture, ca);
        return e.texture;
    };
    if (c.outline) {
        int o = std::max(1, int(std::lround(c.rasterW * 0.08f)));
        const TextureCache::Entry* line = textTexture(r, cache, c, o);
        if (line && line->texture) {
            SDL_Texture* t = tint(*line, o, 20, 18, 40, channel(c.color.a * 0.9f));
            float ow = float(line->width) * k, oh = float(line->height) * k;
            put(t, {left + (tw - ow) * 0.5f, top + (th - oh) * 0.5f, ow, oh});
        }
    }
    put(tint(*fill, 0, channel(c.color.r), channel(c.color.g), channel(c.color.b), channel(c.color.a)), {left, top, tw, th});
}

}  // namespace engine
