// Pictures and texts made into textures (opaque, one-colour, tinted, stand-ins, drafts) and kept per target.
#include "engine/render/renderer_local.h"

#include <chrono>

#include "engine/render/opaque_core.h"

namespace engine {

using namespace render;

// Pictures are kept as ARGB8888, the layout of window surfaces and of SDL's fast blending blit
// (nanosvg gives ABGR, which SDL's software renderer blends pixel by pixel through the slow path).
SDL_Texture* RendererState::textureOf(SDL_Renderer* r, const RendererCache& c, SDL_Surface* s, TextureCache::Core* core) {
    SDL_Surface* argb = asArgb(s);
    if (!argb) return SDL_CreateTextureFromSurface(r, s);
    // An opaque picture (a background) is copied rather than blended: several times faster in
    // software. nanosvg leaves the last row and column of a full-bleed drawing part-covered;
    // they count as opaque too.
    const PictureLook look = lookAtPicture(argb);
    const bool opaque = look.opaque;
    const bool solid = look.oneColour && sizeof(void*) >= 8;
    const Uint32 first = look.colour;
    if (opaque) {
        for (int y = 0; y < argb->h; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch);
            if (y == argb->h - 1)
                for (int x = 0; x < argb->w; ++x) row[x] |= 0xFF000000u;
            else
                row[argb->w - 1] |= 0xFF000000u;
        }
    }
    SDL_Texture* t = nullptr;
    if (solid) {
        // Drawn as a filled rectangle (or, turned, this scaled up): a few pixels of the colour
        // instead of a screenful.
        if (SDL_Surface* tiny = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888)) {
            SDL_FillRect(tiny, nullptr, first);
            t = SDL_CreateTextureFromSurface(r, tiny);
            SDL_FreeSurface(tiny);
        }
    }
    if (!t && opaque && c.opaqueFormat != SDL_PIXELFORMAT_ARGB8888) {
        // In the target's own layout (the bytes are the same: the alpha byte is not read). A
        // streaming texture: SDL would run-length encode a static one without alpha.
        t = SDL_CreateTexture(r, c.opaqueFormat, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
        if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t && !opaque && core && c.software) *core = findOpaqueCore(argb);
    if (!t) t = SDL_CreateTextureFromSurface(r, argb);
    if (argb != s) SDL_FreeSurface(argb);
    if (t && opaque)
        SDL_SetTextureUserData(t, solid ? reinterpret_cast<void*>(std::uintptr_t(kSolid | first)) : kOpaque);
    return t;
}

RendererCache& RendererState::cacheFor(SDL_Renderer* r) {
    auto& slot = caches_[r];
    if (!slot) {
        slot = std::make_unique<RendererCache>();
        if (pictureMemory_ > 0) slot->capPictures(pictureMemory_);
        SDL_RendererInfo info{};
        slot->software = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
    }
    return *slot;
}

void RendererCache::capPictures(std::size_t bytes) {
    // As the defaults share their 52 MB: sprites 32, texts 8, tinted texts 4, turned pictures 8.
    sprites.setCap(bytes / 52 * 32);
    texts.setCap(bytes / 52 * 8);
    tinted.setCap(bytes / 52 * 4);
    turned.setCap(bytes / 52 * 8);
}

void RendererState::setTargetFormat(SDL_Renderer* r, Uint32 format) {
    RendererCache& c = cacheFor(r);
    // Only the two layouts whose bytes are those of ARGB8888 (the pictures are made in it).
    const Uint32 want = format == SDL_PIXELFORMAT_RGB888 ? format : Uint32(SDL_PIXELFORMAT_ARGB8888);
    if (want == c.opaqueFormat) return;
    c.opaqueFormat = want;
    c.sprites.clear();
    c.regions.clear();
    c.regionsSeen.clear();
    c.drawnValid = false;
}

