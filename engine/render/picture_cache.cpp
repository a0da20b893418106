// Rasterised pictures kept between runs in the user's cache folder, found by a hash of their SVG and size.
#include "engine/render/picture_cache.h"

#include <SDL.h>
#include "engine/base/cache_folder.h"
#include "engine/base/checksum.h"
#include "engine/base/safe_file.h"
#include "engine/render/image_library.h"
#include "engine/render/opaque_core.h"
#include "engine/render/svg_library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {
// A kept picture's file: the magic, the key's name (its length, then its bytes), the picture's
// width and height, for a picture of one opaque colour that colour, the checksum of everything
// before it and of the body, then the body (the ARGB8888 rows, no padding; none for a colour).
// 3: the files prove themselves (2 kept pictures at the size asked for, 1 SDL_image's pixel more).
constexpr char kMagic[8] = {'Q', 'V', 'P', 'I', 'C', 'T', '3', '\n'};
constexpr char kOneColourMagic[8] = {'Q', 'V', 'F', 'I', 'L', 'L', '3', '\n'};
constexpr int kOneColourSide = 3;
constexpr int kMaxSide = 16384;
// Leftovers of saves cut short are removed once they are this old (a save takes far less).
constexpr double kLeftoverSeconds = 60;

std::uintmax_t headerBytes(const PictureCache::Key& key, bool oneColour) {
    return 8 + 4 + key.name.size() + 8 + (oneColour ? 4 : 0) + 8;
}

std::uintmax_t fileBytes(const PictureCache::Key& key, bool oneColour) {
    return headerBytes(key, oneColour) + (oneColour ? 0 : std::uintmax_t(key.w) * std::uintmax_t(key.h) * 4);
}

