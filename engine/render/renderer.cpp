#include "engine/render/renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/start_trace.h"
#include "engine/render/image_library.h"
#include "engine/render/opaque_core.h"
#include "engine/render/particle_simulator.h"
#include "engine/render/png_file.h"

namespace engine {

namespace {

constexpr int kMaxRaster = 4096;
// The user data of textures: kOpaque for pictures without see-through pixels; for pictures of one
// colour all over (a dimming layer) the colour itself, as kSolid | ARGB.
void* const kOpaque = reinterpret_cast<void*>(std::uintptr_t(1));
constexpr std::uint64_t kSolid = 1ull << 32;
bool solidColour(void* userData, Uint32* argb) {
    if constexpr (sizeof(void*) < 8) return false;
    const std::uint64_t v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(userData));
    if ((v >> 32) != 1) return false;
    *argb = Uint32(v & 0xFFFFFFFFu);
    return true;
}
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

std::uint64_t hashString(const std::string& s) {
    Hasher h;
    h.str(s);
    return h.h;
}

long long quantised(float v) { return std::llround(double(v) * 64.0); }  // 1/64 pixel

bool meets(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

long long area(const SDL_Rect& r) { return (long long)std::max(0, r.w) * std::max(0, r.h); }

// Adds a damaged rectangle to a short list, merging it with those it meets or lies close to.
void addRegion(std::vector<SDL_Rect>& out, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const SDL_Rect u = unionOf(out[i], r);
            // Merged when one drawing of the union costs little more than two of the parts.
            if (meets(out[i], r) || area(u) * 4 <= (area(out[i]) + area(r)) * 5) {
                r = u;
                out.erase(out.begin() + std::ptrdiff_t(i));
                merged = true;
                break;
            }
        }
    }
    out.push_back(r);
}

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
    for (auto& [key, sharp] : sharpening_)
        if (SDL_Surface* s = sharp.get()) SDL_FreeSurface(s);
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
    if (!listStillValid(e)) {
        e.drawList(list_, listDisabled_);
        listEngine_ = &e;
        listStructure_ = e.structureVersion();
    }
    stepParticles(frameTime);
}