bool RendererState::sharpReady() {
    for (auto& [key, sharp] : sharpening_)
        if (sharp.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
    return false;
}

SDL_Texture* RendererState::spriteTexture(SDL_Renderer* r, RendererCache& c, const std::string& sprite, int w, int h,
                                     bool moving) {
    std::string key = sizeKey(sprite, w, h);
    spriteCore_ = {};
    if (const auto* e = c.sprites.find(key, pass_)) {
        spriteCore_ = e->core;
        return e->texture;
    }
    if (auto p = sharpening_.find(key); p != sharpening_.end()) {
        if (p->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // Not sharp yet: its draft stands in, and the picture is drawn again once it is.
            incomplete_ = true;
            draftsDrawn_.insert(key);
            const auto [dw, dh] = drafts_[key];
            SDL_Texture* draft = spriteTexture(r, c, sprite, dw, dh);
            standIn_ = true;
            return draft;
        }
        if (SDL_Surface* sharp = p->second.get()) ahead_[key] = sharp;
        sharpening_.erase(p);
        drafts_.erase(key);
    }
    std::string& last = c.lastKey[sprite];
    const bool overBudget = rasterBudgetMs_ > 0 && rasterMsThisDraw_ >= rasterBudgetMs_;
    if (!last.empty() && (moving || overBudget) && ahead_.find(key) == ahead_.end()) {
        const auto* e = c.sprites.find(last, pass_);
        // While its size changes from draw to draw (a panel popping up, a button pulsing) a
        // picture is drawn from the one made last, if that is near the size: the exact one is
        // made once the size holds. Past the raster budget any size stands in.
        const bool near = e && e->width * 10 >= w * 7 && e->width * 7 <= w * 10 && e->height * 10 >= h * 7 &&
                          e->height * 7 <= h * 10;
        if (e && e->texture && (near || overBudget)) {
            incomplete_ = true;
            standIn_ = true;
            spriteCore_ = e->core;
            return e->texture;
        }
    }
    SDL_Surface* s = nullptr;
    if (auto a = ahead_.find(key); a != ahead_.end()) {
        s = a->second;
        ahead_.erase(a);
    } else {
        const PictureCache::Key kept = pictures_ ? PictureCache::keyFor(svg_, sprite, w, h) : PictureCache::Key{};
        if (pictures_) s = pictures_->load(kept);
        if (!s) {
            const Uint64 t0 = SDL_GetPerformanceCounter();
            s = svg_.rasterise(sprite, w, h);
            const double ms = double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
            rasterMsThisDraw_ += ms;
            if (pictures_ && ms > 2) pictures_->store(kept, s);  // small pictures are made faster than read
        }
    }
    last = key;
    SDL_Texture* t = nullptr;
    TextureCache::Core core;
    if (s && (std::abs(s->w - w) > 1 || std::abs(s->h - h) > 1) && !PictureCache::isOneColourStandIn(s)) {
        // The drawing covers more than its box one way (a picture stretched to its box): stretched
        // once here, as a draw would stretch it, so that every draw is a copy of its own size.
        if (SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s->format->format)) {
            if (SDL_SoftStretchLinear(s, nullptr, exact, nullptr) == 0) {
                SDL_FreeSurface(s);
                s = exact;
            } else {
                SDL_FreeSurface(exact);
            }
        }
    }
    if (s) {
        t = textureOf(r, c, s, &core);
        SDL_FreeSurface(s);
    } else {
        missing_.insert(sprite);
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        ++stats_.rasterised;
    }
    // A missing picture is remembered too (as no texture), so it is not looked for every frame.
    int tw = 0, th = 0;
    if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    spriteCore_ = core;
    return c.sprites.insert(key, t, tw, th, pass_, core)->texture;
}

std::string RendererState::textKey(const Command& cmd, int outline) {
    std::string key = *cmd.str;
    key += '\x1f';
    key += std::to_string(cmd.rasterW) + ',' + std::to_string(cmd.rasterH) + ',' + std::to_string(cmd.align) + ',' +
           std::to_string(cmd.bold) + ',' + std::to_string(outline);
    return key;
}

const TextureCache::Entry* RendererState::textTexture(SDL_Renderer* r, RendererCache& c, const Command& cmd, int outline) {
    const std::string key = textKey(cmd, outline);
    if (const auto* e = c.texts.find(key, pass_)) return e;
    SDL_Surface* s = fonts_.render(*cmd.str, cmd.bold, cmd.rasterW, outline, cmd.rasterH, FontLibrary::Align(cmd.align));
    SDL_Texture* t = nullptr;
    int tw = 0, th = 0;
    if (s && c.software) {
        // Kept where its pixels can be read back (a software renderer's streaming texture is the
        // picture itself) for tintedText.
        SDL_Surface* argb = asArgb(s);
        if (argb && (t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h)))
            SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch);
        if (argb && argb != s) SDL_FreeSurface(argb);
        tw = s->w;
        th = s->h;
        SDL_FreeSurface(s);
    } else if (s) {
        t = textureOf(r, c, s);
        tw = s->w;
        th = s->h;
        SDL_FreeSurface(s);
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        ++stats_.textsRendered;
    } else {
        tw = th = 0;
    }
    return c.texts.insert(key, t, tw, th, pass_);
}

// SDL's software renderer blends a picture drawn with a colour or alpha mod through its generic
// blitter, some 13 ns a pixel against under 3 for a plain blend (the fading score texts of a coin
// shower took 3 ms a frame). There a text in colour, or fading, is drawn from a copy with its colour
// and alpha multiplied in as SDL would (channel * mod / 255), made once for each colour and alpha.
SDL_Texture* RendererState::tintedText(SDL_Renderer* r, RendererCache& c, const std::string& key, const TextureCache::Entry& e,
                                  Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca) {
    if (!c.software || (cr & cg & cb & ca) == 255 || ca == 0 || e.width <= 0 || e.height <= 0) return nullptr;
    std::string k = key;
    k += '\x1e';
    k += std::to_string((Uint32(cr) << 24) | (Uint32(cg) << 16) | (Uint32(cb) << 8) | ca);
    if (const auto* t = c.tinted.find(k, pass_)) return t->texture;
    void* from = nullptr;
    int fromPitch = 0;
    if (SDL_LockTexture(e.texture, nullptr, &from, &fromPitch) != 0) return nullptr;  // not a streaming one
    SDL_Texture* out = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, e.width, e.height);
    void* to = nullptr;
    int toPitch = 0;
    if (out && SDL_LockTexture(out, nullptr, &to, &toPitch) == 0) {
        for (int y = 0; y < e.height; ++y) {
            const Uint32* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from) + std::ptrdiff_t(y) * fromPitch);
            Uint32* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to) + std::ptrdiff_t(y) * toPitch);
            for (int x = 0; x < e.width; ++x) {
                const Uint32 p = src[x];
                dst[x] = ((p >> 24) * ca / 255) << 24 | ((p >> 16 & 255) * cr / 255) << 16 | ((p >> 8 & 255) * cg / 255) << 8 |
                         (p & 255) * cb / 255;
            }
        }
        SDL_UnlockTexture(out);
        SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(out, SDL_ScaleModeLinear);
    } else if (out) {
        SDL_DestroyTexture(out);
        out = nullptr;
    }
    SDL_UnlockTexture(e.texture);
    if (!out) return nullptr;
    return c.tinted.insert(k, out, e.width, e.height, pass_)->texture;
}

}  // namespace engine
