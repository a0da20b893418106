#pragma once
// Draws the engine's picture: sprites, labels and particle bursts in draw order through the
// camera, plus the platform's overlays (a short notice, the rewarded-video card). Also
// renders screenshots offscreen with SDL's software renderer.
//
// Camera: the world shows x in [-3.6, 3.6] and y in [-6.4, 6.4] (720 x 1280 canvas units at
// 100 units a world unit), centred on the origin, scaled to fit the window and letterboxed.
// Pixels have their origin at the window's top-left corner, y down.
//
// Sprites are rasterised at the pixel size they are drawn at (cached by sprite and size), so
// they stay sharp at every window size. A frame is worth presenting only when pictureHash()
// changed: the hash covers everything draw() would show.
#include <SDL.h>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/font_library.h"
#include "engine/render/picture_cache.h"
#include "engine/render/svg_library.h"
#include "engine/render/texture_cache.h"

namespace engine {

class RewardedVideoService;

class Renderer {
public:
    static constexpr float kHalfWidth = 3.6f;   // world units
    static constexpr float kHalfHeight = 6.4f;

    // Pictures are read from assetDir + "/images/<sprite>.svg"; fonts from assetDir + "/fonts"
    // when present there, else from the system's DejaVu folder.
    explicit Renderer(std::string assetDir);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Camera.
    static float pixelsPerWorldUnit(int pw, int ph);
    static SDL_FRect viewport(int pw, int ph);  // the 9:16 area in pixels
    static Vec2 worldToScreen(Vec2 w, int pw, int ph);
    static Vec2 screenToWorld(Vec2 px, int pw, int ph);

    // Moves the renderer's own clock on: particle bursts (emitted when first shown) and the
    // notice. Call once a frame, whether or not the frame is drawn.
    void advance(Engine& e, float frameTime);
    // Draws the picture into r's current target of pw x ph pixels (does not present). A
    // frameTime > 0 advances the clock first (see advance()).
    void draw(Engine& e, SDL_Renderer* r, int pw, int ph, float frameTime = 0);
    // A hash of everything draw() would show at that size now.
    std::uint64_t pictureHash(Engine& e, int pw, int ph);
    // The window loop's frame: advance(e, frameTime) and pictureHash(e, pw, ph) from one walk
    // of the scene. drawHashed() then draws that picture without working it out again; nothing
    // may change in between.
    std::uint64_t advanceAndHash(Engine& e, float frameTime, int pw, int ph);
    void drawHashed(Engine& e, SDL_Renderer* r, int pw, int ph);
    // The window loop's frame, drawing only what changed:
    // advanceAndCheck() moves the clock on (advance()) and says whether the picture at pw x ph may
    // differ from the one drawFrame() drew last: it compares what each drawable shows (its fields
    // and its object's world stamp) with the last look, without working the picture out. False
    // means nothing on screen changed.
    bool advanceAndCheck(Engine& e, float frameTime, int pw, int ph);
    // Draws the current picture into r. With `damage` (for a target that keeps its pixels between
    // draws, such as a window's surface) only the regions where the picture differs from the one
    // last drawn into r are drawn again, and `damage` receives them (empty: nothing differed);
    // without it the whole picture is drawn.
    void drawFrame(Engine& e, SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage);
    // Renders the current picture offscreen with the software renderer and writes a PNG.
    bool screenshot(Engine& e, const std::string& pngPath, int pw, int ph, std::string* error = nullptr);
    // Forgets what was last drawn into r (its pixels are gone): the next drawFrame draws it all.
    void forgetPicture(SDL_Renderer* r);
    // Destroys the textures made for r; call before destroying r.
    void releaseTextures(SDL_Renderer* r);
    // The pixel layout of what a software renderer r draws into (a window's surface: RGB888 on
    // most desktops). Opaque pictures and kept regions are made in it, so that drawing them is a
    // plain copy of rows rather than a conversion pixel by pixel. ARGB8888 until told.
    void setTargetFormat(SDL_Renderer* r, Uint32 format);

    bool spriteExists(const std::string& sprite) const { return svg_.exists(sprite); }

    // Overlays, drawn above everything.
    void setNotice(const std::string& text, double seconds);
    const std::string& notice() const { return noticeText_; }
    bool noticeShowing() const { return noticeLeft_ > 0; }
    void setVideoService(RewardedVideoService* video) { video_ = video; }
    // True when the pixel lies on the video card's close button (and the card is up).
    bool videoCloseHit(Vec2 px, int pw, int ph) const;

    // Window draws may spend at most this many milliseconds a draw rasterising sprites (0: no
    // limit, the default). Past it, a sprite already cached at another size is drawn scaled
    // and the picture counts as changed until every sprite is sharp again, so resizing a
    // window with large pictures stays smooth. Screenshots are always exact.
    void setRasterBudget(double ms) { rasterBudgetMs_ = ms; }
    // Window draws keep the pictures they rasterise in `dir` between runs and read them from
    // there ("" = none, the default).
    void setPictureCache(const std::string& dir);

    void setBackgroundColor(Color c) {
        background_ = c;
        lookStale_ = true;
    }
    void setLetterboxColor(Color c) {
        letterbox_ = c;
        lookStale_ = true;
    }

    struct Stats {
        int commands = 0;            // things drawn by the last draw
        int rasterised = 0;          // sprite pictures made by the last draw
        int textsRendered = 0;       // label pictures made by the last draw
        std::size_t textures = 0;    // textures cached for the last renderer drawn to
        std::size_t textureBytes = 0;
        std::size_t turned = 0;      // turned pictures kept for it
        int regionsCopied = 0;       // regions of the last draw copied from a kept one
    };
    const Stats& stats() const { return stats_; }
    // Sprites that were asked for but have no readable picture.
    const std::set<std::string>& missingSprites() const { return missing_; }

private:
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
    };

