#pragma once
// The renderer's own state and parts, shared by its files (renderer.h is what callers see):
//   renderer.cpp       camera, the calls of renderer.h, screenshots
//   draw_list.cpp      the commands of a picture, from the engine's draw list and the notice
//   change_tracking.cpp  what changed since the last look or draw: looks, hashes, extents, damage
//   textures.cpp       pictures and texts made into textures, and kept per target
//   drawing.cpp        drawing the commands into a target, region by region
//   kept_regions.cpp   regions and turned pictures drawn once and copied after
//   prerasterise.cpp   the first picture's sprites made on a few threads at once
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/font_library.h"
#include "engine/render/picture_cache.h"
#include "engine/render/renderer.h"
#include "engine/render/svg_library.h"
#include "engine/render/texture_cache.h"

namespace engine {

class Image;
class Particles;

namespace render {

constexpr int kMaxRaster = 4096;
// The user data of textures: kOpaque for pictures without see-through pixels; for pictures of one
// colour all over (a dimming layer) the colour itself, as kSolid | ARGB.
inline void* const kOpaque = reinterpret_cast<void*>(std::uintptr_t(1));
constexpr std::uint64_t kSolid = 1ull << 32;
inline bool solidColour(void* userData, Uint32* argb) {
    if constexpr (sizeof(void*) < 8) return false;
    const std::uint64_t v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(userData));
    if ((v >> 32) != 1) return false;
    *argb = Uint32(v & 0xFFFFFFFFu);
    return true;
}

inline Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Neither tinted nor faded: drawn as the picture is (its opaque core may be copied).
inline bool uncoloured(const Color& k) { return (channel(k.r) & channel(k.g) & channel(k.b) & channel(k.a)) == 255; }

struct Hasher {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    static std::uint64_t bits(double x) {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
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
            word(std::isnan(x) ? 0x7FF8000000000000ull : bits(x));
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

inline std::uint64_t hashString(const std::string& s) {
    Hasher h;
    h.str(s);
    return h.h;
}

inline long long quantised(float v) { return std::llround(double(v) * 64.0); }  // 1/64 pixel

inline bool meets(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

inline SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

inline SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

inline long long area(const SDL_Rect& r) { return (long long)std::max(0, r.w) * std::max(0, r.h); }

inline bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The key of a sprite's picture at a size.
inline std::string sizeKey(const std::string& name, int a, int b) {
    std::string k = name;
    k += '\x1f';
    k += std::to_string(a);
    k += 'x';
    k += std::to_string(b);
    return k;
}

// Where a picture made at tw x th for a box (upright, unmirrored) is copied pixel for pixel;
// false when it is drawn scaled. A picture is made at its box's size rounded, within a pixel
// either way (its drawing keeps its own proportions): within 1.5 pixels of the box it is its own
// size, copied on whole pixels.
inline bool wholePixelPlace(const SDL_FRect& rect, int tw, int th, SDL_Rect* dst) {
    if (std::fabs(float(tw) - rect.w) > 1.51f || std::fabs(float(th) - rect.h) > 1.51f) return false;
    *dst = {int(std::lround(rect.x + (rect.w - float(tw)) * 0.5f)), int(std::lround(rect.y + (rect.h - float(th)) * 0.5f)), tw, th};
    return true;
}

}  // namespace render
struct Command;
namespace render {
// Where the picture of c made at tw x th is copied pixel for pixel (see wholePixelPlace): a
// backdrop drawn out lands with its own rectangle's part where its own picture would.
bool placeOf(const Command& c, int tw, int th, SDL_Rect* dst);

// s itself when it is ARGB8888, else a copy in that layout (the caller frees it), or nullptr.
inline SDL_Surface* asArgb(SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
}

}  // namespace render

// One thing to draw: a picture, a text or a filled rectangle, in pixels.
struct Command {
    enum class Kind : std::uint8_t { Sprite, Text, Fill } kind = Kind::Fill;
    const std::string* str = nullptr;  // sprite name or text, owned by a component or by us
    int rasterW = 0, rasterH = 0;      // Sprite: picture size. Text: font pixels, wrap width
    SDL_FRect rect{};                  // Sprite, Fill: destination. Text: the label's box
    float angle = 0;                   // degrees, clockwise on screen
    SDL_FPoint center{};               // rotation centre inside rect
    int flip = SDL_FLIP_NONE;
    Color color;
    float textScale = 1;               // drawn pixels per font pixel
    std::uint8_t align = 1, bold = 1, outline = 0;
    bool clipped = true;               // inside the 9:16 area
    bool masked = false;               // also inside `mask` (a picture with clipChildren)
    SDL_Rect mask{};                   // pixels, already within the 9:16 area
    // A backdrop drawn out to the window's edges (Image::cover): its own rectangle, and the whole
    // pixels its picture has more on each side; rect is then the whole picture's.
    SDL_FRect coverOwn{};
    int coverLeft = 0, coverTop = 0, coverRight = 0, coverBottom = 0;
    bool cover = false;
    std::uint64_t strHash = 0;         // of *str, for telling pictures apart (drawFrame)
    SDL_Rect extent{};                 // the pixels it covers (drawFrame)
    const void* source = nullptr;      // the component it shows
    mutable bool standIn = false;      // drawn with a picture of another size (drawFrame)
};

// What one drawable showed at the last look (advanceAndCheck).
struct Look {
    const Component* component = nullptr;
    const Object* mask = nullptr;
    unsigned long long stamp = 0;
    Color color;
    Vec2 size, pivot;
    float fontSize = 0;
    int sortingOrder = 0;
    unsigned bits = 0;
    std::string text;  // sprite or text
};

// What the renderer keeps for one target (a window's renderer, the screenshot's).
struct RendererCache {
    // A 9:16 window of 864 x 1536 holds 5 MB of pixels: a few screens' worth of pictures
    // covers the scene on show and the sizes of the one before (least recently used go first;
    // those on screen stay).
    TextureCache sprites{32u << 20};
    TextureCache texts{8u << 20};
    TextureCache tinted{4u << 20};  // texts with their colour and alpha multiplied in (software)
    bool software = false;          // SDL's software renderer
    Uint32 opaqueFormat = SDL_PIXELFORMAT_ARGB8888;  // of opaque pictures and kept regions
    int pw = 0, ph = 0;
    bool evictPending = false;  // the size changed: drop old sizes once the picture is sharp
    std::map<std::string, std::string> lastKey;  // sprite -> its latest cached size
    std::vector<Command> drawn;  // the picture last drawn by drawFrame, for its damage
    bool drawnValid = false;
    // The size each component's picture was last drawn at, and in which pass: a picture whose
    // size changes from one draw to the next is being animated.
    struct Drawn {
        int w = 0, h = 0;
        std::uint64_t pass = 0;
    };
    std::unordered_map<const void*, Drawn> sizes;
    // Strips of one colour each (RGB, no alpha channel) for see-through fills (fillRect).
    struct Strips {
        std::map<Uint32, SDL_Texture*> byColour;
        int width = 0;
        ~Strips() { clear(); }
        void clear() {
            for (auto& [rgb, t] : byColour) SDL_DestroyTexture(t);
            byColour.clear();
        }
    } strips;
    // Turned pictures: SDL's software renderer turns a picture anew at every draw (a
    // chest that rocks through a handful of angles); one turned the same way a second
    // time is kept, turned, and copied from then on (keys seen once, and those kept).
    std::set<std::string> turnsSeen;
    TextureCache turned{8u << 20};
    // Regions drawn again just as before (a button that pulses through the same sizes, a
    // chest that rocks): one drawn a second time is kept as drawn, and copied from then on
    // (keys seen once, and those kept).
    std::set<std::uint64_t> regionsSeen;
    TextureCache regions{64u << 20};  // kept within a smaller budget as they come