bool Renderer::listStillValid(const Engine& e) const {
    if (listEngine_ != &e || listStructure_ != e.structureVersion() || e.reorderPending()) return false;
    for (const Drawable& d : list_) {
        const Component* c = d.component;
        if (!c->enabled) return false;
        int order = 0;
        switch (c->kind()) {
            case Component::Kind::Image: order = static_cast<const Image*>(c)->sortingOrder; break;
            case Component::Kind::Label: order = static_cast<const Label*>(c)->sortingOrder; break;
            case Component::Kind::Particles: order = static_cast<const Particles*>(c)->sortingOrder; break;
            default: break;
        }
        if (order != d.sortingOrder) return false;
    }
    for (const Component* c : listDisabled_)
        if (c->enabled) return false;
    return true;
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
    lookStale_ = true;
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

void Renderer::addText(std::vector<Command>& out, const std::string* text, Vec2 world, Vec2 boxWorld, float fontWorld, bool fit,
                       Color color, int align, bool bold, bool outline, float angle, int pw, int ph, bool clipped) {
    float ppu = pixelsPerWorldUnit(pw, ph);
    float exact = fontWorld * ppu;
    if (text->empty() || color.a <= 0 || exact < 1.0f) return;
    int rounded = std::max(1, int(std::lround(exact)));
    float bw = std::fabs(boxWorld.x) * ppu, bh = std::fabs(boxWorld.y) * ppu;
    // A fitted label shrinks until its widest line, with its outline, fits the box's width and
    // its lines the box's height. A wrapped one breaks its lines between words, so it shrinks
    // only when one word alone is wider than the box: a long German word is set smaller, never
    // split. A few steps, as glyphs do not scale exactly with the size.
    for (int step = 0; step < 4 && rounded > 1; ++step) {
        int w = 0, h = 0;
        if (fit ? !fonts_.measure(*text, bold, rounded, &w, &h) : !fonts_.measureWidestWord(*text, bold, rounded, &w)) break;
        if (w <= 0) break;
        const float k = exact / float(rounded);
        const float pad = outline ? 2.0f * float(std::max(1, int(std::lround(rounded * 0.08f)))) : 0.0f;
        float shrink = bw / ((float(w) + pad) * k);
        if (fit) shrink = std::min(shrink, bh / (float(h) * k));
        if (shrink >= 1.0f) break;
        exact *= step == 0 ? shrink : std::min(shrink, 0.97f);
        if (exact < 1.0f) return;
        rounded = std::max(1, int(std::lround(exact)));
    }
    Command c;
    c.kind = Command::Kind::Text;
    c.str = text;
    c.textScale = exact / float(rounded);
    c.rasterW = rounded;
    // A fitted label keeps to its own lines; others wrap at the box's width.
    c.rasterH = fit ? 0 : std::max(1, int(std::floor(bw / c.textScale)));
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
    e.drawList(list_, listDisabled_);
    listEngine_ = &e;
    listStructure_ = e.structureVersion();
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
            cmd.source = im;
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
            addText(out, &lb->text, pos.xy(), {lb->size.x * scale.x, lb->size.y * scale.y}, lb->fontSize * std::fabs(scale.y), lb->fit,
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
        addText(out, &noticeText_, {0, -5.3f}, {6.3f, 0.9f}, 0.28f, false, {1, 1, 1, fade}, int(Label::Align::Center), false,
                false, 0, pw, ph, true);
    }
    if (video_ && video_->showing()) {
        // The video card covers the whole window: a picture, the seconds left, a bar that fills
        // as the video runs, and the close button.
        auto fill = [&](SDL_FRect rect, Color color, bool clipped) {
            Command f;
            f.kind = Command::Kind::Fill;
            f.rect = rect;
            f.color = color;
            f.clipped = clipped;
            out.push_back(f);
        };
        auto sprite = [&](const std::string* name, Vec2 centre, Vec2 sizeWorld) {
            Vec2 c = worldToScreen(centre, pw, ph);
            float w = sizeWorld.x * ppu, h = sizeWorld.y * ppu;
            Command x;
            x.kind = Command::Kind::Sprite;
            x.str = name;
            x.rect = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
            x.center = {w * 0.5f, h * 0.5f};
            x.rasterW = std::clamp(int(std::lround(w)), 1, kMaxRaster);
            x.rasterH = std::clamp(int(std::lround(h)), 1, kMaxRaster);
            out.push_back(x);
        };
        fill({0, 0, float(pw), float(ph)}, {0.03f, 0.04f, 0.08f, 1}, false);
        const double leftSeconds = video_->secondsLeft();
        const double total = video_->showSeconds();
        int left = std::max(0, int(std::ceil(leftSeconds - 1e-6)));
        videoNumber_ = std::to_string(left);
        addText(out, &videoTitle_, {0, 4.1f}, {6, 1}, 0.6f, false, {0.85f, 0.9f, 1, 1}, int(Label::Align::Center), true, false,
                0, pw, ph, true);
        if (svg_.exists(videoSprite_)) sprite(&videoSprite_, {0, 1.3f}, {5.2f, 4.0f});
        addText(out, &videoNumber_, {0, -1.75f}, {6, 1.8f}, 1.3f, false, {1, 1, 1, 1}, int(Label::Align::Center), true, false, 0,
                pw, ph, true);
        // The bar, in steps of a hundredth, so the picture changes a hundred times a show at most.
        const float done = total > 0 ? float(std::floor(std::clamp(1.0 - leftSeconds / total, 0.0, 1.0) * 100) / 100) : 1.0f;
        const float barW = 5.0f, barH = 0.2f;
        Vec2 b = worldToScreen({-barW * 0.5f, -3.0f + barH * 0.5f}, pw, ph);
        fill({b.x, b.y, barW * ppu, barH * ppu}, {0.16f, 0.21f, 0.42f, 1}, true);
        if (done > 0) fill({b.x, b.y, barW * done * ppu, barH * ppu}, {1.0f, 0.8f, 0.12f, 1}, true);
        if (svg_.exists(closeSprite_)) {
            sprite(&closeSprite_, kCloseCentre, {kCloseSize, kCloseSize});
        } else {
            addText(out, &closeGlyph_, kCloseCentre, {kCloseSize, kCloseSize}, 0.5f, false, {1, 1, 1, 1},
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

namespace {
// s itself when it is ARGB8888, else a copy in that layout (the caller frees it), or nullptr.
SDL_Surface* asArgb(SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
}
}  // namespace

// Pictures are kept as ARGB8888, the layout of window surfaces and of SDL's fast blending blit
// (nanosvg gives ABGR, which SDL's software renderer blends pixel by pixel through the slow path).
SDL_Texture* Renderer::textureOf(SDL_Renderer* r, const RendererCache& c, SDL_Surface* s, TextureCache::Core* core) {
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

Renderer::RendererCache& Renderer::cacheFor(SDL_Renderer* r) {
    auto& slot = caches_[r];
    if (!slot) {
        slot = std::make_unique<RendererCache>();
        SDL_RendererInfo info{};
        slot->software = SDL_GetRendererInfo(r, &info) == 0 && info.name && std::string(info.name) == "software";
    }
    return *slot;
}

void Renderer::releaseTextures(SDL_Renderer* r) { caches_.erase(r); }

void Renderer::setTargetFormat(SDL_Renderer* r, Uint32 format) {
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

void Renderer::setPictureCache(const std::string& dir) {
    pictures_ = dir.empty() ? nullptr : std::make_shared<PictureCache>(dir);
}

void Renderer::forgetPicture(SDL_Renderer* r) {
    if (auto it = caches_.find(r); it != caches_.end()) it->second->drawnValid = false;
}

bool Renderer::sharpReady() {
    for (auto& [key, sharp] : sharpening_)
        if (sharp.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
    return false;
}

SDL_Texture* Renderer::spriteTexture(SDL_Renderer* r, RendererCache& c, const std::string& sprite, int w, int h,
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

std::string Renderer::textKey(const Command& cmd, int outline) {
    std::string key = *cmd.str;
    key += '\x1f';
    key += std::to_string(cmd.rasterW) + ',' + std::to_string(cmd.rasterH) + ',' + std::to_string(cmd.align) + ',' +
           std::to_string(cmd.bold) + ',' + std::to_string(outline);
    return key;
}

const TextureCache::Entry* Renderer::textTexture(SDL_Renderer* r, RendererCache& c, const Command& cmd, int outline) {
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
SDL_Texture* Renderer::tintedText(SDL_Renderer* r, RendererCache& c, const std::string& key, const TextureCache::Entry& e,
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

// ---- what changed ----

bool Renderer::advanceAndCheck(Engine& e, float frameTime, int pw, int ph) {
    advance(e, frameTime);
    return looksChanged(e, pw, ph);
}

bool Renderer::looksChanged(Engine& e, int pw, int ph) {
    // A picture drawn with stand-ins is drawn again: while sharp pictures are on their way, once
    // one of them has come.
    const bool again = incomplete_ && (sharpening_.empty() || sharpReady());
    bool changed = pw != lookW_ || ph != lookH_ || again || looks_.size() != list_.size();
    lookW_ = pw;
    lookH_ = ph;
    looks_.resize(list_.size());
    const Object* pressed = e.pressedObject();
    if (pressed) {
        const Button* b = pressed->get<Button>();
        if (!b || !b->pressedLook) pressed = nullptr;
    }
    changed = changed || pressed != lookPressed_;
    lookPressed_ = pressed;
    auto keep = [&changed](auto& seen, const auto& now) {
        if (!(seen == now)) {
            seen = now;
            changed = true;
        }
    };
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const Drawable& d = list_[i];
        Look& l = looks_[i];
        keep(l.component, static_cast<const Component*>(d.component));
        keep(l.mask, static_cast<const Object*>(d.mask));
        keep(l.stamp, d.object->worldStamp());
        keep(l.sortingOrder, d.sortingOrder);
        switch (d.component->kind()) {
            case Component::Kind::Image: {
                const auto* im = static_cast<const Image*>(d.component);
                keep(l.text, im->sprite);
                keep(l.color, im->color);
                keep(l.size, im->size);
                keep(l.pivot, im->pivot);
                keep(l.bits, unsigned(im->clipChildren));
                break;
            }
            case Component::Kind::Label: {
                const auto* lb = static_cast<const Label*>(d.component);
                keep(l.text, lb->text);
                keep(l.color, lb->color);
                keep(l.size, lb->size);
                keep(l.fontSize, lb->fontSize);
                keep(l.bits, unsigned(lb->align) | unsigned(lb->bold) << 4 | unsigned(lb->outline) << 5);
                break;
            }
            case Component::Kind::Particles: {
                const auto* pa = static_cast<const Particles*>(d.component);
                keep(l.text, pa->sprite);
                if (!pa->emitted || !pa->live.empty()) changed = true;  // they move every frame
                break;
            }
            default: break;
        }
    }
    // The overlays: the notice's fade in steps, the video card's countdown.
    unsigned overlay = 0;
    if (noticeLeft_ > 0 && !noticeText_.empty()) overlay = 1 + unsigned(std::ceil(std::min(1.0, noticeLeft_ / 0.25) * 16));
    if (video_ && video_->showing()) overlay |= (1u + unsigned(std::max(0.0, std::ceil(video_->secondsLeft() - 1e-6)))) << 8;
    keep(lookOverlay_, overlay);
    if (lookStale_) {
        lookStale_ = false;
        changed = true;
    }
    return changed;
}

void Renderer::drawFrame(Engine& e, SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage) {
    build(e, pw, ph, commands_);
    drawBuilt(r, pw, ph, damage);
}

SDL_Rect Renderer::extentOf(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph) {
    SDL_FRect box = c.rect;
    const float cx = c.rect.x + c.center.x, cy = c.rect.y + c.center.y;
    if (c.kind == Command::Kind::Text) {
        // A text far outside (a panel waiting above the screen) has no picture made until it comes.
        if (textSurelyOutside(c, pw, ph)) return {0, 0, 0, 0};
        const TextureCache::Entry* fill = textTexture(r, cache, c, 0);
        if (!fill || !fill->texture) return {0, 0, 0, 0};
        const float k = c.angle == 0 && std::fabs(c.textScale - 1.0f) < 0.03f ? 1.0f : c.textScale;  // as drawn
        const float tw = float(fill->width) * k, th = float(fill->height) * k;
        float left = c.rect.x;
        if (c.align == int(Label::Align::Center)) left += (c.rect.w - tw) * 0.5f;
        if (c.align == int(Label::Align::Right)) left += c.rect.w - tw;
        const float top = c.rect.y + (c.rect.h - th) * 0.5f;
        const float pad = c.outline ? float(std::max(1, int(std::lround(c.rasterW * 0.08f))) + 1) * k : 0.0f;
        box = {left - pad, top - pad, tw + 2 * pad, th + 2 * pad};
    }
    float x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    if (c.angle != 0) {
        const float a = c.angle * 3.14159265358979f / 180.0f, cs = std::cos(a), sn = std::sin(a);
        const float xs[4] = {box.x, box.x + box.w, box.x + box.w, box.x};
        const float ys[4] = {box.y, box.y, box.y + box.h, box.y + box.h};
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float dx = xs[i] - cx, dy = ys[i] - cy;
            const float x = cx + dx * cs - dy * sn, y = cy + dx * sn + dy * cs;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (!(x0 < x1 && y0 < y1)) return {0, 0, 0, 0};  // also NaN
    // Rounded outwards with a pixel to spare for filtering; within the screen and its own clip.
    const float lim = float(std::max(pw, ph)) * 4 + 8;
    x0 = std::clamp(x0, -lim, lim);
    x1 = std::clamp(x1, -lim, lim);
    y0 = std::clamp(y0, -lim, lim);
    y1 = std::clamp(y1, -lim, lim);
    const int ix0 = int(std::floor(x0)) - 1, iy0 = int(std::floor(y0)) - 1;
    const SDL_Rect out{ix0, iy0, int(std::ceil(x1)) + 1 - ix0, int(std::ceil(y1)) + 1 - iy0};
    return intersection(out, clipOf(c, pw, ph));
}

SDL_Rect Renderer::viewportPixels(int pw, int ph) {
    const SDL_FRect vpf = viewport(pw, ph);
    return {int(std::lround(vpf.x)), int(std::lround(vpf.y)), int(std::lround(vpf.w)), int(std::lround(vpf.h))};
}

SDL_Rect Renderer::clipOf(const Command& c, int pw, int ph) {
    const SDL_Rect clip = c.masked ? c.mask : c.clipped ? viewportPixels(pw, ph) : SDL_Rect{0, 0, pw, ph};
    return intersection(clip, {0, 0, pw, ph});
}

bool Renderer::textSurelyOutside(const Command& c, int pw, int ph) {
    if (c.kind != Command::Kind::Text || c.angle != 0) return false;
    const SDL_Rect clip = clipOf(c, pw, ph);
    auto outside = [&](float x0, float y0, float x1, float y1) {
        return x1 <= float(clip.x) || x0 >= float(clip.x + clip.w) || y1 <= float(clip.y) || y0 >= float(clip.y + clip.h);
    };
    if (!outside(c.rect.x, c.rect.y, c.rect.x + c.rect.w, c.rect.y + c.rect.h)) return false;
    // How far the picture can spill over the box (on either side, whatever its alignment): as
    // wide as the widest line unwrapped, as tall as every word on a line of its own, with the
    // outline and an em to spare (the measures are kept).
    int w = 0, h = 0;
    if (!fonts_.measure(*c.str, c.bold, c.rasterW, &w, &h)) return false;
    const auto breaks = std::count(c.str->begin(), c.str->end(), '\n');
    const auto words = breaks + std::count(c.str->begin(), c.str->end(), ' ') + 1;
    const float lineSkip = float(h) / float(breaks + 1);
    const float k = std::fabs(c.textScale - 1.0f) < 0.03f ? 1.0f : c.textScale;  // as drawn
    const float spare = float(c.rasterW) + (c.outline ? float(std::max(1, int(std::lround(c.rasterW * 0.08f))) + 1) : 0.0f);
    const float sw = std::max(0.0f, (float(w) + 2 * spare) * k - c.rect.w);
    const float sh = std::max(0.0f, (lineSkip * float(words) + 2 * spare) * k - c.rect.h);
    return outside(c.rect.x - sw, c.rect.y - sh, c.rect.x + c.rect.w + sw, c.rect.y + c.rect.h + sh);
}

void Renderer::findDamage(const std::vector<Command>& before, int pw, int ph, std::vector<SDL_Rect>& out) const {
    auto same = [](const Command& a, const Command& b) {
        return !a.standIn && a.kind == b.kind && a.strHash == b.strHash && a.rasterW == b.rasterW && a.rasterH == b.rasterH &&
               quantised(a.rect.x) == quantised(b.rect.x) && quantised(a.rect.y) == quantised(b.rect.y) &&
               quantised(a.rect.w) == quantised(b.rect.w) && quantised(a.rect.h) == quantised(b.rect.h) &&
               quantised(a.angle) == quantised(b.angle) && quantised(a.center.x) == quantised(b.center.x) &&
               quantised(a.center.y) == quantised(b.center.y) && a.flip == b.flip &&
               channel(a.color.r) == channel(b.color.r) && channel(a.color.g) == channel(b.color.g) &&
               channel(a.color.b) == channel(b.color.b) && channel(a.color.a) == channel(b.color.a) &&
               quantised(a.textScale) == quantised(b.textScale) && a.align == b.align && a.bold == b.bold &&
               a.outline == b.outline && a.clipped == b.clipped && a.masked == b.masked &&
               (!a.masked || (a.mask.x == b.mask.x && a.mask.y == b.mask.y && a.mask.w == b.mask.w && a.mask.h == b.mask.h)) &&
               a.extent.x == b.extent.x && a.extent.y == b.extent.y && a.extent.w == b.extent.w && a.extent.h == b.extent.h;
    };
    const std::vector<Command>& now = commands_;
    if (before.size() == now.size()) {
        for (std::size_t i = 0; i < now.size(); ++i)
            if (!same(before[i], now[i])) {
                addRegion(out, before[i].extent);
                addRegion(out, now[i].extent);
            }
    } else {
        // Something came or went: what lies between the common start and the common end changed.
        std::size_t head = 0;
        while (head < before.size() && head < now.size() && same(before[head], now[head])) ++head;
        std::size_t tail = 0;
        while (tail < before.size() - head && tail < now.size() - head &&
               same(before[before.size() - 1 - tail], now[now.size() - 1 - tail]))
            ++tail;
        for (std::size_t i = head; i < before.size() - tail; ++i) addRegion(out, before[i].extent);
        for (std::size_t i = head; i < now.size() - tail; ++i) addRegion(out, now[i].extent);
    }
    // Many small regions: the one rectangle around them. Most of the screen: the whole. (Drawing
    // costs by the pixel: the falling tiles of a new level damage only the board, half the screen.)
    if (out.size() > 8) {
        SDL_Rect all = out[0];
        for (const SDL_Rect& d : out) all = unionOf(all, d);
        out.assign(1, all);
    }
    long long total = 0;
    for (const SDL_Rect& d : out) total += area(d);
    if (total * 4 > (long long)pw * ph * 3) out.assign(1, SDL_Rect{0, 0, pw, ph});
}

void Renderer::drawBuilt(SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage) {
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

    const SDL_Rect vp = viewportPixels(pw, ph);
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
        // A part of a window's picture drawn just so before is copied as it was drawn.
        const bool keepable = damage && !whole && cache.software;
        const std::uint64_t key = keepable ? regionKey(region, pw, ph) : 0;
        if (keepable && drawKeptRegion(r, cache, region, key)) {
            ++stats_.regionsCopied;
            continue;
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
    SDL_RenderSetClipRect(r, nullptr);
    for (auto& [k, surface] : ahead_) SDL_FreeSurface(surface);
    ahead_.clear();
    if (damage) {
        cache.drawn = commands_;
        cache.drawnValid = true;
    } else {
        cache.drawnValid = false;
    }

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

// A rectangle of one colour (0xRRGGBB) at `alpha`. Opaque, it is a plain fill. See-through (a dim
// layer), SDL's blended fill works pixel by pixel (6.4 ms for a screen of 864 x 1536); a strip of the
// colour without an alpha channel, copied with the alpha as its alpha mod, goes through SDL's blit
// for one alpha over a whole picture instead (1.1 ms).
void Renderer::fillRect(SDL_Renderer* r, RendererCache& cache, const SDL_FRect& rect, Uint32 rgb, Uint8 alpha, int pw, int ph) {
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

namespace {
// Neither tinted nor faded: drawn as the picture is (its opaque core may be copied).
bool uncoloured(const Color& k) { return (channel(k.r) & channel(k.g) & channel(k.b) & channel(k.a)) == 255; }
// Where a picture made at tw x th for c (upright, unmirrored) is copied pixel for pixel; false when
// it is drawn scaled.
// A picture is made at its box's size rounded, within a pixel either way (its drawing keeps its
// own proportions): within 1.5 pixels of the box it is its own size, copied on whole pixels.
bool wholePixelPlace(const SDL_FRect& rect, int tw, int th, SDL_Rect* dst) {
    if (std::fabs(float(tw) - rect.w) > 1.51f || std::fabs(float(th) - rect.h) > 1.51f) return false;
    *dst = {int(std::lround(rect.x + (rect.w - float(tw)) * 0.5f)), int(std::lround(rect.y + (rect.h - float(th)) * 0.5f)), tw, th};
    return true;
}
bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
}  // namespace

bool Renderer::coversOpaque(SDL_Renderer*, RendererCache& cache, const Command& c, const SDL_Rect& region, int pw, int ph) {
    if (c.kind != Command::Kind::Sprite || c.angle != 0 || c.flip != SDL_FLIP_NONE || channel(c.color.a) != 255) return false;
    const auto* e = cache.sprites.find(sizeKey(*c.str, c.rasterW, c.rasterH), pass_);
    if (!e || !e->texture || SDL_GetTextureUserData(e->texture) != kOpaque) return false;
    SDL_Rect dst;
    return contains(clipOf(c, pw, ph), region) && wholePixelPlace(c.rect, e->width, e->height, &dst) && contains(dst, region);
}

void Renderer::drawCommand(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph) {
    switch (c.kind) {
        case Command::Kind::Fill:
            fillRect(r, cache, c.rect, Uint32(channel(c.color.r)) << 16 | Uint32(channel(c.color.g)) << 8 | channel(c.color.b),
                     channel(c.color.a), pw, ph);
            break;
        case Command::Kind::Sprite: {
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
            if (!t) break;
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
                break;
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
            if (huge && c.angle != 0) break;
            if (huge) {
                int tw = 0, th = 0;
                SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
                if (tw <= 0 || th <= 0) break;
                const float sx = c.rect.w / float(tw), sy = c.rect.h / float(th);  // pixels a texel
                const float vx0 = std::max(c.rect.x, -2.0f), vx1 = std::min(c.rect.x + c.rect.w, float(pw) + 2);
                const float vy0 = std::max(c.rect.y, -2.0f), vy1 = std::min(c.rect.y + c.rect.h, float(ph) + 2);
                if (!(vx0 < vx1 && vy0 < vy1 && sx > 0 && sy > 0)) break;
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
                if (u.y <= 0 || v.y <= 0) break;
                const SDL_Rect src{u.x, v.x, u.y, v.y};
                const SDL_FRect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
                SDL_RenderCopyExF(r, t, &src, &dst, 0, nullptr, SDL_RendererFlip(c.flip));
            } else if (c.angle == 0 && c.flip == SDL_FLIP_NONE) {
                int tw = 0, th = 0;
                SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
                SDL_Rect dst;
                if (wholePixelPlace(c.rect, tw, th, &dst)) {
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
            break;
        }
        case Command::Kind::Text: {
            const TextureCache::Entry* fill = textTexture(r, cache, c, 0);
            if (!fill || !fill->texture) break;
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
            break;
        }
    }
}

bool Renderer::drawTurned(SDL_Renderer* r, RendererCache& cache, SDL_Texture* t, const Command& c) {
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

std::uint64_t Renderer::regionKey(const SDL_Rect& region, int pw, int ph) const {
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

bool Renderer::drawKeptRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key) {
    const TextureCache::Entry* e = cache.regions.find(std::to_string(key), pass_);
    if (!e || !e->texture || e->width != region.w || e->height != region.h) return false;
    SDL_RenderSetClipRect(r, &region);
    SDL_RenderCopy(r, e->texture, nullptr, &region);
    return true;
}

void Renderer::keepRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key) {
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

void Renderer::rasteriseAhead(SDL_Renderer* renderer, RendererCache& c) {
    struct Job {
        const std::string* sprite;
        int w, h;          // the size drawn at
        std::string key;   // of that size
        PictureCache::Key kept;  // its key in the picture cache (empty = none)
        int dw = 0, dh = 0;  // a draft's size, made when the picture is neither kept nor small
        SDL_Surface* surface = nullptr;
        bool sharp = false;  // surface is the picture at w x h (else the draft)
    };
    // A window's first picture shows pictures larger than this as drafts at a third of their
    // size (a full-screen background takes nanosvg some 70 ms at 864 x 1536, its draft 8 ms),
    // unless they were kept from an earlier run; screenshots are always exact.
    constexpr double kDraftAbovePixels = 200000;
    const bool drafts = rasterBudgetMs_ > 0;
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (const Command& cmd : commands_) {
        if (cmd.kind != Command::Kind::Sprite) continue;
        std::string key = sizeKey(*cmd.str, cmd.rasterW, cmd.rasterH);
        if (c.sprites.find(key, pass_) || sharpening_.count(key) || seen.count(key)) continue;
        svg_.aspect(*cmd.str);  // reads the file here, so that the threads only read
        PictureCache::Key kept = pictures_ ? PictureCache::keyFor(svg_, *cmd.str, cmd.rasterW, cmd.rasterH) : PictureCache::Key{};
        // What lies outside (a panel waiting above the screen) is read when it comes in, if it was
        // kept from an earlier run; else it is made now as the rest (drafts and all), not then.
        const SDL_Rect extent = extentOf(renderer, c, cmd, c.pw, c.ph);
        if ((extent.w <= 0 || extent.h <= 0) && pictures_ && pictures_->has(kept)) continue;
        seen.insert(key);
        Job j{cmd.str, cmd.rasterW, cmd.rasterH, std::move(key)};
        j.kept = std::move(kept);
        if (drafts && double(cmd.rasterW) * cmd.rasterH > kDraftAbovePixels) {
            j.dw = std::max(1, cmd.rasterW / 3);
            j.dh = std::max(1, cmd.rasterH / 3);
        }
        jobs.push_back(std::move(j));
    }
    if (jobs.empty()) return;
    // Large pictures first, so that the threads finish together.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return double(a.w) * a.h > double(b.w) * b.h; });
    std::atomic<std::size_t> next{0};
    PictureCache* kept = pictures_.get();
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            Job& j = jobs[i];
            if (kept && (j.surface = kept->load(j.kept))) {
                j.sharp = true;
            } else if (j.dw > 0) {
                j.surface = svg_.rasteriseLoaded(*j.sprite, j.dw, j.dh);
            } else {
                j.surface = svg_.rasteriseLoaded(*j.sprite, j.w, j.h);
                j.sharp = true;
                if (kept && j.surface) kept->store(j.kept, j.surface);
            }
            if (j.surface && j.surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                // In the layout textures are kept in (see textureOf), here rather than on the draw.
                if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(j.surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
                    SDL_FreeSurface(j.surface);
                    j.surface = argb;
                }
            }
        }
    };
    const std::size_t threads = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 6});
    std::vector<std::thread> pool;
    for (std::size_t t = threads > 1 ? 0 : 1; t < threads; ++t) pool.emplace_back(work);
    // Meanwhile this thread makes the texts' pictures (the fonts are used by one thread only).
    for (const Command& cmd : commands_) {
        if (cmd.kind != Command::Kind::Text || textSurelyOutside(cmd, c.pw, c.ph)) continue;
        textTexture(renderer, c, cmd, 0);
        if (cmd.outline) textTexture(renderer, c, cmd, std::max(1, int(std::lround(cmd.rasterW * 0.08f))));
    }
    work();
    for (std::thread& t : pool) t.join();
    for (Job& j : jobs) {
        if (j.sharp) {
            if (j.surface) ahead_[j.key] = j.surface;
            continue;
        }
        if (j.surface) ahead_[sizeKey(*j.sprite, j.dw, j.dh)] = j.surface;
        // The sharp picture behind this draw, on a thread of its own (and kept for the next run).
        auto make = svg_.rasteriseLater(*j.sprite, j.w, j.h);
        sharpening_[j.key] = std::async(std::launch::async, [make = std::move(make), pictures = pictures_, k = j.kept] {
            SDL_Surface* s = make();
            if (pictures && s) pictures->store(k, s);
            return s;
        });
        drafts_[j.key] = {j.dw, j.dh};
    }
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
    std::string why;
    if (!savePng(offscreen_, pngPath, &why)) return fail(why);
    return true;
}

}  // namespace engine
