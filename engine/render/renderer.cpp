#include "engine/render/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/platform/rewarded_video.h"
#include "engine/render/particle_simulator.h"

namespace engine {

namespace {

constexpr int kMaxRaster = 4096;
constexpr float kPressedScale = 0.95f;  // a held button shrinks a little
const Vec2 kCloseCentre{3.0f, 5.8f};
constexpr float kCloseSize = 0.7f;

Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Hasher {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    void word(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    void i64(long long v) { word(static_cast<std::uint64_t>(v)); }
    // Positions to 1/64 pixel: float noise of resting bodies does not count as a change.
    void px(float v) {
        const double x = double(v) * 64.0;
        if (std::fabs(x) < 4.0e18)
            i64(static_cast<long long>(x + (x >= 0 ? 0.5 : -0.5)));  // rounded, halves away from zero
        else
            word(std::uint64_t(std::isnan(x) ? 0x7FF8000000000000ull : std::bit_cast<std::uint64_t>(x)));
    }
    void str(const std::string& s) {
        word(s.size());
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, s.data() + i, 8);
            word(v);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        word(tail);
    }
};

std::string sizeKey(const std::string& name, int a, int b) {
    std::string k = name;
    k += '\x1f';
    k += std::to_string(a);
    k += 'x';
    k += std::to_string(b);
    return k;
}

}  // namespace

Renderer::Renderer(std::string assetDir)
    : assetDir_(std::move(assetDir)), svg_(assetDir_ + "/images"), fonts_(assetDir_ + "/fonts") {}

Renderer::~Renderer() {
    caches_.clear();
    if (offscreenRenderer_) SDL_DestroyRenderer(offscreenRenderer_);
    if (offscreen_) SDL_FreeSurface(offscreen_);
}

// ---- camera ----

float Renderer::pixelsPerWorldUnit(int pw, int ph) {
    return std::min(float(pw) / (2 * kHalfWidth), float(ph) / (2 * kHalfHeight));
}

SDL_FRect Renderer::viewport(int pw, int ph) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    float w = 2 * kHalfWidth * ppu, h = 2 * kHalfHeight * ppu;
    return {(float(pw) - w) * 0.5f, (float(ph) - h) * 0.5f, w, h};
}

Vec2 Renderer::worldToScreen(Vec2 w, int pw, int ph) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    return {float(pw) * 0.5f + w.x * ppu, float(ph) * 0.5f - w.y * ppu};
}

Vec2 Renderer::screenToWorld(Vec2 px, int pw, int ph) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    if (ppu <= 0) return {};
    return {(px.x - float(pw) * 0.5f) / ppu, (float(ph) * 0.5f - px.y) / ppu};
}

// ---- clock and overlays ----

void Renderer::advance(Engine& e, float frameTime) {
    hashed_ = false;
    e.drawList(list_);
    stepParticles(frameTime);
}

void Renderer::stepParticles(float frameTime) {
    if (frameTime < 0) frameTime = 0;
    if (noticeLeft_ > 0) noticeLeft_ = std::max(0.0, noticeLeft_ - frameTime);
    for (const Drawable& d : list_) {
        if (d.component->kind() != Component::Kind::Particles) continue;
        auto* p = static_cast<Particles*>(d.component);
        if (!p->emitted)
            ParticleSimulator::emit(*p, d.object->id());  // first shown now: born at age 0
        else
            ParticleSimulator::step(*p, frameTime);
    }
}

void Renderer::setNotice(const std::string& text, double seconds) {
    noticeText_ = text;
    noticeLeft_ = std::max(0.0, seconds);
}

bool Renderer::videoCloseHit(Vec2 px, int pw, int ph) const {
    if (!video_ || !video_->showing()) return false;
    Vec2 w = screenToWorld(px, pw, ph);
    float half = kCloseSize * 0.5f + 0.15f;  // a little more than the drawn button
    return std::fabs(w.x - kCloseCentre.x) <= half && std::fabs(w.y - kCloseCentre.y) <= half;
}