    // The caps of the kept pictures: their defaults above, or a share each of `bytes`
    // (Renderer::setPictureMemory).
    void capPictures(std::size_t bytes);
};

// Everything the renderer keeps between calls, and the work behind renderer.h's calls.
class RendererState {
public:
    explicit RendererState(std::string assetDir);
    ~RendererState();

    // Camera (renderer.h).
    static float pixelsPerWorldUnit(int pw, int ph) { return Renderer::pixelsPerWorldUnit(pw, ph); }
    static SDL_FRect viewport(int pw, int ph) { return Renderer::viewport(pw, ph); }
    static Vec2 worldToScreen(Vec2 w, int pw, int ph) { return Renderer::worldToScreen(w, pw, ph); }
    static Vec2 screenToWorld(Vec2 px, int pw, int ph) { return Renderer::screenToWorld(px, pw, ph); }
    // The pixels a command may be drawn into: its mask, the 9:16 area or the screen, on the screen.
    static SDL_Rect viewportPixels(int pw, int ph);  // the 9:16 area on whole pixels
    static SDL_Rect clipOf(const Command& c, int pw, int ph);

    // ---- the clock and the list of things to draw (draw_list.cpp) ----
    void advance(Engine& e, float frameTime);
    bool listStillValid(const Engine& e) const;
    void stepParticles(float frameTime);
    void build(Engine& e, int pw, int ph, std::vector<Command>& out);
    void buildFromList(Engine& e, int pw, int ph, std::vector<Command>& out);
    // The commands of one picture and of one burst of particles.
    void addSprite(std::vector<Command>& out, Image* im, Vec3 pos, Vec3 scale, float angle, int pw, int ph);
    void addParticles(std::vector<Command>& out, Particles* pa, const Object* o, Vec3 pos, Vec3 scale, int pw, int ph);
    void buildOverlays(int pw, int ph, std::vector<Command>& out);
    void addText(std::vector<Command>& out, const std::string* text, Vec2 world, Vec2 boxWorld, float fontWorld, bool fit,
                 Color color, int align, bool bold, bool outline, float angle, int pw, int ph, bool clipped);

