#pragma once
// The game's SVG pictures: read once from assets/images, rasterised at any pixel size.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct SDL_Surface;

namespace engine {

class SvgLibrary {
public:
    explicit SvgLibrary(std::string imageDir) : imageDir_(std::move(imageDir)) {}

    // Sprite names are paths under the image folder without ".svg" ("tiles/kind1"); names that
    // climb out of it ("..", absolute paths) are refused.
    static bool validName(const std::string& sprite);
    std::string pathOf(const std::string& sprite) const { return imageDir_ + "/" + sprite + ".svg"; }
    bool exists(const std::string& sprite) const;

    // A picture of the sprite covering width x height pixels (the caller frees it), or nullptr
    // when the sprite is missing or unreadable. The picture keeps the drawing's own aspect and
    // is at least as large as asked on both axes, so a stretched sprite is only ever scaled
    // down on one axis, never blown up.
    SDL_Surface* rasterise(const std::string& sprite, int width, int height);
    // The name of a sprite drawn at width x height pixels with `left`, `top`, `right` and
    // `bottom` pixels more of its drawing around it (what the SVG draws beyond its viewBox): a
    // picture of (width + left + right) x (height + top + bottom) whose part at (left, top) is
    // the sprite's own picture at width x height. Such names work wherever sprite names do.
    static std::string coverName(const std::string& sprite, int width, int height, int left, int top, int right, int bottom);
    // The same for a sprite whose file was read already (by aspect() or rasterise()); safe to
    // call from several threads at once, and nullptr for a sprite not read yet.
    SDL_Surface* rasteriseLoaded(const std::string& sprite, int width, int height) const;

    // The same as a job that needs nothing of the library once made (for a thread of its own,
    // while the library goes on reading other files); the job returns nullptr when the sprite is
    // missing or unreadable.
    std::function<SDL_Surface*()> rasteriseLater(const std::string& sprite, int width, int height);

    // A hash of the sprite's file (0 when it cannot be read): pictures made from equal files are equal.
    std::uint64_t contentHash(const std::string& sprite) { return source(sprite).hash; }

    // The drawing's width / height (from its viewBox or size), 0 when unknown.
    float aspect(const std::string& sprite);
    // The size in pixels of the picture rasterise() makes for a box of width x height, worked out
    // from the drawing's own size as the rasteriser does; false when it cannot be told (no such
    // sprite, a size in units other than pixels).
    bool pictureSize(const std::string& sprite, int width, int height, int* pw, int* ph);
    int rasterCount() const { return rasterCount_.load(); }

private:
    struct Source {
        bool ok = false;
        std::string bytes;
        float aspect = 0;
        float width = 0, height = 0;  // the drawing's own size in pixels as the rasteriser reads it (0: unknown)
        std::uint64_t hash = 0;
        // A backdrop drawn out (coverName): the box asked of the rasteriser and the picture's size.
        int coverAskW = 0, coverAskH = 0, coverW = 0, coverH = 0;
    };
    Source coverSource(const std::string& name);
    const Source& source(const std::string& sprite);
    static SDL_Surface* rasteriseSource(const Source& s, int width, int height);
    // The box asked of the rasteriser for a box of width x height (see rasterise()).
    static void rasterBox(const Source& s, int width, int height, int* rw, int* rh);

    std::string imageDir_;
    std::map<std::string, Source> sources_;
    mutable std::atomic<int> rasterCount_{0};
};

}  // namespace engine
