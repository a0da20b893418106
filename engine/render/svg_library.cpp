// The game's SVG pictures: read once from assets/images, rasterised at any pixel size.
#include "engine/render/svg_library.h"

#include <SDL.h>

#include "engine/base/safe_file.h"
#include "engine/render/image_library.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// The value of attribute `name` in the root <svg ...> tag, or "".
std::string rootAttribute(const std::string& svg, const std::string& name) {
    std::size_t tag = svg.find("<svg");
    if (tag == std::string::npos) return {};
    std::size_t end = svg.find('>', tag);
    if (end == std::string::npos) return {};
    std::string head = svg.substr(tag, end - tag);
    std::size_t at = 0;
    while ((at = head.find(name, at)) != std::string::npos) {
        bool boundary = at > 0 && std::isspace(static_cast<unsigned char>(head[at - 1]));
        std::size_t eq = at + name.size();
        while (eq < head.size() && std::isspace(static_cast<unsigned char>(head[eq]))) ++eq;
        if (boundary && eq < head.size() && head[eq] == '=') {
            std::size_t q = eq + 1;
            while (q < head.size() && std::isspace(static_cast<unsigned char>(head[q]))) ++q;
            if (q < head.size() && (head[q] == '"' || head[q] == '\'')) {
                std::size_t close = head.find(head[q], q + 1);
                if (close != std::string::npos) return head.substr(q + 1, close - q - 1);
            }
        }
        at += name.size();
    }
    return {};
}

float drawingAspect(const std::string& svg) {
    std::string vb = rootAttribute(svg, "viewBox");
    if (!vb.empty()) {
        for (char& c : vb)
            if (c == ',') c = ' ';
        std::istringstream in(vb);
        float x = 0, y = 0, w = 0, h = 0;
        if (in >> x >> y >> w >> h && w > 0 && h > 0) return w / h;
    }
    float w = std::strtof(rootAttribute(svg, "width").c_str(), nullptr);
    float h = std::strtof(rootAttribute(svg, "height").c_str(), nullptr);
    return w > 0 && h > 0 ? w / h : 0.0f;
}

// A length of the root tag as the rasteriser reads it into pixels: a plain number or one in "px"
// (0 for anything else: then the picture's size is not foretold).
float pixelLength(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    std::string unit(end ? end : "");
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    if (!(v > 0) || !std::isfinite(v) || !(unit.empty() || unit == "px")) return 0;
    return v;
}

// The drawing's own size: its width and height, else its viewBox's.
void drawingSize(const std::string& svg, float* w, float* h) {
    *w = 0;
    *h = 0;
    const std::string wa = rootAttribute(svg, "width"), ha = rootAttribute(svg, "height");
    float vw = 0, vh = 0;
    std::string vb = rootAttribute(svg, "viewBox");
    if (!vb.empty()) {
        for (char& c : vb)
            if (c == ',') c = ' ';
        std::istringstream in(vb);
        float x = 0, y = 0;
        if (!(in >> x >> y >> vw >> vh) || !(vw > 0) || !(vh > 0)) vw = vh = 0;
    }
    *w = wa.empty() ? vw : pixelLength(wa);
    *h = ha.empty() ? vh : pixelLength(ha);
    if (!(*w > 0) || !(*h > 0)) *w = *h = 0;
}

// The root <svg ...> tag without its attribute `name`.
void dropRootAttribute(std::string& svg, const std::string& name) {
    const std::size_t tag = svg.find("<svg");
    if (tag == std::string::npos) return;
    const std::size_t end = svg.find('>', tag);
    std::size_t at = tag;
    while ((at = svg.find(name, at)) != std::string::npos && at < end) {
        std::size_t eq = at + name.size();
        while (eq < end && std::isspace(static_cast<unsigned char>(svg[eq]))) ++eq;
        if (std::isspace(static_cast<unsigned char>(svg[at - 1])) && eq < end && svg[eq] == '=') {
            std::size_t q = eq + 1;
            while (q < end && std::isspace(static_cast<unsigned char>(svg[q]))) ++q;
            const std::size_t close = q < end ? svg.find(svg[q], q + 1) : std::string::npos;
            if (close == std::string::npos || close > end) return;
            svg.erase(at - 1, close + 1 - (at - 1));
            return;
        }
        at += name.size();
    }
}

