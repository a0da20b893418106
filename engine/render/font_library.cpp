// Texts made into pictures with SDL_ttf and the DejaVu faces: measures, wrapping, outlines, the open faces kept.
#include "engine/render/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/base/safe_file.h"
#include "engine/render/ttf_library.h"

#include <algorithm>
#include <fstream>

namespace engine {

namespace {

constexpr std::size_t kMaxOpenFaces = 48;
constexpr int kMaxPixelSize = 1024;

// In one read of its size (through a string stream a face of 700 KB took some 3 ms).
// Only a regular file (a folder or a FIFO in a face's place is no face).
std::string readFile(const std::string& path) {
    std::string bytes, why;
    if (!readRegularFile(path, kMaxAssetBytes, &bytes, &why, true)) return {};
    return bytes;
}

std::string readFace(const std::string& dir, const char* file) {
    std::string bytes;
    if (!dir.empty()) bytes = readFile(dir + "/" + file);
    if (bytes.empty()) bytes = readFile(std::string("/usr/share/fonts/truetype/dejavu/") + file);
    return bytes;
}

}  // namespace

namespace ttf {
namespace {
// Only once a font library was made with it.
const Library& lib() { return *load(); }
}  // namespace
}  // namespace ttf

FontLibrary::FontLibrary(std::string fontDir) {
    if (!ttf::load()) {
        error_ = std::string("cannot load SDL_ttf: ") + SDL_GetError();
        return;
    }
    if (!ttf::lib().WasInit()) {
        if (ttf::lib().Init() != 0) {
            error_ = std::string("cannot start SDL_ttf: ") + TTF_GetError();
            return;
        }
        ttfStarted_ = true;
    }
    regular_ = readFace(fontDir, "DejaVuSans.ttf");
    bold_ = readFace(fontDir, "DejaVuSans-Bold.ttf");
    if (!ok()) error_ = "cannot read the DejaVu Sans fonts";
}

FontLibrary::~FontLibrary() {
    for (auto& [k, f] : fonts_) ttf::lib().CloseFont(f);
    fonts_.clear();
    if (ttfStarted_) ttf::lib().Quit();
}

TTF_Font* FontLibrary::font(bool bold, int pixelSize, int outline) {
    Key key{bold, pixelSize, outline};
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        recent_.remove(key);
        recent_.push_front(key);
        return it->second;
    }
    const std::string& bytes = bold ? bold_ : regular_;
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    TTF_Font* f = rw ? ttf::lib().OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) return nullptr;
    if (outline > 0) ttf::lib().SetFontOutline(f, outline);
    ttf::lib().SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_.emplace(key, f);
    recent_.push_front(key);
    while (recent_.size() > kMaxOpenFaces) {
        auto old = fonts_.find(recent_.back());
        ttf::lib().CloseFont(old->second);
        fonts_.erase(old);
        recent_.pop_back();
    }
    return f;
}

bool FontLibrary::measure(const std::string& text, bool bold, int pixelSize, int* width, int* height) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixelSize) + (bold ? "b" : "r");
    auto it = measured_.find(key);
    if (it == measured_.end()) {
        TTF_Font* f = font(bold, pixelSize, 0);
        if (!f) return false;
        int widest = 0, lines = 0;
        std::size_t from = 0;
        for (;;) {
            std::size_t to = text.find('\n', from);
            std::string line = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
            int w = 0, h = 0;
            if (!line.empty() && ttf::lib().SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
            ++lines;
            if (to == std::string::npos) break;
            from = to + 1;
        }
        // A label's texts are few; a long run that shows many (a counter) must not grow this.
        if (measured_.size() > 4096) measured_.clear();
        it = measured_.emplace(std::move(key), std::make_pair(widest, lines * ttf::lib().FontLineSkip(f))).first;
    }
    *width = it->second.first;
    *height = it->second.second;
    return true;
}

bool FontLibrary::measureWidestWord(const std::string& text, bool bold, int pixelSize, int* width) {
    int widest = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find_first_of(" \n", from);
        if (to == std::string::npos) to = text.size();
        if (to > from) {
            int w = 0, h = 0;
            if (!measure(text.substr(from, to - from), bold, pixelSize, &w, &h)) return false;
            widest = std::max(widest, w);
        }
        from = to + 1;
    }
    *width = widest;
    return true;
}

SDL_Surface* FontLibrary::render(const std::string& text, bool bold, int pixelSize, int outline, int wrapWidth,
                                 Align align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    TTF_Font* f = font(bold, pixelSize, outline);
    if (!f) return nullptr;
    ttf::lib().SetFontWrappedAlign(f, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color white{255, 255, 255, 255};
    // The outline face's glyphs are wider by the stroke on both sides: its lines must break
    // where the fill's do.
    if (wrapWidth > 0) wrapWidth += 2 * std::max(0, outline);
    return ttf::lib().RenderUTF8_Blended_Wrapped(f, text.c_str(), white, Uint32(std::max(0, wrapWidth)));
}

}  // namespace engine
