// The commands of a picture: the engine's draw list through the camera (pictures, texts, bursts, masks) and the notice.
#include "engine/render/renderer_local.h"

#include <cmath>

#include "engine/core/button.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/render/particle_simulator.h"

namespace engine {

using namespace render;

namespace {

// Scales both the held button's drawing and its children's offsets from it, so the whole button
// shrinks about its own position: a child 2 units away is drawn 1.9 units away.
constexpr float kPressedScale = 0.95f;  // a held button shrinks a little


Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Whether a circle around c (pixels) reaches into the 9:16 area vp.
bool visible(const SDL_FRect& vp, Vec2 c, float radius) {
    // Tests the square around the circle, so near a corner it can keep something that just misses
    // the area, but it drops nothing that reaches in.
    return c.x + radius >= vp.x && c.x - radius <= vp.x + vp.w && c.y + radius >= vp.y && c.y - radius <= vp.y + vp.h;
}

}  // namespace

// Fetches the draw list again only when it no longer holds, then moves the bursts. The list has to
// be current first, since stepParticles() walks it and would miss a burst that has just appeared.
void RendererState::advance(Engine& e, float frameTime) {
    if (!listStillValid(e)) {
        e.drawList(list_, listDisabled_);
        listEngine_ = &e;
        listStructure_ = e.structureVersion();
    }
    stepParticles(frameTime);
}

bool RendererState::listStillValid(const Engine& e) const {
    // Compared before the loops below, which follow the component pointers kept from the last
    // fetch.
    if (listEngine_ != &e || listStructure_ != e.structureVersion() || e.reorderPending()) return false;
    for (const Drawable& d : list_) {
        const Component* c = d.component;
        if (!c->enabled) return false;
        int order = 0;
        // The list keeps a copy of each sorting order. A component whose order went from 3 to 5 no
        // longer matches its copy, and the list must be fetched again.
        switch (c->kind()) {
            case Component::Kind::Image: order = static_cast<const Image*>(c)->sortingOrder; break;
            case Component::Kind::Label: order = static_cast<const Label*>(c)->sortingOrder; break;
            case Component::Kind::Particles: order = static_cast<const Particles*>(c)->sortingOrder; break;
            default: break;
        }
        if (order != d.sortingOrder) return false;
    }
    // These were left out of the list because they were disabled; one that is enabled now would be
    // missing from the picture.
    for (const Component* c : listDisabled_)
        if (c->enabled) return false;
    return true;
}

void RendererState::stepParticles(float frameTime) {
    // A negative time counts as none, so it can neither lengthen the notice nor run a burst
    // backwards.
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

// Appends one text command for a box centred on world. The command keeps the pointer to the text,
// so the string must outlive the command list. Empty or fully transparent text, and text under one
// pixel high, adds nothing.
void RendererState::addText(std::vector<Command>& out, const std::string* text, Vec2 world, Vec2 boxWorld, float fontWorld, bool fit,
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
        // A failed measure ends the shrinking and keeps the size reached so far. Unfitted text is
        // measured by its widest word only, so its height is not held to the box.
        if (fit ? !fonts_.measure(*text, bold, rounded, &w, &h) : !fonts_.measureWidestWord(*text, bold, rounded, &w)) break;
        if (w <= 0) break;
        // The measure was taken at the whole size; this factor brings it to the exact one. With a
        // box 300 wide, a size of 50 and a line of 392 plus 8 for the outline, shrink is 0.75 and
        // the size becomes 37.5, rounded to 38.
        const float k = exact / float(rounded);
        const float pad = outline ? 2.0f * float(std::max(1, int(std::lround(rounded * 0.08f)))) : 0.0f;
        float shrink = bw / ((float(w) + pad) * k);
        if (fit) shrink = std::min(shrink, bh / (float(h) * k));
        if (shrink >= 1.0f) break;
        // Later passes take off at least 3 %, so a tiny overshoot does not use up the few steps
        // without visible effect.
        exact *= step == 0 ? shrink : std::min(shrink, 0.97f);
        if (exact < 1.0f) return;
        rounded = std::max(1, int(std::lround(exact)));
    }
    Command c;
    c.kind = Command::Kind::Text;
    c.str = text;
    // Glyphs are made at a whole size and the rest is left to scaling: 20.4 pixels become size 20
    // at scale 1.02. The wrap width is divided by the same scale, so a box of 300 wraps at 294 and
    // fills at most 300 once scaled.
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

// Fetches the list unconditionally, and notes the engine and its version so that a later advance()
// can keep it.
void RendererState::build(Engine& e, int pw, int ph, std::vector<Command>& out) {
    e.drawList(list_, listDisabled_);
    listEngine_ = &e;
    listStructure_ = e.structureVersion();
    buildFromList(e, pw, ph, out);
}

// Turns the list as it stands into commands, in list order, with the notice last. The commands
// point at strings inside the components, so they are good only while those live unchanged.
void RendererState::buildFromList(Engine& e, int pw, int ph, std::vector<Command>& out) {
    out.clear();
    if (pw <= 0 || ph <= 0) return;
    const float ppu = pixelsPerWorldUnit(pw, ph);
    const SDL_FRect vp = viewport(pw, ph);

    // Only a button that wants the pressed look counts; looksChanged() makes the same test, so a
    // press without that look causes no redraw.
    Object* pressed = e.pressedObject();
    if (pressed) {
        Button* b = pressed->get<Button>();
        if (!b || !b->pressedLook) pressed = nullptr;
    }
    const Vec3 pressedAt = pressed ? pressed->position() : Vec3{};

    // The pixel rectangle of a mask picture (upright), within the 9:16 area.
    Object* lastMask = nullptr;
    SDL_Rect lastMaskRect{};
    // Remembers the last mask, so neighbours under the same one share a single calculation. A mask
    // object without an Image gets an empty rectangle, which hides what it masks.
    auto maskRect = [&](Object* m) {
        if (m == lastMask) return lastMaskRect;
        lastMask = m;
        auto* im = m->get<Image>();
        Vec3 mp = m->position(), ms = m->lossyScale();
        float sx = im ? im->size.x * ms.x : 0, sy = im ? im->size.y * ms.y : 0;
        float xa = im ? -im->pivot.x * sx : 0, xb = im ? (1 - im->pivot.x) * sx : 0;
        float ya = im ? -im->pivot.y * sy : 0, yb = im ? (1 - im->pivot.y) * sy : 0;
        Vec2 c = worldToScreen(mp.xy(), pw, ph);
        // World y grows upwards and screen y downwards, so the top edge comes from the larger
        // world offset.
        float x0 = std::max(c.x + std::min(xa, xb) * ppu, vp.x), x1 = std::min(c.x + std::max(xa, xb) * ppu, vp.x + vp.w);
        float y0 = std::max(c.y - std::max(ya, yb) * ppu, vp.y), y1 = std::min(c.y - std::min(ya, yb) * ppu, vp.y + vp.h);
        // The edges are rounded, not the width: 10.4 to 20.6 becomes 10 to 21, 11 pixels wide, and
        // masks that share an edge meet without a gap.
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
        // Set after applyMask(), which still needs the previous drawable's start.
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
        // The world turns counter-clockwise for positive angles, SDL clockwise.
        const float angle = -o->rotation().zDegrees();

        const Component::Kind kind = d.component->kind();
        if (kind == Component::Kind::Image) {
            addSprite(out, static_cast<Image*>(d.component), pos, scale, angle, pw, ph);
        } else if (kind == Component::Kind::Label) {
            auto* lb = static_cast<Label*>(d.component);
            // The font follows the vertical scale alone, and its sign is dropped: a mirrored
            // object keeps readable text.
            addText(out, &lb->text, pos.xy(), {lb->size.x * scale.x, lb->size.y * scale.y}, lb->fontSize * std::fabs(scale.y), lb->fit,
                    lb->color, int(lb->align), lb->bold, lb->outline, angle, pw, ph, true);
        } else if (kind == Component::Kind::Particles) {
            addParticles(out, static_cast<Particles*>(d.component), o, pos, scale, pw, ph);
        }
    }
    // Marks the last drawable's commands. It must run before the notice is added, or the notice
    // would be masked with them.
    applyMask();
    buildOverlays(pw, ph, out);
}

void RendererState::addSprite(std::vector<Command>& out, Image* im, Vec3 pos, Vec3 scale, float angle, int pw, int ph) {
    if (im->sprite.empty() || im->color.a <= 0) return;
    const float ppu = pixelsPerWorldUnit(pw, ph);
    float sx = im->size.x * scale.x, sy = im->size.y * scale.y;
    float w = std::fabs(sx) * ppu, h = std::fabs(sy) * ppu;
    if (w < 0.25f || h < 0.25f) return;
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
    if (!visible(viewport(pw, ph), c, reach)) return;
    cmd.rasterW = std::clamp(int(std::lround(w)), 1, kMaxRaster);
    cmd.rasterH = std::clamp(int(std::lround(h)), 1, kMaxRaster);
    if (im->cover && angle == 0 && sx > 0 && sy > 0) {
        // A backdrop reaches the window's edges: its picture is made larger by whole pixels on
        // each side where the window goes on, with more of its drawing there, so that its own
        // rectangle lands on the very pixels it would without them.
        const int left = std::max(0, int(std::ceil(cmd.rect.x - 0.001f)));
        const int top = std::max(0, int(std::ceil(cmd.rect.y - 0.001f)));
        const int right = std::max(0, int(std::ceil(float(pw) - (cmd.rect.x + cmd.rect.w) - 0.001f)));
        const int bottom = std::max(0, int(std::ceil(float(ph) - (cmd.rect.y + cmd.rect.h) - 0.001f)));
        if ((left | top | right | bottom) != 0 && cmd.rasterW + left + right <= kMaxRaster &&
            cmd.rasterH + top + bottom <= kMaxRaster) {
            cmd.str = &*coverNames_.insert(SvgLibrary::coverName(im->sprite, cmd.rasterW, cmd.rasterH, left, top, right, bottom)).first;
            cmd.cover = true;
            cmd.coverOwn = cmd.rect;
            cmd.coverLeft = left;
            cmd.coverTop = top;
            cmd.coverRight = right;
            cmd.coverBottom = bottom;
            cmd.rect = {cmd.rect.x - float(left), cmd.rect.y - float(top), cmd.rect.w + float(left + right),
                        cmd.rect.h + float(top + bottom)};
            cmd.center = {c.x - cmd.rect.x, c.y - cmd.rect.y};
            cmd.rasterW += left + right;
            cmd.rasterH += top + bottom;
            cmd.clipped = false;
        }
    }
    cmd.angle = angle;
    cmd.flip = (sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0 ? SDL_FLIP_VERTICAL : 0);
    cmd.color = im->color;
    out.push_back(cmd);
}

void RendererState::addParticles(std::vector<Command>& out, Particles* pa, const Object* o, Vec3 pos, Vec3 scale, int pw,
                                 int ph) {
    if (pa->sprite.empty()) return;
    // Covers a burst that is built before stepParticles() has met it.
    if (!pa->emitted) ParticleSimulator::emit(*pa, o->id());
    const float ppu = pixelsPerWorldUnit(pw, ph);
    const SDL_FRect vp = viewport(pw, ph);
    float unit = (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5f * ppu;  // pixels per local unit
    // One raster size for the whole burst, its larger end: particles going from 40 to 10 pixels
    // all use the 40 pixel picture instead of a new one for each size.
    int raster = std::clamp(int(std::lround(std::max(pa->sizeStart, pa->sizeEnd) * unit)), 1, kMaxRaster);
    for (const Particles::P& q : pa->live) {
        float t = ParticleSimulator::progress(*pa, q);
        Color col = lerp(pa->colorStart, pa->colorEnd, t);
        float size = (pa->sizeStart + (pa->sizeEnd - pa->sizeStart) * t) * unit;
        if (col.a <= 0 || size < 0.25f) continue;
        Vec2 c = worldToScreen({pos.x + q.pos.x * scale.x, pos.y + q.pos.y * scale.y}, pw, ph);
        // The full size serves as radius, more than the half diagonal (about 0.71 of it), so a
        // turned particle is not dropped early.
        if (!visible(vp, c, size)) continue;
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

void RendererState::buildOverlays(int pw, int ph, std::vector<Command>& out) {
    const float ppu = pixelsPerWorldUnit(pw, ph);
    if (noticeLeft_ > 0 && !noticeText_.empty()) {
        // Fades out over its last quarter second (in steps, so the fade is a few redraws).
        float fade = float(std::min(1.0, noticeLeft_ / 0.25));
        // With 0.1 s left, 0.4 is raised to 7/16. looksChanged() counts the same sixteenths, so a
        // redraw comes just when the fade moves on a step.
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
}

}  // namespace engine
