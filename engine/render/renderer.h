#pragma once
// Draws the engine's picture: sprites, labels and particle bursts in draw order through the
// camera, plus the platform's short notice over everything. Also renders screenshots offscreen
// with SDL's software renderer. What it keeps between calls is in
// renderer_local.h, beside its files.
//
// Camera: the world shows x in [-3.6, 3.6] and y in [-6.4, 6.4] (720 x 1280 canvas units at
// 100 units a world unit), centred on the origin, scaled to fit the window (see SafeInsets);
// backdrops with Image::cover reach the window's edges around it.
// Pixels have their origin at the window's top-left corner, y down.
//
// Sprites are rasterised at the pixel size they are drawn at (cached by sprite and size), so
// they stay sharp at every window size. The window loop asks advanceAndCheck() each frame whether
// anything on screen may have changed, and only then draws with drawFrame(), in software only the
// regions that changed.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Engine;
class RendererState;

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

    // Camera. The 9:16 area is the largest such box centred in the window, within the window's
    // safe area when one is set for that window size (a phone's notch and rounded corners, given
    // by the page): then it is the largest box inside the safe area, as near the centre as that
    // allows. Around the area only backdrops are drawn.
    struct SafeInsets {
        int windowW = 0, windowH = 0;             // the window size they belong to (pixels)
        int left = 0, top = 0, right = 0, bottom = 0;  // pixels kept clear at each edge
    };
    // For the main thread's windows; other sizes (screenshots) have none.
    static void setSafeInsets(const SafeInsets& insets);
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
    // Pictures made ahead of a scene about to show, for a loop that draws on the game's only
    // thread (a browser's page), in the time between its frames: makeAhead() lists what `scene`
    // (a scratch engine with the scene built, not woken) draws at pw x ph into r and r has no
    // picture of yet (its sprites at their sizes, its texts); makeAheadStep() makes the next of
    // them, false when none is left (also once r is released or drawn at another size).
    void makeAhead(Engine& scene, SDL_Renderer* r, int pw, int ph);
    bool makeAheadStep();
    // Forgets what was last drawn into r (its pixels are gone): the next drawFrame draws it all.
    void forgetPicture(SDL_Renderer* r);
    // Destroys the textures made for r; call before destroying r.
    void releaseTextures(SDL_Renderer* r);
    // The pixel layout of what a software renderer r draws into (a window's surface: RGB888 on
    // most desktops). Opaque pictures and kept regions are made in it, so that drawing them is a
    // plain copy of rows rather than a conversion pixel by pixel. ARGB8888 until told.
    void setTargetFormat(SDL_Renderer* r, Uint32 format);

    bool spriteExists(const std::string& sprite) const;

    // A short notice of the platform (a shared text copied to the clipboard), drawn above
    // everything for `seconds`.
    void setNotice(const std::string& text, double seconds);
    const std::string& notice() const;
    bool noticeShowing() const;

    // Window draws may spend at most this many milliseconds a draw rasterising sprites (0: no
    // limit, the default). Past it, a sprite already cached at another size is drawn scaled
    // and the picture counts as changed until every sprite is sharp again, so resizing a
    // window with large pictures stays smooth. Screenshots are always exact.
    void setRasterBudget(double ms);
    // Window draws keep the pictures they rasterise in `dir` between runs and read them from
    // there ("" = none, the default).
    void setPictureCache(const std::string& dir);
    // The pictures kept for drawing (sprites at the sizes drawn, texts, turned pictures) stay
    // within about `bytes` between draws, the least recently drawn going first; a draw may hold
    // what it shows besides. 0: the default, some 52 MB.
    void setPictureMemory(std::size_t bytes);

    void setBackgroundColor(Color c);
    void setLetterboxColor(Color c);

    struct Stats {
        int commands = 0;            // things drawn by the last draw
        int rasterised = 0;          // sprite pictures made by the last draw
        int textsRendered = 0;       // label pictures made by the last draw
        std::size_t textures = 0;    // textures cached for the last renderer drawn to
        std::size_t textureBytes = 0;
        std::size_t turned = 0;      // turned pictures kept for it
        int regionsCopied = 0;       // regions of the last draw copied from a kept one
    };
    const Stats& stats() const;
    // Sprites that were asked for but have no readable picture.
    const std::set<std::string>& missingSprites() const;

private:
    std::unique_ptr<RendererState> s_;
};

}  // namespace engine