    // ---- what changed (change_tracking.cpp) ----
    static std::uint64_t hashCommands(const std::vector<Command>& cmds, int pw, int ph);
    std::uint64_t hashBuilt(int pw, int ph);
    bool looksChanged(Engine& e, int pw, int ph);
    SDL_Rect extentOf(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph);
    // Whether a text lies so far outside its clip that no picture of it can reach in (told
    // without making the picture).
    bool textSurelyOutside(const Command& c, int pw, int ph);
    void findDamage(const std::vector<Command>& before, int pw, int ph, std::vector<SDL_Rect>& out) const;

    // ---- textures (textures.cpp) ----
    RendererCache& cacheFor(SDL_Renderer* r);
    void setTargetFormat(SDL_Renderer* r, Uint32 format);
    // The texture of picture s; where s is see-through only at its edges (a button, a panel) its
    // opaque core, if asked for (software renderers: copied there rather than blended).
    static SDL_Texture* textureOf(SDL_Renderer* r, const RendererCache& c, SDL_Surface* s,
                                  TextureCache::Core* core = nullptr);
    // With `moving`, a picture of the sprite at a size near w x h stands in for one not made yet.
    SDL_Texture* spriteTexture(SDL_Renderer* r, RendererCache& c, const std::string& sprite, int w, int h,
                               bool moving = false);
    const TextureCache::Entry* textTexture(SDL_Renderer* r, RendererCache& c, const Command& cmd, int outline);
    static std::string textKey(const Command& cmd, int outline);
    // The text picture with the colour and alpha multiplied in, or nullptr to draw it with them as mods.
    SDL_Texture* tintedText(SDL_Renderer* r, RendererCache& c, const std::string& key, const TextureCache::Entry& e,
                            Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca);
    bool sharpReady();

    // ---- drawing (drawing.cpp) ----
    void draw(Engine& e, SDL_Renderer* r, int pw, int ph, float frameTime);
    void drawBuilt(SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage = nullptr);
    // One region of the picture, drawn (or copied from a kept one).
    void drawRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, bool keepable, int pw, int ph);
    void drawCommand(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph);
    void drawSprite(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph);
    void drawText(SDL_Renderer* r, RendererCache& cache, const Command& c);
    // A rectangle of one colour, blended by its alpha.
    static void fillRect(SDL_Renderer* r, RendererCache& cache, const SDL_FRect& rect, Uint32 rgb, Uint8 alpha, int pw, int ph);
    // Whether the picture of c lies on the region's every pixel, opaque (nothing below it shows).
    bool coversOpaque(SDL_Renderer* r, RendererCache& cache, const Command& c, const SDL_Rect& region, int pw, int ph);