    void build(Engine& e, int pw, int ph, std::vector<Command>& out);
    void buildFromList(Engine& e, int pw, int ph, std::vector<Command>& out);
    void stepParticles(float frameTime);
    std::uint64_t hashBuilt(int pw, int ph);
    void drawBuilt(SDL_Renderer* r, int pw, int ph, std::vector<SDL_Rect>* damage = nullptr);
    void drawCommand(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph);
    // A rectangle of one colour, blended by its alpha (see renderer.cpp).
    static void fillRect(SDL_Renderer* r, RendererCache& cache, const SDL_FRect& rect, Uint32 rgb, Uint8 alpha, int pw, int ph);
    // Whether the picture of c lies on the region's every pixel, opaque (nothing below it shows).
    bool coversOpaque(SDL_Renderer* r, RendererCache& cache, const Command& c, const SDL_Rect& region, int pw, int ph);
    // Draws sprite texture t turned as c says from a kept turned copy; false when there is none
    // to draw from (the caller turns it itself).
    bool drawTurned(SDL_Renderer* r, RendererCache& cache, SDL_Texture* t, const Command& c);
    // What region of a pw x ph picture shows: every command that reaches into it, as drawn.
    std::uint64_t regionKey(const SDL_Rect& region, int pw, int ph) const;
    // Region of r's picture as it was kept under key (true), or false when it is not kept.
    bool drawKeptRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key);
    // Keeps region of r's picture under key, if it was drawn under that key before.
    void keepRegion(SDL_Renderer* r, RendererCache& cache, const SDL_Rect& region, std::uint64_t key);
    SDL_Rect extentOf(SDL_Renderer* r, RendererCache& cache, const Command& c, int pw, int ph);
    // The pixels a command may be drawn into: its mask, the 9:16 area or the screen, on the screen.
    static SDL_Rect viewportPixels(int pw, int ph);  // the 9:16 area on whole pixels
    static SDL_Rect clipOf(const Command& c, int pw, int ph);
    // Whether a text lies so far outside those that no picture of it can reach in (told without
    // making the picture).
    bool textSurelyOutside(const Command& c, int pw, int ph);
    void findDamage(const std::vector<Command>& before, int pw, int ph, std::vector<SDL_Rect>& out) const;
    bool looksChanged(Engine& e, int pw, int ph);
    void buildOverlays(int pw, int ph, std::vector<Command>& out);
    void addText(std::vector<Command>& out, const std::string* text, Vec2 world, Vec2 boxWorld, float fontWorld, bool fit,
                 Color color, int align, bool bold, bool outline, float angle, int pw, int ph, bool clipped);
    RendererCache& cacheFor(SDL_Renderer* r);
    // The texture of picture s; where s is see-through only at its edges (a button, a panel) its
    // opaque core, if asked for (software renderers: copied there rather than blended).
    static SDL_Texture* textureOf(SDL_Renderer* r, const RendererCache& c, SDL_Surface* s,
                                  TextureCache::Core* core = nullptr);
    // With `moving`, a picture of the sprite at a size near w x h stands in for one not made yet.
    SDL_Texture* spriteTexture(SDL_Renderer* r, RendererCache& c, const std::string& sprite, int w, int h,
                               bool moving = false);
    bool standIn_ = false;  // the last spriteTexture gave a stand-in
    TextureCache::Core spriteCore_;  // the opaque core of the last spriteTexture's picture
    const TextureCache::Entry* textTexture(SDL_Renderer* r, RendererCache& c, const Command& cmd, int outline);
    static std::string textKey(const Command& cmd, int outline);
    // The text picture with the colour and alpha multiplied in, or nullptr to draw it with them as mods.
    SDL_Texture* tintedText(SDL_Renderer* r, RendererCache& c, const std::string& key, const TextureCache::Entry& e,
                            Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca);
    static std::uint64_t hashCommands(const std::vector<Command>& cmds, int pw, int ph);
    // Rasterises, on a few threads at once, the sprites of commands_ that c has no picture of (and
    // meanwhile, on this thread, makes the pictures of their texts).
    void rasteriseAhead(SDL_Renderer* renderer, RendererCache& c);
    std::map<std::string, SDL_Surface*> ahead_;  // key -> picture made ahead, for this draw
    // Large pictures of a window's first draw come as a draft at a third of the size first; the
    // sharp picture is made meanwhile on a thread of its own (key -> it, and its draft's size).
    std::map<std::string, std::future<SDL_Surface*>> sharpening_;
    std::map<std::string, std::pair<int, int>> drafts_;
    bool sharpReady();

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
    bool listStillValid(const Engine& e) const;
    // commands_ hold the picture last hashed by advanceAndHash (at that size), until a draw.
    bool hashed_ = false;
    int hashedW_ = 0, hashedH_ = 0;
    Stats stats_;
    std::set<std::string> missing_;
    double rasterBudgetMs_ = 0;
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
    RewardedVideoService* video_ = nullptr;
    std::string videoNumber_;
    const std::string videoTitle_ = "Video";
    const std::string videoSprite_ = "fx/video_card";
    const std::string closeSprite_ = "ui/icon_close";
    const std::string closeGlyph_ = "\xE2\x9C\x95";  // U+2715 multiplication x

    SDL_Surface* offscreen_ = nullptr;
    SDL_Renderer* offscreenRenderer_ = nullptr;
};

}  // namespace engine
