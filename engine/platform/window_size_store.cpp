// The window's size as the player left it, in window.json beside the save.
#include "engine/platform/window_size_store.h"

#include <cstdint>

#include <SDL_log.h>
#include <nlohmann/json.hpp>

#include "engine/base/safe_file.h"

namespace engine {

namespace {

// A window size file is a line of JSON; anything much larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 4096;
constexpr int kMaxSide = 16384;

// A side as stored: a whole number within the sides a window may have, else false (a number
// such as 1e10 or 2^40 is never narrowed into an int).
bool side(const nlohmann::json& v, int lo, int* out) {
    std::int64_t n = 0;
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u > std::uint64_t(kMaxSide)) return false;
        n = std::int64_t(u);
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
    } else {
        return false;
    }
    if (n < lo || n > kMaxSide) return false;
    *out = int(n);
    return true;
}

}  // namespace

bool readWindowSize(const std::string& file, int* w, int* h) {
    if (file.empty()) return false;
    std::string text, why;
    // Never a FIFO or a device that blocks or streams, never through a link.
    RegularFile in;
    bool absent = false;
    if (!in.open(file, kMaxFileBytes, &why, false, &absent)) {
        if (!absent) SDL_Log("window: the remembered size is not used: %s", why.c_str());
        return false;
    }
    if (!in.readAll(&text)) return false;
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object() || !j.contains("width") || !j.contains("height")) return false;
        int jw = 0, jh = 0;
        if (!side(j["width"], kMinWindowWidth, &jw) || !side(j["height"], kMinWindowHeight, &jh)) return false;
        *w = jw;
        *h = jh;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void writeWindowSize(const std::string& file, int w, int h) {
    if (file.empty() || w < kMinWindowWidth || h < kMinWindowHeight) return;
    // Saved whole or not at all: a full disk keeps the old size, and nothing at the file's
    // place but a file of ours is ever replaced.
    removeLeftoverSaves(file, 60);
    std::string error;
    if (!saveFile(file, nlohmann::json{{"width", w}, {"height", h}}.dump() + "\n", &error))
        SDL_Log("window: the size is not kept: %s", error.c_str());
}

}  // namespace engine
