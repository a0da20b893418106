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

class PictureCache {
public:
    explicit PictureCache(std::string dir, std::size_t capBytes = std::size_t(128) << 20);

    const std::string& dir() const { return dir_; }
    static std::string key(std::uint64_t svgHash, int w, int h);
    // The picture kept under key (ARGB8888, the caller frees it), or nullptr. A picture of one
    // opaque colour (a full-screen dim) is kept as that colour and comes back as 3 x 3 pixels
    // of it: whatever its size it is drawn as a filled rectangle, and a screenful of it would
    // only be read to be looked at.
    SDL_Surface* load(const std::string& key) const;
    // Whether a picture is kept under key (its file is there; it may still prove damaged).
    bool has(const std::string& key) const;
    // Keeps the picture (any 32-bit layout) under key; failures only mean it is not kept.
    void store(const std::string& key, SDL_Surface* picture);

    // Whether the ARGB8888 picture is of one opaque colour, and which. Its last row and column
    // do not count: nanosvg leaves them part-covered at a full-bleed drawing's edge.
    static bool oneOpaqueColour(const SDL_Surface* argb, std::uint32_t* colour);
    // Whether the picture is such a stand-in for a picture of one colour (it is the same
    // drawn at any size, so it need not be stretched to its box).
    static bool isOneColourStandIn(const SDL_Surface* picture);

    // The user's folder for kept pictures ("" when the platform has none).
    static std::string defaultDir();

private:
    std::string fileOf(const std::string& key, bool oneColour) const;
    void trim();

    std::string dir_;
    std::size_t cap_;
    std::mutex m_;
    std::size_t stored_ = 0;  // bytes stored since the folder was last measured
};

}  // namespace engine
