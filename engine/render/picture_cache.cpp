// Rasterised pictures kept between runs in the user's cache folder, found by a hash of their SVG and size.
#include "engine/render/picture_cache.h"

#include <SDL.h>
#include "engine/platform/cache_folder.h"
#include "engine/render/image_library.h"
#include "engine/render/opaque_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {
// 2: pictures are kept at the size asked for (a first version kept SDL_image's pixel more).
constexpr char kMagic[8] = {'Q', 'V', 'P', 'I', 'C', 'T', '2', '\n'};
// A picture of one opaque colour: the size, then the colour alone.
constexpr char kOneColourMagic[8] = {'Q', 'V', 'F', 'I', 'L', 'L', '1', '\n'};
constexpr int kOneColourSide = 3;
constexpr int kMaxSide = 16384;
}  // namespace

PictureCache::PictureCache(std::string dir, std::size_t capBytes) : dir_(std::move(dir)), cap_(capBytes) {}

std::string PictureCache::defaultDir() { return userCacheFolder("pictures"); }

std::string PictureCache::key(std::uint64_t svgHash, int w, int h) {
    // Another SDL_image may rasterise the same file differently: its version is part of the key.
    static const int rasteriser = img::version();
    char k[80];
    std::snprintf(k, sizeof k, "%016llx-%dx%d-%d", static_cast<unsigned long long>(svgHash), w, h, rasteriser);
    return k;
}

// A picture of one colour has a file of its own kind (a build that keeps every picture whole
// sharing the folder reads only the other).
std::string PictureCache::fileOf(const std::string& key, bool oneColour) const {
    return (fs::path(dir_) / (key + (oneColour ? ".fill" : ".argb"))).string();
}

SDL_Surface* PictureCache::load(const std::string& key) const {
    if (dir_.empty()) return nullptr;
    bool oneColour = true;
    std::string file = fileOf(key, true);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        oneColour = false;
        file = fileOf(key, false);
        in.open(file, std::ios::binary);
        if (!in) return nullptr;
    }
    char magic[8];
    std::int32_t wh[2] = {0, 0};
    if (!in.read(magic, 8) || std::memcmp(magic, oneColour ? kOneColourMagic : kMagic, 8) != 0 ||
        !in.read(reinterpret_cast<char*>(wh), 8))
        return nullptr;
    if (wh[0] <= 0 || wh[1] <= 0 || wh[0] > kMaxSide || wh[1] > kMaxSide) return nullptr;
    SDL_Surface* s = oneColour ? SDL_CreateRGBSurfaceWithFormat(0, kOneColourSide, kOneColourSide, 32, SDL_PIXELFORMAT_ARGB8888)
                               : SDL_CreateRGBSurfaceWithFormat(0, wh[0], wh[1], 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    bool ok = true;
    if (oneColour) {
        std::uint32_t colour = 0;
        ok = bool(in.read(reinterpret_cast<char*>(&colour), 4)) && (colour >> 24) == 0xFF;
        if (ok) SDL_FillRect(s, nullptr, colour);
    } else if (s->pitch == s->w * 4) {
        // One read for all the rows (a screenful row by row takes hundreds of reads).
        ok = bool(in.read(static_cast<char*>(s->pixels), std::streamsize(s->pitch) * s->h));
    } else {
        for (int y = 0; y < s->h && ok; ++y)
            ok = bool(in.read(static_cast<char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch, std::streamsize(s->w) * 4));
    }
    if (!ok || in.peek() != std::char_traits<char>::eof()) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    std::error_code ec;
    fs::last_write_time(file, fs::file_time_type::clock::now(), ec);  // recently used: trimmed last
    return s;
}

bool PictureCache::has(const std::string& key) const {
    if (dir_.empty()) return false;
    std::error_code ec;
    return fs::exists(fileOf(key, true), ec) || fs::exists(fileOf(key, false), ec);
}

void PictureCache::store(const std::string& key, SDL_Surface* picture) {
    if (dir_.empty() || !picture || picture->format->BytesPerPixel != 4) return;
    SDL_Surface* argb = picture->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? picture
                            : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::uint32_t colour = 0;
    const bool oneColour = oneOpaqueColour(argb, &colour);
    const std::string file = fileOf(key, oneColour);
    const std::string tmp = file + ".tmp" + std::to_string(reinterpret_cast<std::uintptr_t>(argb));
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        const std::int32_t wh[2] = {argb->w, argb->h};
        out.write(oneColour ? kOneColourMagic : kMagic, 8);
        out.write(reinterpret_cast<const char*>(wh), 8);
        if (oneColour)
            out.write(reinterpret_cast<const char*>(&colour), 4);
        else
            for (int y = 0; y < argb->h; ++y)
                out.write(static_cast<const char*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch, std::streamsize(argb->w) * 4);
        ok = bool(out);
    }
    const std::size_t bytes = oneColour ? 20 : std::size_t(argb->w) * std::size_t(argb->h) * 4 + 16;
    if (argb != picture) SDL_FreeSurface(argb);
    if (ok) fs::rename(tmp, file, ec);  // whole or not at all
    if (!ok || ec) {
        fs::remove(tmp, ec);
        return;
    }
    std::lock_guard<std::mutex> lock(m_);
    stored_ += bytes;
    if (stored_ > cap_ / 8) {
        stored_ = 0;
        trim();
    }
}

bool PictureCache::oneOpaqueColour(const SDL_Surface* argb, std::uint32_t* colour) {
    if (!argb || argb->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const PictureLook look = lookAtPicture(argb);
    if (look.oneColour) *colour = look.colour;
    return look.oneColour;
}

bool PictureCache::isOneColourStandIn(const SDL_Surface* picture) {
    if (!picture || picture->w != kOneColourSide || picture->h != kOneColourSide ||
        picture->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(picture))
        return false;
    const std::uint32_t first = *static_cast<const std::uint32_t*>(picture->pixels);
    for (int y = 0; y < kOneColourSide; ++y)
        for (int x = 0; x < kOneColourSide; ++x)
            if (reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(picture->pixels) + std::ptrdiff_t(y) * picture->pitch)[x] != first)
                return false;
    return (first >> 24) == 0xFF;
}

void PictureCache::trim() {
    struct File {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t size;
    };
    std::vector<File> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        if (!e.is_regular_file(ec) || (e.path().extension() != ".argb" && e.path().extension() != ".fill")) continue;
        File f{e.path(), e.last_write_time(ec), e.file_size(ec)};
        total += f.size;
        files.push_back(std::move(f));
    }
    if (total <= cap_) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& f : files) {
        if (total <= cap_ * 3 / 4) break;
        if (fs::remove(f.path, ec)) total -= f.size;
    }
}

}  // namespace engine
