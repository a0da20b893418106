#pragma once
// Rasterised pictures kept between runs in the user's cache folder, so that a window opens with
// its pictures read rather than rasterised again (nanosvg takes some 70 ms for a full-screen
// background of 864 x 1536; reading it back takes about one). A picture is found by a hash of its
// SVG file's bytes, the size it was rasterised for and SDL_image's version; the folder is trimmed
// to a cap, oldest first. Safe to use from several threads at once.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

struct SDL_Surface;

namespace engine {

class SvgLibrary;

class PictureCache {
public:
    explicit PictureCache(std::string dir, std::size_t capBytes = std::size_t(128) << 20);

    // Where a picture is kept and what it must be: its file's name (a hash of the SVG file, the box
    // it was drawn for, SDL_image's version) and the size in pixels that its recipe gives.
    struct Key {
        std::string name;
        int w = 0, h = 0;  // the picture's size
        bool empty() const { return name.empty(); }
    };

    const std::string& dir() const { return dir_; }
    // The key of a picture drawn for a box of w x h pixels and made pictureW x pictureH.
    static Key key(std::uint64_t svgHash, int w, int h, int pictureW, int pictureH);
    static Key key(std::uint64_t svgHash, int w, int h) { return key(svgHash, w, h, w, h); }
    // The key of the sprite's picture for a box of w x h, its size as the rasteriser makes it;
    // an empty key (nothing is kept) when that size cannot be told beforehand.
    static Key keyFor(SvgLibrary& svg, const std::string& sprite, int w, int h);

    // The picture kept under key (ARGB8888, the caller frees it), or nullptr. A picture of one
    // opaque colour (a full-screen dim) is kept as that colour and comes back as 3 x 3 pixels
    // of it: whatever its size it is drawn as a filled rectangle, and a screenful of it would
    // only be read to be looked at. A kept file is used only when it proves itself: a regular file
    // (never through a link, never a FIFO) of exactly the size the key gives, whose header names
    // the key and the picture's size and whose checksum holds. Anything else is deleted, so that
    // the picture is made and kept again.
    SDL_Surface* load(const Key& key) const;
    // Whether a picture is kept under key (its file is there; it may still prove damaged).
    bool has(const Key& key) const;
    // Keeps the picture (any 32-bit layout) under key, when it has the key's size; failures only
    // mean it is not kept.
    void store(const Key& key, SDL_Surface* picture);

    // Whether the ARGB8888 picture is of one opaque colour, and which. Its last row and column
    // do not count: nanosvg leaves them part-covered at a full-bleed drawing's edge.
    static bool oneOpaqueColour(const SDL_Surface* argb, std::uint32_t* colour);
    // Whether the picture is such a stand-in for a picture of one colour (it is the same
    // drawn at any size, so it need not be stretched to its box).
    static bool isOneColourStandIn(const SDL_Surface* picture);

    // The user's folder for kept pictures ("" when the platform has none).
    static std::string defaultDir();

private:
    std::string fileOf(const std::string& name, bool oneColour) const;
    void trim();

    std::string dir_;
    std::size_t cap_;
    std::mutex m_;
    std::size_t stored_ = 0;  // bytes stored since the folder was last measured
    bool trimmed_ = false;    // the folder was looked over in this run
};

}  // namespace engine