std::string number(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The picture s (ABGR8888, as nanosvg makes it) in ARGB8888 and cut to at most w x h, in the
// same pixels: a new surface over them takes them over. s itself when it cannot be so.
SDL_Surface* asArgbWithin(SDL_Surface* s, int w, int h) {
    const int cw = std::min(s->w, w), ch = std::min(s->h, h);
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && cw == s->w && ch == s->h) return s;
    if ((s->format->format != SDL_PIXELFORMAT_ABGR8888 && s->format->format != SDL_PIXELFORMAT_ARGB8888) ||
        (s->flags & SDL_PREALLOC) || SDL_MUSTLOCK(s))
        return s;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, cw, ch, 32, s->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!view) return s;
    if (s->format->format == SDL_PIXELFORMAT_ABGR8888) {
        auto* base = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < ch; ++y) {
            auto* p = reinterpret_cast<Uint32*>(base + std::ptrdiff_t(y) * s->pitch);
            for (int x = 0; x < cw; ++x) {
                const Uint32 v = p[x];
                p[x] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
            }
        }
    }
    // The new surface owns the pixels now; the old one lets go of them.
    view->flags = (view->flags & ~Uint32(SDL_PREALLOC)) | (s->flags & SDL_SIMD_ALIGNED);
    s->flags = (s->flags | SDL_PREALLOC) & ~Uint32(SDL_SIMD_ALIGNED);
    SDL_FreeSurface(s);
    return view;
}

}  // namespace

std::string SvgLibrary::coverName(const std::string& sprite, int width, int height, int left, int top, int right, int bottom) {
    return sprite + "|" + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(left) + "," +
           std::to_string(top) + "," + std::to_string(right) + "," + std::to_string(bottom);
}

