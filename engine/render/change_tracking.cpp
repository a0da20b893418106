// What changed: the look of every drawable against the last, picture hashes, extents, and the damaged regions.
#include "engine/render/renderer_local.h"

#include <cmath>

#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"

namespace engine {

using namespace render;

namespace {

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

}  // namespace

std::uint64_t RendererState::hashCommands(const std::vector<Command>& cmds, int pw, int ph) {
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

std::uint64_t RendererState::hashBuilt(int pw, int ph) {
    Hasher h;
    h.i64(channel(background_.r) | channel(background_.g) << 8 | channel(background_.b) << 16);
    h.i64(channel(letterbox_.r) | channel(letterbox_.g) << 8 | channel(letterbox_.b) << 16);
    if (incomplete_) h.i64(static_cast<long long>(++incompleteSalt_));  // draw again until sharp
    return hashCommands(commands_, pw, ph) ^ h.h;
}

bool RendererState::looksChanged(Engine& e, int pw, int ph) {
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
                keep(l.bits, unsigned(im->clipChildren) | unsigned(im->cover) << 1);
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
    // The notice's fade, in steps.
    unsigned overlay = 0;
    if (noticeLeft_ > 0 && !noticeText_.empty()) overlay = 1 + unsigned(std::ceil(std::min(1.0, noticeLeft_ / 0.25) * 16));
    keep(lookOverlay_, overlay);
    if (lookStale_) {
        lookStale_ = false;
        changed = true;
    }
    return changed;
}

SDL_Rect RendererState::extentOf(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph) {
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

bool RendererState::textSurelyOutside(const Command& c, int pw, int ph) {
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

void RendererState::findDamage(const std::vector<Command>& before, int pw, int ph, std::vector<SDL_Rect>& out) const {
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

}  // namespace engine