// ---- the list of things to draw ----

void Renderer::addText(std::vector<Command>& out, const std::string* text, Vec2 world, Vec2 boxWorld, float fontWorld,
                       Color color, int align, bool bold, bool outline, float angle, int pw, int ph, bool clipped) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    float exact = fontWorld * ppu;
    if (text->empty() || color.a <= 0 || exact < 1.0f) return;
    int rounded = std::max(1, int(std::lround(exact)));
    Command c;
    c.kind = Command::Kind::Text;
    c.str = text;
    c.textScale = exact / float(rounded);
    c.rasterW = rounded;
    float bw = std::fabs(boxWorld.x) * ppu, bh = std::fabs(boxWorld.y) * ppu;
    c.rasterH = std::max(1, int(std::floor(bw / c.textScale)));
    Vec2 s = worldToScreen(world, pw, ph);
    c.rect = {s.x - bw * 0.5f, s.y - bh * 0.5f, bw, bh};
    c.center = {bw * 0.5f, bh * 0.5f};
    c.angle = angle;
    c.color = color;
    c.align = std::uint8_t(align);
    c.bold = bold;
    c.outline = outline;
    c.clipped = clipped;
    out.push_back(c);
}

void Renderer::build(Engine& e, int pw, int ph, std::vector<Command>& out) {
    hashed_ = false;
    e.drawList(list_);
    buildFromList(e, pw, ph, out);
}

