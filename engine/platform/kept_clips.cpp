// Synthesised sounds kept between runs in the user's cache folder, each proving itself before use.
#include "engine/platform/kept_clips.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/base/checksum.h"
#include "engine/base/safe_file.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Bumped whenever the synthesis makes different samples from the same recipe: kept clips of an
// older synthesis are then not used.
constexpr int kSynthesisVersion = 1;
// The file: the magic, the key (the file's name without ".clip": its length, then its bytes), the
// sample rate, the sample count, the checksum of all that and of the samples, then the samples
// (16-bit, mono).
constexpr char kMagic[8] = {'Q', 'V', 'C', 'L', 'I', 'P', '2', '\n'};
constexpr std::size_t kMaxSamples = 192000u * 60;

template <class T>
void put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string keyOf(const std::string& file) { return fs::path(file).stem().string(); }

std::string headerOf(const std::string& key, std::uint32_t rate, std::uint32_t count) {
    std::string h(kMagic, 8);
    put(h, std::uint32_t(key.size()));
    h += key;
    put(h, rate);
    put(h, count);
    return h;
}

void discard(const std::string& file) {
    std::error_code ec;
    fs::remove(file, ec);  // the name alone, whatever stands there
}

}  // namespace

std::string keptClipFile(const std::string& dir, const std::string& name, const nlohmann::json& recipe) {
    const std::string key = std::to_string(kSynthesisVersion) + '\n' + name + '\n' + recipe.dump();
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    std::string safe;
    for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return (fs::path(dir) / (safe + "-" + hex + ".clip")).string();
}

bool readKeptClip(const std::string& file, const nlohmann::json& recipe, Clip& clip) {
    ClipLayout layout;
    try {
        layout = recipeLayout(recipe, clip.name);
    } catch (const std::exception&) {
        return false;  // a recipe that cannot be made has no clip to keep
    }
    if (layout.sampleRate <= 0 || layout.samples == 0 || layout.samples > kMaxSamples) return false;
    const std::string header = headerOf(keyOf(file), std::uint32_t(layout.sampleRate), std::uint32_t(layout.samples));
    const std::uintmax_t expected = header.size() + 8 + layout.samples * 2;
    RegularFile in;
    std::string why;
    bool absent = false;
    if (!in.open(file, expected, &why, false, &absent)) {
        if (!absent) discard(file);  // a link, a FIFO, a folder, a file too large
        return false;
    }
    std::string got(header.size(), '\0');
    std::uint64_t sum = 0;
    std::vector<int16_t> samples(layout.samples);
    if (in.size() != expected || !in.read(got.data(), got.size()) || got != header || !in.read(&sum, sizeof sum) ||
        !in.read(samples.data(), samples.size() * 2) ||
        checksum64({header, std::string_view(reinterpret_cast<const char*>(samples.data()), samples.size() * 2)}) != sum) {
        discard(file);
        return false;
    }
    clip.sampleRate = layout.sampleRate;
    clip.samples = std::move(samples);
    return true;
}

void keepClip(const std::string& file, const Clip& clip) {
    if (clip.samples.empty() || clip.samples.size() > kMaxSamples || clip.sampleRate <= 0) return;
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::string header = headerOf(keyOf(file), std::uint32_t(clip.sampleRate), std::uint32_t(clip.samples.size()));
    const std::string_view body(reinterpret_cast<const char*>(clip.samples.data()), clip.samples.size() * 2);
    put(header, checksum64({header, body}));
    std::string error;
    // Whole or not at all; a kept clip proves itself when read, so the folder is not flushed.
    saveFile(file, {header, body}, &error, SaveOptions{false});
}

void removeKeptClipLeftovers(const std::string& dir) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const fs::file_status st = e.symlink_status(ec);
        if (ec || !isSaveLeftover(e.path().filename().string())) continue;
        if (fs::is_symlink(st)) {
            fs::remove(e.path(), ec);  // saves never make links
        } else if (fs::is_regular_file(st)) {
            const auto modified = e.last_write_time(ec);
            if (!ec && now - modified > std::chrono::minutes(1)) fs::remove(e.path(), ec);
        }
    }
}

}  // namespace engine