    // ---- kept regions and turned pictures (kept_regions.cpp) ----
    // Draws sprite texture t turned as c says from a kept turned copy; false when there is none
    // to draw from (the caller turns it itself).
    bool drawTurned(SDL_Renderer* r, RendererCache& cache, SDL_Texture* t, const Command& c);
    // What region of a pw x ph picture shows: every command that reaches into it, as drawn.
    std::uint64_t regionKey(const SDL_Rect& region, int pw, int ph) const;
    // Region of r's picture as it was kept under key (true), or false when it is not kept.
    bool drawKeptRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key);
    // Keeps region of r's picture under key, if it was drawn under that key before.
    void keepRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key);

    // Renders the current picture offscreen with the software renderer and writes a PNG.
    bool screenshot(Engine& e, const std::string& pngPath, int pw, int ph, std::string* error);

    // ---- the first picture's sprites ahead (prerasterise.cpp) ----
    // Rasterises, on a few threads at once, the sprites of commands_ that c has no picture of (and
    // meanwhile, on this thread, makes the pictures of their texts).
    void rasteriseAhead(SDL_Renderer* renderer, RendererCache& c);
    // A scene's pictures ahead of its load, a picture a step (Renderer::makeAhead).
    void makeAhead(Engine& scene, SDL_Renderer* r, int pw, int ph);
    bool makeAheadStep();
    struct AheadJob {
        std::string str;  // the sprite's name or the text
        Command cmd;      // as the scene draws it (its str is set to the job's own for the step)
    };
    std::deque<AheadJob> aheadJobs_;
    // What was made ahead (sprite keys, and text keys after a '\x1e'), kept from draw to draw
    // as if on show until some draws after one showed any of it (the scene has come).
    std::vector<std::string> aheadMade_;
    int aheadDrawsLeft_ = -1;  // draws still kept after the scene came (-1: it has not come)
    void keepAheadMade(RendererCache& c);
    SDL_Renderer* aheadTarget_ = nullptr;
    int aheadW_ = 0, aheadH_ = 0;

    bool standIn_ = false;  // the last spriteTexture gave a stand-in
    TextureCache::Core spriteCore_;  // the opaque core of the last spriteTexture's picture
    std::map<std::string, SDL_Surface*> ahead_;  // key -> picture made ahead, for this draw
    // Large pictures of a window's first draw come as a draft at a third of the size first; the
    // sharp picture is made meanwhile on a thread of its own (key -> it, and its draft's size).
    std::map<std::string, std::future<SDL_Surface*>> sharpening_;
    std::map<std::string, std::pair<int, int>> drafts_;
    std::set<std::string> draftsDrawn_;  // the sharp pictures the current draw waited for

    std::string assetDir_;
    SvgLibrary svg_;
    std::shared_ptr<PictureCache> pictures_;
    FontLibrary fonts_;
    std::map<SDL_Renderer*, std::unique_ptr<RendererCache>> caches_;
    std::uint64_t pass_ = 0;
    std::vector<Command> commands_;
    std::vector<Drawable> list_;  // the engine's draw list, reused from frame to frame
    // While the engine's structure stays and no listed or left-out drawable is switched or
    // reordered, list_ stands as it is.
    std::vector<const Component*> listDisabled_;
    const Engine* listEngine_ = nullptr;
    unsigned long long listStructure_ = 0;
    Renderer::Stats stats_;
    std::set<std::string> missing_;
    // The names of backdrops drawn out to the window's edges (SvgLibrary::coverName), kept for
    // the commands that point at them.
    std::set<std::string> coverNames_;
    double rasterBudgetMs_ = 0;
    std::size_t pictureMemory_ = 0;  // 0: the caches' own caps
    double rasterMsThisDraw_ = 0;
    bool incomplete_ = false;  // the last draw showed a stand-in for a sprite
    std::vector<Look> looks_;  // advanceAndCheck's last look
    int lookW_ = 0, lookH_ = 0;
    const Object* lookPressed_ = nullptr;
    unsigned lookOverlay_ = 0;
    bool lookStale_ = true;  // something the look does not see changed (a colour, the notice)
    std::uint64_t incompleteSalt_ = 0;

    Color background_{0.11f, 0.16f, 0.29f, 1};
    Color letterbox_{0, 0, 0, 1};

    std::string noticeText_;
    double noticeLeft_ = 0;

    SDL_Surface* offscreen_ = nullptr;
    SDL_Renderer* offscreenRenderer_ = nullptr;
};

}  // namespace engine