template <class T>
void put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T take(const std::string& in, std::size_t& at) {
    T v{};
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

// The header up to the checksum.
std::string headerOf(const PictureCache::Key& key, bool oneColour, std::uint32_t colour) {
    std::string h(oneColour ? kOneColourMagic : kMagic, 8);
    put(h, std::uint32_t(key.name.size()));
    h += key.name;
    put(h, std::int32_t(key.w));
    put(h, std::int32_t(key.h));
    if (oneColour) put(h, colour);
    return h;
}

// A kept file that failed to prove itself goes: the picture is made and kept again. Whatever it
// is (a file, a link, a FIFO, an empty folder), the name alone is removed.
void discard(const std::string& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace

PictureCache::PictureCache(std::string dir, std::size_t capBytes) : dir_(std::move(dir)), cap_(capBytes) {}

std::string PictureCache::defaultDir() { return userCacheFolder("pictures"); }

PictureCache::Key PictureCache::key(std::uint64_t svgHash, int w, int h, int pictureW, int pictureH) {
    // Another SDL_image may rasterise the same file differently: its version is part of the key.
    static const int rasteriser = img::version();
    char k[80];
    std::snprintf(k, sizeof k, "%016llx-%dx%d-%d", static_cast<unsigned long long>(svgHash), w, h, rasteriser);
    return {k, pictureW, pictureH};
}

PictureCache::Key PictureCache::keyFor(SvgLibrary& svg, const std::string& sprite, int w, int h) {
    int pw = 0, ph = 0;
    if (!svg.pictureSize(sprite, w, h, &pw, &ph)) return {};
    return key(svg.contentHash(sprite), w, h, pw, ph);
}

// A picture of one colour has a file of its own kind (a build that keeps every picture whole
// sharing the folder reads only the other).
std::string PictureCache::fileOf(const std::string& name, bool oneColour) const {
    return (fs::path(dir_) / (name + (oneColour ? ".fill" : ".argb"))).string();
}

SDL_Surface* PictureCache::load(const Key& key) const {
    if (dir_.empty() || key.empty() || key.w <= 0 || key.h <= 0 || key.w > kMaxSide || key.h > kMaxSide) return nullptr;
    for (const bool oneColour : {true, false}) {
        const std::string file = fileOf(key.name, oneColour);
        const std::uintmax_t expected = fileBytes(key, oneColour);
        RegularFile in;
        std::string why;
        bool absent = false;
        if (!in.open(file, expected, &why, false, &absent)) {
            if (!absent) discard(file);  // a link, a FIFO, a folder, a file too large
            continue;
        }
        const std::size_t headerSize = std::size_t(headerBytes(key, oneColour));
        std::string header(headerSize, '\0');
        if (in.size() != expected || !in.read(header.data(), headerSize)) {
            discard(file);
            continue;
        }
        std::uint32_t colour = 0;
        if (oneColour) {
            std::size_t at = headerSize - 12;
            colour = take<std::uint32_t>(header, at);
        }
        std::size_t at = headerSize - 8;
        const std::uint64_t sum = take<std::uint64_t>(header, at);
        header.resize(headerSize - 8);
        if (header != headerOf(key, oneColour, colour) || (oneColour && (colour >> 24) != 0xFF)) {
            discard(file);
            continue;
        }
        SDL_Surface* s = oneColour ? SDL_CreateRGBSurfaceWithFormat(0, kOneColourSide, kOneColourSide, 32, SDL_PIXELFORMAT_ARGB8888)
                                   : SDL_CreateRGBSurfaceWithFormat(0, key.w, key.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        bool ok = true;
        std::uint64_t got = 0;
        if (oneColour) {
            got = checksum64({header});
            SDL_FillRect(s, nullptr, colour);
        } else {
            const std::size_t row = std::size_t(key.w) * 4, body = row * std::size_t(key.h);
            if (std::size_t(s->pitch) == row) {
                // One read for all the rows (a screenful row by row takes hundreds of reads).
                ok = in.read(s->pixels, body);
                if (ok) got = checksum64({header, std::string_view(static_cast<const char*>(s->pixels), body)});
            } else {
                std::string bytes(body, '\0');
                ok = in.read(bytes.data(), body);
                if (ok) {
                    got = checksum64({header, bytes});
                    for (int y = 0; y < key.h; ++y)
                        std::memcpy(static_cast<char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch, bytes.data() + std::size_t(y) * row, row);
                }
            }
        }
        if (!ok || got != sum) {
            SDL_FreeSurface(s);
            discard(file);
            continue;
        }
        in.touch();  // recently used: trimmed last
        return s;
    }
    return nullptr;
}

bool PictureCache::has(const Key& key) const {
    if (dir_.empty() || key.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(fileOf(key.name, true), ec)) ||
           fs::is_regular_file(fs::symlink_status(fileOf(key.name, false), ec));
}

void PictureCache::store(const Key& key, SDL_Surface* picture) {
    if (dir_.empty() || key.empty() || !picture || picture->format->BytesPerPixel != 4) return;
    // Kept only at the size its recipe gives, the one size it is ever read back at.
    if (picture->w != key.w || picture->h != key.h || key.w > kMaxSide || key.h > kMaxSide) return;
    SDL_Surface* argb = picture->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? picture
                            : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::uint32_t colour = 0;
    const bool oneColour = oneOpaqueColour(argb, &colour);
    std::string header = headerOf(key, oneColour, colour);
    std::string rows;
    std::string_view body;
    if (!oneColour) {
        const std::size_t row = std::size_t(argb->w) * 4;
        if (std::size_t(argb->pitch) == row) {
            body = std::string_view(static_cast<const char*>(argb->pixels), row * std::size_t(argb->h));
        } else {
            rows.reserve(row * std::size_t(argb->h));
            for (int y = 0; y < argb->h; ++y) rows.append(static_cast<const char*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch, row);
            body = rows;
        }
    }
    put(header, checksum64({header, body}));
    std::string error;
    // Whole or not at all; a kept picture proves itself when read, so the folder is not flushed.
    const bool ok = saveFile(fileOf(key.name, oneColour), {header, body}, &error, SaveOptions{false});
    const std::size_t bytes = std::size_t(fileBytes(key, oneColour));
    if (argb != picture) SDL_FreeSurface(argb);
    if (!ok) return;
    std::lock_guard<std::mutex> lock(m_);
    stored_ += bytes;
    if (!trimmed_ || stored_ > cap_ / 8) {
        trimmed_ = true;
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
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        // Looked at as they are: a link is never followed out of the folder.
        const fs::file_status st = e.symlink_status(ec);
        if (ec) continue;
        const std::string name = e.path().filename().string();
        if (isSaveLeftover(name)) {
            // A save cut short (a crash, a kill) leaves its temporary file; saves never make links.
            if (fs::is_symlink(st)) {
                fs::remove(e.path(), ec);
            } else if (fs::is_regular_file(st)) {
                const auto modified = e.last_write_time(ec);
                if (!ec && now - modified > std::chrono::duration<double>(kLeftoverSeconds)) fs::remove(e.path(), ec);
            }
            continue;
        }
        if (!fs::is_regular_file(st) || (e.path().extension() != ".argb" && e.path().extension() != ".fill")) continue;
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