SvgLibrary::Source SvgLibrary::coverSource(const std::string& name) {
    Source out;
    const std::size_t bar = name.find('|');
    int n[6] = {};
    if (std::sscanf(name.c_str() + bar + 1, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6) return out;
    const int w = n[0], h = n[1], left = n[2], top = n[3], right = n[4], bottom = n[5];
    if (w <= 0 || h <= 0 || left < 0 || top < 0 || right < 0 || bottom < 0) return out;
    const Source& base = source(name.substr(0, bar));
    if (!base.ok || !(base.width > 0) || !(base.height > 0)) return out;
    // The sprite's own picture at w x h: the box asked of the rasteriser, its scale, its size.
    int rw = 0, rh = 0;
    rasterBox(base, w, h, &rw, &rh);
    const double scale = std::min(double(rw) / base.width, double(rh) / base.height);
    int pw = 0, ph = 0;
    if (!pictureSize(name.substr(0, bar), w, h, &pw, &ph)) return out;
    // The drawing's box grows by the margins (in its own units, and in its viewBox's).
    float vx = 0, vy = 0, vw = base.width, vh = base.height;
    std::string vb = rootAttribute(base.bytes, "viewBox");
    for (char& c : vb)
        if (c == ',') c = ' ';
    std::istringstream in(vb);
    if (!(in >> vx >> vy >> vw >> vh) || !(vw > 0) || !(vh > 0)) {
        vx = vy = 0;
        vw = base.width;
        vh = base.height;
    }
    const double kx = vw / base.width, ky = vh / base.height;  // viewBox units a drawing unit
    const double dw = base.width + (left + right) / scale, dh = base.height + (top + bottom) / scale;
    std::string svg = base.bytes;
    for (const char* a : {"width", "height", "viewBox", "preserveAspectRatio"}) dropRootAttribute(svg, a);
    const std::size_t tag = svg.find("<svg");
    svg.insert(tag + 4, " width=\"" + number(dw) + "\" height=\"" + number(dh) + "\" viewBox=\"" + number(vx - left / scale * kx) +
                            " " + number(vy - top / scale * ky) + " " + number(dw * kx) + " " + number(dh * ky) + "\"");
    out.ok = true;
    out.bytes = std::move(svg);
    out.aspect = float(dw / dh);
    out.width = float(dw);
    out.height = float(dh);
    out.coverAskW = rw + left + right;
    out.coverAskH = rh + top + bottom;
    out.coverW = pw + left + right;
    out.coverH = ph + top + bottom;
    out.hash = 0xcbf29ce484222325ull;
    for (unsigned char c : out.bytes) {
        out.hash ^= c;
        out.hash *= 0x100000001b3ull;
    }
    return out;
}

bool SvgLibrary::validName(const std::string& sprite) {
    if (sprite.empty() || sprite.front() == '/' || sprite.find('\\') != std::string::npos) return false;
    if (sprite.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= sprite.size()) {
        std::size_t slash = sprite.find('/', start);
        std::string part = sprite.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

bool SvgLibrary::exists(const std::string& sprite) const {
    if (!validName(sprite)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(pathOf(sprite), ec);
}

const SvgLibrary::Source& SvgLibrary::source(const std::string& sprite) {
    auto it = sources_.find(sprite);
    if (it != sources_.end()) return it->second;
    Source s;
    if (sprite.find('|') != std::string::npos) {
        s = coverSource(sprite);
    } else if (validName(sprite)) {
        std::string why;
        // Only a regular file: a folder or a FIFO in a picture's place is a missing picture.
        if (readRegularFile(pathOf(sprite), kMaxAssetBytes, &s.bytes, &why, true)) {
            s.ok = !s.bytes.empty();
            s.aspect = drawingAspect(s.bytes);
            drawingSize(s.bytes, &s.width, &s.height);
            s.hash = 0xcbf29ce484222325ull;  // FNV-1a
            for (unsigned char c : s.bytes) {
                s.hash ^= c;
                s.hash *= 0x100000001b3ull;
            }
        }
    }
    return sources_.emplace(sprite, std::move(s)).first->second;
}

float SvgLibrary::aspect(const std::string& sprite) { return source(sprite).aspect; }

SDL_Surface* SvgLibrary::rasterise(const std::string& sprite, int width, int height) {
    source(sprite);
    return rasteriseLoaded(sprite, width, height);
}

SDL_Surface* SvgLibrary::rasteriseLoaded(const std::string& sprite, int width, int height) const {
    auto it = sources_.find(sprite);
    if (it == sources_.end()) return nullptr;
    SDL_Surface* surface = rasteriseSource(it->second, width, height);
    if (surface) ++rasterCount_;
    return surface;
}

std::function<SDL_Surface*()> SvgLibrary::rasteriseLater(const std::string& sprite, int width, int height) {
    ++rasterCount_;
    return [s = source(sprite), width, height] { return rasteriseSource(s, width, height); };
}

void SvgLibrary::rasterBox(const Source& s, int width, int height, int* rw, int* rh) {
    *rw = width;
    *rh = height;
    if (s.aspect > 0) {
        // nanosvg fits the drawing inside the box asked for; ask for the box that the
        // drawing covers instead, unless the stretch is extreme.
        int cw = std::max(width, int(std::ceil(height * s.aspect - 0.01f)));
        int ch = std::max(height, int(std::ceil(width / s.aspect - 0.01f)));
        if (double(cw) * ch <= 4.0 * width * height) {
            *rw = cw;
            *rh = ch;
        }
    }
}

bool SvgLibrary::pictureSize(const std::string& sprite, int width, int height, int* pw, int* ph) {
    const Source& s = source(sprite);
    if (s.coverW > 0) {
        *pw = s.coverW;
        *ph = s.coverH;
        return s.ok;
    }
    if (!s.ok || width <= 0 || height <= 0 || !(s.width > 0) || !(s.height > 0)) return false;
    int rw = 0, rh = 0;
    rasterBox(s, width, height, &rw, &rh);
    // The rasteriser scales the drawing's own size by the smaller of the two ratios and rounds up.
    const float scale = std::min(float(rw) / s.width, float(rh) / s.height);
    const float fw = std::ceil(s.width * scale), fh = std::ceil(s.height * scale);
    if (!(fw >= 1 && fh >= 1 && fw <= 65536 && fh <= 65536)) return false;
    // A pixel rounded up beyond the box asked for is cut off (see rasteriseSource).
    *pw = std::min(int(fw), rw);
    *ph = std::min(int(fh), rh);
    return true;
}

SDL_Surface* SvgLibrary::rasteriseSource(const Source& s, int width, int height) {
    if (!s.ok || width <= 0 || height <= 0) return nullptr;
    int rw = width, rh = height;
    rasterBox(s, width, height, &rw, &rh);
    if (s.coverW > 0) {
        // A backdrop drawn out: at its own picture's scale, its own picture's pixels inside.
        rw = s.coverAskW;
        rh = s.coverAskH;
    }
    const img::Library* lib = img::load();
    if (!lib) return nullptr;
    SDL_RWops* rw_ops = SDL_RWFromConstMem(s.bytes.data(), int(s.bytes.size()));
    if (!rw_ops) return nullptr;
    SDL_Surface* surface = lib->LoadSizedSVG_RW(rw_ops, rw, rh);
    SDL_RWclose(rw_ops);
    // SDL_image rounds its float scale's product up: a 720-wide drawing asked for at 864 comes
    // 865 wide, its last column only what lies beyond the drawing's edge (a cloud running off
    // the background's side). Drawn centred, that column showed as a seam at the window's edge:
    // it is cut off. And the pictures are drawn from ARGB8888 (nanosvg gives ABGR8888): the
    // bytes are swapped where they lie, so that a picture of a whole screen is not copied twice
    // more on its way to the screen (the browser's memory holds the largest such moment).
    if (surface) surface = asArgbWithin(surface, rw, rh);
    return surface;
}

}  // namespace engine