void Renderer::buildFromList(Engine& e, int pw, int ph, std::vector<Command>& out) {
    out.clear();
    if (pw <= 0 || ph <= 0) return;
    const float ppu = pixelsPerWorldUnit(pw, ph);
    const SDL_FRect vp = viewport(pw, ph);

    Object* pressed = e.pressedObject();
    if (pressed) {
        Button* b = pressed->get<Button>();
        if (!b || !b->pressedLook) pressed = nullptr;
    }
    const Vec3 pressedAt = pressed ? pressed->position() : Vec3{};

    auto visible = [&](Vec2 c, float radius) {
        return c.x + radius >= vp.x && c.x - radius <= vp.x + vp.w && c.y + radius >= vp.y && c.y - radius <= vp.y + vp.h;
    };

    // The pixel rectangle of a mask picture (upright), within the 9:16 area.
    Object* lastMask = nullptr;
    SDL_Rect lastMaskRect{};
    auto maskRect = [&](Object* m) {
        if (m == lastMask) return lastMaskRect;
        lastMask = m;
        auto* im = m->get<Image>();
        Vec3 mp = m->position(), ms = m->lossyScale();
        float sx = im ? im->size.x * ms.x : 0, sy = im ? im->size.y * ms.y : 0;
        float xa = im ? -im->pivot.x * sx : 0, xb = im ? (1 - im->pivot.x) * sx : 0;
        float ya = im ? -im->pivot.y * sy : 0, yb = im ? (1 - im->pivot.y) * sy : 0;
        Vec2 c = worldToScreen(mp.xy(), pw, ph);
        float x0 = std::max(c.x + std::min(xa, xb) * ppu, vp.x), x1 = std::min(c.x + std::max(xa, xb) * ppu, vp.x + vp.w);
        float y0 = std::max(c.y - std::max(ya, yb) * ppu, vp.y), y1 = std::min(c.y - std::min(ya, yb) * ppu, vp.y + vp.h);
        int ix = int(std::lround(x0)), iy = int(std::lround(y0));
        lastMaskRect = {ix, iy, std::max(0, int(std::lround(x1)) - ix), std::max(0, int(std::lround(y1)) - iy)};
        return lastMaskRect;
    };

    // The commands of one drawable under a mask are marked once the next drawable comes.
    std::size_t first = 0;
    Object* pendingMask = nullptr;
    auto applyMask = [&] {
        if (!pendingMask) return;
        const SDL_Rect m = maskRect(pendingMask);
        for (std::size_t i = first; i < out.size(); ++i) {
            out[i].masked = true;
            out[i].mask = m;
        }
        pendingMask = nullptr;
    };

    for (const Drawable& d : list_) {
        applyMask();
        first = out.size();
        if (d.mask) {
            const SDL_Rect m = maskRect(d.mask);
            if (m.w <= 0 || m.h <= 0) continue;  // masked away entirely
            pendingMask = d.mask;
        }
        Object* o = d.object;
        Vec3 pos = o->position();
        Vec3 scale = o->lossyScale();
        if (pressed && (o == pressed || o->isDescendantOf(pressed))) {
            pos = pressedAt + (pos - pressedAt) * kPressedScale;
            scale = scale * kPressedScale;
        }
        const float angle = -o->rotation().zDegrees();

        const Component::Kind kind = d.component->kind();
        if (kind == Component::Kind::Image) {
            auto* im = static_cast<Image*>(d.component);
            if (im->sprite.empty() || im->color.a <= 0) continue;
            float sx = im->size.x * scale.x, sy = im->size.y * scale.y;
            float w = std::fabs(sx) * ppu, h = std::fabs(sy) * ppu;
            if (w < 0.25f || h < 0.25f) continue;
            // The picture's extent around the pivot, in world units, after scaling (a negative
            // scale mirrors it about the pivot).
            float xa = -im->pivot.x * sx, xb = (1 - im->pivot.x) * sx;
            float ya = -im->pivot.y * sy, yb = (1 - im->pivot.y) * sy;
            Vec2 c = worldToScreen(pos.xy(), pw, ph);
            Command cmd;
            cmd.kind = Command::Kind::Sprite;
            cmd.str = &im->sprite;
            cmd.rect = {c.x + std::min(xa, xb) * ppu, c.y - std::max(ya, yb) * ppu, w, h};
            cmd.center = {c.x - cmd.rect.x, c.y - cmd.rect.y};
            float reach = std::hypot(std::max(cmd.center.x, w - cmd.center.x), std::max(cmd.center.y, h - cmd.center.y));
            if (!visible(c, reach)) continue;
            cmd.rasterW = std::clamp(int(std::lround(w)), 1, kMaxRaster);
            cmd.rasterH = std::clamp(int(std::lround(h)), 1, kMaxRaster);
            cmd.angle = angle;
            cmd.flip = (sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0);
            cmd.color = im->color;
            out.push_back(cmd);
        } else if (kind == Component::Kind::Label) {
            auto* lb = static_cast<Label*>(d.component);
            addText(out, &lb->text, pos.xy(), {lb->size.x * scale.x, lb->size.y * scale.y}, lb->fontSize * std::fabs(scale.y),
                    lb->color, int(lb->align), lb->bold, lb->outline, angle, pw, ph, true);
        } else if (kind == Component::Kind::Particles) {
            auto* pa = static_cast<Particles*>(d.component);
            if (pa->sprite.empty()) continue;
            if (!pa->emitted) ParticleSimulator::emit(*pa, o->id());
            float unit = (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5f * ppu;  // pixels per local unit
            int raster = std::clamp(int(std::lround(std::max(pa->sizeStart, pa->sizeEnd) * unit)), 1, kMaxRaster);
            for (const Particles::P& q : pa->live) {
                float t = ParticleSimulator::progress(*pa, q);
                Color col = lerp(pa->colorStart, pa->colorEnd, t);
                float size = (pa->sizeStart + (pa->sizeEnd - pa->sizeStart) * t) * unit;
                if (col.a <= 0 || size < 0.25f) continue;
                Vec2 c = worldToScreen({pos.x + q.pos.x * scale.x, pos.y + q.pos.y * scale.y}, pw, ph);
                if (!visible(c, size)) continue;
                Command cmd;
                cmd.kind = Command::Kind::Sprite;
                cmd.str = &pa->sprite;
                cmd.rect = {c.x - size * 0.5f, c.y - size * 0.5f, size, size};
                cmd.center = {size * 0.5f, size * 0.5f};
                cmd.rasterW = cmd.rasterH = raster;
                cmd.angle = -q.angle;
                cmd.color = col;
                out.push_back(cmd);
            }
        }
    }
    applyMask();
    buildOverlays(pw, ph, out);
}

void Renderer::buildOverlays(int pw, int ph, std::vector<Command>& out) {
    const float ppu = pixelsPerWorldUnit(pw, ph);
    if (noticeLeft_ > 0 && !noticeText_.empty()) {
        // Fades out over its last quarter second (in steps, so the fade is a few redraws).
        float fade = float(std::min(1.0, noticeLeft_ / 0.25));
        fade = std::ceil(fade * 16) / 16;
        Vec2 c = worldToScreen({0, -5.3f}, pw, ph);
        Command box;
        box.kind = Command::Kind::Fill;
        box.rect = {c.x - 3.3f * ppu, c.y - 0.5f * ppu, 6.6f * ppu, 1.0f * ppu};
        box.color = {0.05f, 0.07f, 0.14f, 0.88f * fade};
        out.push_back(box);
        addText(out, &noticeText_, {0, -5.3f}, {6.3f, 0.9f}, 0.28f, {1, 1, 1, fade}, int(Label::Align::Center), false,
                false, 0, pw, ph, true);
    }
    if (video_ && video_->showing()) {
        Command card;
        card.kind = Command::Kind::Fill;
        card.rect = {0, 0, float(pw), float(ph)};
        card.color = {0.03f, 0.04f, 0.08f, 1};
        card.clipped = false;
        out.push_back(card);
        int left = std::max(0, int(std::ceil(video_->secondsLeft() - 1e-6)));
        videoNumber_ = std::to_string(left);
        addText(out, &videoTitle_, {0, 1.9f}, {6, 1}, 0.6f, {0.85f, 0.9f, 1, 1}, int(Label::Align::Center), true, false,
                0, pw, ph, true);
        addText(out, &videoNumber_, {0, 0}, {6, 3}, 2.4f, {1, 1, 1, 1}, int(Label::Align::Center), true, false, 0, pw,
                ph, true);
        if (svg_.exists(closeSprite_)) {
            Vec2 c = worldToScreen(kCloseCentre, pw, ph);
            float s = kCloseSize * ppu;
            Command x;
            x.kind = Command::Kind::Sprite;
            x.str = &closeSprite_;
            x.rect = {c.x - s * 0.5f, c.y - s * 0.5f, s, s};
            x.center = {s * 0.5f, s * 0.5f};
            x.rasterW = x.rasterH = std::clamp(int(std::lround(s)), 1, kMaxRaster);
            out.push_back(x);
        } else {
            addText(out, &closeGlyph_, kCloseCentre, {kCloseSize, kCloseSize}, 0.5f, {1, 1, 1, 1},
                    int(Label::Align::Center), true, false, 0, pw, ph, true);
        }
    }
}

// ---- hashing ----

std::uint64_t Renderer::hashCommands(const std::vector<Command>& cmds, int pw, int ph) {
    Hasher h;
    h.i64(pw);
    h.i64(ph);
    for (const Command& c : cmds) {
        h.i64(int(c.kind));
        if (c.str) h.str(*c.str);
        h.i64(c.rasterW);
        h.i64(c.rasterH);
        h.px(c.rect.x);
        h.px(c.rect.y);
        h.px(c.rect.w);
        h.px(c.rect.h);
        h.px(c.angle);
        h.px(c.center.x);
        h.px(c.center.y);
        h.i64(c.flip);
        h.i64(channel(c.color.r) | channel(c.color.g) << 8 | channel(c.color.b) << 16 | static_cast<long long>(channel(c.color.a)) << 24);
        h.px(c.textScale);
        h.i64(c.align | c.bold << 8 | c.outline << 16 | int(c.clipped) << 24 | static_cast<long long>(c.masked) << 32);
        if (c.masked) h.i64(static_cast<long long>(c.mask.x) | static_cast<long long>(c.mask.y) << 16 |
                            static_cast<long long>(c.mask.w) << 32 | static_cast<long long>(c.mask.h) << 48);
    }
    return h.h;
}

std::uint64_t Renderer::pictureHash(Engine& e, int pw, int ph) {
    build(e, pw, ph, commands_);
    return hashBuilt(pw, ph);
}

std::uint64_t Renderer::advanceAndHash(Engine& e, float frameTime, int pw, int ph) {
    advance(e, frameTime);
    buildFromList(e, pw, ph, commands_);
    hashed_ = true;
    hashedW_ = pw;
    hashedH_ = ph;
    return hashBuilt(pw, ph);
}

std::uint64_t Renderer::hashBuilt(int pw, int ph) {
    Hasher h;
    h.i64(channel(background_.r) | channel(background_.g) << 8 | channel(background_.b) << 16);
    h.i64(channel(letterbox_.r) | channel(letterbox_.g) << 8 | channel(letterbox_.b) << 16);
    if (incomplete_) h.i64(static_cast<long long>(++incompleteSalt_));  // draw again until sharp
    return hashCommands(commands_, pw, ph) ^ h.h;
}

// ---- textures ----

Renderer::RendererCache& Renderer::cacheFor(SDL_Renderer* r) {
    auto& slot = caches_[r];
    if (!slot) slot = std::make_unique<RendererCache>();
    return *slot;
}

void Renderer::releaseTextures(SDL_Renderer* r) { caches_.erase(r); }

SDL_Texture* Renderer::spriteTexture(SDL_Renderer* r, RendererCache& c, const std::string& sprite, int w, int h) {
    std::string key = sizeKey(sprite, w, h);
    if (const auto* e = c.sprites.find(key, pass_)) return e->texture;
    std::string& last = c.lastKey[sprite];
    if (rasterBudgetMs_ > 0 && rasterMsThisDraw_ >= rasterBudgetMs_ && !last.empty()) {
        if (const auto* e = c.sprites.find(last, pass_); e && e->texture) {
            incomplete_ = true;
            return e->texture;
        }
    }
    SDL_Surface* s = nullptr;
    if (auto a = ahead_.find(key); a != ahead_.end()) {
        s = a->second;
        ahead_.erase(a);
    } else {
        const Uint64 t0 = SDL_GetPerformanceCounter();
        s = svg_.rasterise(sprite, w, h);
        rasterMsThisDraw_ += double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
    }
    last = key;
    SDL_Texture* t = nullptr;
    if (s) {
        t = SDL_CreateTextureFromSurface(r, s);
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
    return c.sprites.insert(key, t, tw, th, pass_)->texture;
}

const TextureCache::Entry* Renderer::textTexture(SDL_Renderer* r, RendererCache& c, const Command& cmd, int outline) {
    std::string key = *cmd.str;
    key += '\x1f';
    key += std::to_string(cmd.rasterW) + ',' + std::to_string(cmd.rasterH) + ',' + std::to_string(cmd.align) + ',' +
           std::to_string(cmd.bold) + ',' + std::to_string(outline);
    if (const auto* e = c.texts.find(key, pass_)) return e;
    SDL_Surface* s = fonts_.render(*cmd.str, cmd.bold, cmd.rasterW, outline, cmd.rasterH, FontLibrary::Align(cmd.align));
    SDL_Texture* t = nullptr;
    int tw = 0, th = 0;
    if (s) {
        t = SDL_CreateTextureFromSurface(r, s);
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

// ---- drawing ----

void Renderer::draw(Engine& e, SDL_Renderer* r, int pw, int ph, float frameTime) {
    if (frameTime > 0) advance(e, frameTime);
    build(e, pw, ph, commands_);
    drawBuilt(r, pw, ph);
}

void Renderer::drawHashed(Engine& e, SDL_Renderer* r, int pw, int ph) {
    if (!hashed_ || hashedW_ != pw || hashedH_ != ph) build(e, pw, ph, commands_);
    hashed_ = false;
    drawBuilt(r, pw, ph);
}

void Renderer::drawBuilt(SDL_Renderer* r, int pw, int ph) {
    ++pass_;
    stats_.rasterised = stats_.textsRendered = 0;
    rasterMsThisDraw_ = 0;
    incomplete_ = false;
    RendererCache& cache = cacheFor(r);
    bool resized = cache.pw != pw || cache.ph != ph;
    cache.pw = pw;
    cache.ph = ph;

    stats_.commands = int(commands_.size());
    // The first picture for a renderer (the game starting) needs every sprite at once.
    if (cache.sprites.size() == 0) rasteriseAhead(cache);

    const SDL_FRect vpf = viewport(pw, ph);
    SDL_Rect vp{int(std::lround(vpf.x)), int(std::lround(vpf.y)), int(std::lround(vpf.w)), int(std::lround(vpf.h))};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, channel(letterbox_.r), channel(letterbox_.g), channel(letterbox_.b), 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, channel(background_.r), channel(background_.g), channel(background_.b), 255);
    SDL_RenderFillRect(r, &vp);
    SDL_RenderSetClipRect(r, &vp);
    bool clipping = true;
    bool masking = false;
    SDL_Rect mask{};

    for (const Command& c : commands_) {
        const bool maskChanged = c.masked && (!masking || c.mask.x != mask.x || c.mask.y != mask.y || c.mask.w != mask.w ||
                                              c.mask.h != mask.h);
        if (c.clipped != clipping || c.masked != masking || maskChanged) {
            if (c.masked) mask = c.mask;
            SDL_RenderSetClipRect(r, c.masked ? &mask : c.clipped ? &vp : nullptr);
            clipping = c.clipped;
            masking = c.masked;
        }
        switch (c.kind) {
            case Command::Kind::Fill:
                SDL_SetRenderDrawColor(r, channel(c.color.r), channel(c.color.g), channel(c.color.b), channel(c.color.a));
                SDL_RenderFillRectF(r, &c.rect);
                break;
            case Command::Kind::Sprite: {
                SDL_Texture* t = spriteTexture(r, cache, *c.str, c.rasterW, c.rasterH);
                if (!t) break;
                SDL_SetTextureColorMod(t, channel(c.color.r), channel(c.color.g), channel(c.color.b));
                SDL_SetTextureAlphaMod(t, channel(c.color.a));
                if (c.angle == 0 && c.flip == SDL_FLIP_NONE)
                    SDL_RenderCopyF(r, t, nullptr, &c.rect);
                else
                    SDL_RenderCopyExF(r, t, nullptr, &c.rect, c.angle, &c.center, SDL_RendererFlip(c.flip));
                break;
            }
            case Command::Kind::Text: {
                const TextureCache::Entry* fill = textTexture(r, cache, c, 0);
                if (!fill || !fill->texture) break;
                float k = c.textScale;
                float tw = float(fill->width) * k, th = float(fill->height) * k;
                float left = c.rect.x;
                if (c.align == int(Label::Align::Center)) left += (c.rect.w - tw) * 0.5f;
                if (c.align == int(Label::Align::Right)) left += c.rect.w - tw;
                float top = c.rect.y + (c.rect.h - th) * 0.5f;
                float cx = c.rect.x + c.center.x, cy = c.rect.y + c.center.y;  // the box centre
                auto put = [&](SDL_Texture* t, SDL_FRect dst) {
                    SDL_FPoint pivot{cx - dst.x, cy - dst.y};
                    if (c.angle == 0)
                        SDL_RenderCopyF(r, t, nullptr, &dst);
                    else
                        SDL_RenderCopyExF(r, t, nullptr, &dst, c.angle, &pivot, SDL_FLIP_NONE);
                };
                if (c.outline) {
                    int o = std::max(1, int(std::lround(c.rasterW * 0.08f)));
                    const TextureCache::Entry* line = textTexture(r, cache, c, o);
                    if (line && line->texture) {
                        SDL_SetTextureColorMod(line->texture, 20, 18, 40);
                        SDL_SetTextureAlphaMod(line->texture, channel(c.color.a * 0.9f));
                        float ow = float(line->width) * k, oh = float(line->height) * k;
                        put(line->texture, {left + (tw - ow) * 0.5f, top + (th - oh) * 0.5f, ow, oh});
                    }
                }
                SDL_SetTextureColorMod(fill->texture, channel(c.color.r), channel(c.color.g), channel(c.color.b));
                SDL_SetTextureAlphaMod(fill->texture, channel(c.color.a));
                put(fill->texture, {left, top, tw, th});
                break;
            }
        }
    }
    SDL_RenderSetClipRect(r, nullptr);
    for (auto& [k, surface] : ahead_) SDL_FreeSurface(surface);
    ahead_.clear();

    if (resized) cache.evictPending = true;
    if (cache.evictPending && !incomplete_) {
        // Pictures rasterised for the old size will not be asked for again.
        cache.sprites.evictUnusedSince(pass_);
        cache.texts.evictUnusedSince(pass_);
        cache.evictPending = false;
    }
    cache.sprites.trim(pass_);
    cache.texts.trim(pass_);
    stats_.textures = cache.sprites.size() + cache.texts.size();
    stats_.textureBytes = cache.sprites.bytes() + cache.texts.bytes();
}

void Renderer::rasteriseAhead(RendererCache& c) {
    struct Job {
        const std::string* sprite;
        int w, h;
        std::string key;
        SDL_Surface* surface = nullptr;
    };
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (const Command& cmd : commands_) {
        if (cmd.kind != Command::Kind::Sprite) continue;
        std::string key = sizeKey(*cmd.str, cmd.rasterW, cmd.rasterH);
        if (c.sprites.find(key, pass_) || !seen.insert(key).second) continue;
        svg_.aspect(*cmd.str);  // reads the file here, so that the threads only read
        jobs.push_back({cmd.str, cmd.rasterW, cmd.rasterH, std::move(key)});
    }
    if (jobs.size() < 2) return;
    // Large pictures first, so that the threads finish together.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return double(a.w) * a.h > double(b.w) * b.h; });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) jobs[i].surface = svg_.rasteriseLoaded(*jobs[i].sprite, jobs[i].w, jobs[i].h);
    };
    const std::size_t threads = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 6});
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (Job& j : jobs)
        if (j.surface) ahead_[j.key] = j.surface;
}

