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
    // The picture kept under key (ARGB8888, the caller frees it), or nullptr.
    SDL_Surface* load(const std::string& key) const;
    // Keeps the picture (any 32-bit layout) under key; failures only mean it is not kept.
    void store(const std::string& key, SDL_Surface* picture);

    // The user's folder for kept pictures ("" when the platform has none).
    static std::string defaultDir();

private:
    std::string fileOf(const std::string& key) const;
    void trim();

    std::string dir_;
    std::size_t cap_;
    std::mutex m_;
    std::size_t stored_ = 0;  // bytes stored since the folder was last measured
};

}  // namespace engine