bool Renderer::screenshot(Engine& e, const std::string& pngPath, int pw, int ph, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pw <= 0 || ph <= 0 || pw > 16384 || ph > 16384) return fail("bad screenshot size");
    if (!offscreen_ || offscreen_->w != pw || offscreen_->h != ph) {
        if (offscreenRenderer_) {
            releaseTextures(offscreenRenderer_);
            SDL_DestroyRenderer(offscreenRenderer_);
            offscreenRenderer_ = nullptr;
        }
        if (offscreen_) SDL_FreeSurface(offscreen_);
        offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!offscreen_) return fail(std::string("cannot make the picture: ") + SDL_GetError());
        offscreenRenderer_ = SDL_CreateSoftwareRenderer(offscreen_);
        if (!offscreenRenderer_) {
            SDL_FreeSurface(offscreen_);
            offscreen_ = nullptr;
            return fail(std::string("cannot make a software renderer: ") + SDL_GetError());
        }
    }
    const double budget = rasterBudgetMs_;
    rasterBudgetMs_ = 0;
    draw(e, offscreenRenderer_, pw, ph, 0);
    rasterBudgetMs_ = budget;
    SDL_RenderFlush(offscreenRenderer_);
    if (IMG_SavePNG(offscreen_, pngPath.c_str()) != 0)
        return fail("cannot write " + pngPath + ": " + IMG_GetError());
    return true;
}

}  // namespace engine
