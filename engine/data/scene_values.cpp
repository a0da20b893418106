// The plain values of a scene file read and checked (bools, numbers, vectors, colours, names), and the assets it may name.
#include "engine/data/scene_loader_local.h"
#include "engine/base/safe_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace engine::scene_file {

namespace fs = std::filesystem;

// Names that could reach outside the image folder are refused as well as missing ones.
bool plainAssetName(const std::string& s) {
    // The NUL test counts because a std::string can carry one inside, while a file call that takes
    // a C string would stop there and open a different name than the one checked.
    if (s.empty() || s.front() == '/' || s.find('\\') != std::string::npos || s.find('\0') != std::string::npos)
        return false;
    std::stringstream ss(s);
    std::string part;
    // Splitting at each slash catches the steps a plain search would confuse with dots in a name:
    // "a/../b" and "a//b" are refused, "tiles/red..2" passes.
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Builds messages such as: x.json: object "fon/tile", component Image, field "size": expected a
// number, got null. The readers rely on it never returning, since they go on to convert the value
// with no else branch.
[[noreturn]] void fail(const Where& w, const std::string& what) {
    std::string msg = w.file + ": object \"" + w.path + "\"";
    if (!w.component.empty()) msg += ", component " + w.component;
    if (!w.field.empty()) msg += ", field \"" + w.field + "\"";
    msg += ": " + what;
    throw std::runtime_error(msg);
}

std::string kindOf(const json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a bool";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

// Strict about the JSON type: 0, 1 and "true" are refused, not converted.
bool readBool(const json& v, const Where& w) {
    if (!v.is_boolean()) fail(w, "expected a bool, got " + kindOf(v));
    return v.get<bool>();
}

float readFloat(const json& v, const Where& w) {
    if (!v.is_number()) fail(w, "expected a number, got " + kindOf(v));
    double d = v.get<double>();
    // The range is tested while the value is still a double, because narrowing one beyond the
    // float range is undefined; 1e39 stops here.
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) fail(w, "number out of range");
    return float(d);
}

int readInt(const json& v, const Where& w) {
    if (!v.is_number()) fail(w, "expected an integral number, got " + kindOf(v));
    if (v.is_number_integer()) {
        // The library counts unsigned values as integers too, so they are split off first: read as
        // a signed long long, a huge one could turn negative and slip past the upper limit.
        if (v.is_number_unsigned()) {
            auto u = v.get<unsigned long long>();
            if (u > unsigned(std::numeric_limits<int>::max())) fail(w, "integer out of range");
            return int(u);
        }
        auto i = v.get<long long>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) fail(w, "integer out of range");
        return int(i);
    }
    // Whole numbers written as decimals are accepted: 3.0 gives 3, 2.5 is refused. Both int limits
    // are exact as doubles, so the cast below stays defined.
    double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) fail(w, "expected an integral number, got " + v.dump());
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        fail(w, "integer out of range");
    return int(d);
}

std::string readString(const json& v, const Where& w) {
    if (!v.is_string()) fail(w, "expected a string, got " + kindOf(v));
    return v.get<std::string>();
}

std::vector<float> readFloats(const json& v, const Where& w, size_t minN, size_t maxN) {
    // A bare number stands for a list of one, but only where one element is enough; a vector still
    // needs its array.
    if (v.is_number() && minN == 1) return {readFloat(v, w)};
    if (!v.is_array()) fail(w, "expected an array of numbers, got " + kindOf(v));
    if (v.size() < minN || v.size() > maxN) {
        std::string n = minN == maxN ? std::to_string(minN) : std::to_string(minN) + " to " + std::to_string(maxN);
        fail(w, "expected " + n + " numbers, got " + std::to_string(v.size()));
    }
    std::vector<float> out;
    for (const json& e : v) out.push_back(readFloat(e, w));
    return out;
}

Vec2 readVec2(const json& v, const Where& w) {
    auto f = readFloats(v, w, 2, 2);
    return {f[0], f[1]};
}

Vec3 readVec3(const json& v, const Where& w) {
    // Z may be left out: [1, 2] becomes (1, 2, 0).
    auto f = readFloats(v, w, 2, 3);
    return {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
}

Color readColor(const json& v, const Where& w) {
    // Alpha defaults to 1 when only three numbers are given. Components are not clamped.
    auto f = readFloats(v, w, 3, 4);
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

// Hands back v itself, not a copy, so callers can loop over the result directly as long as v
// lives.
const json& arrayOf(const json& v, const Where& w) {
    if (!v.is_array()) fail(w, "expected an array, got " + kindOf(v));
    return v;
}

bool Assets::spriteExists(const std::string& sprite) {
    if (!plainAssetName(sprite)) return false;
    // Misses are remembered as well as hits, so a picture added later is not noticed by this
    // object.
    auto it = sprites_.find(sprite);
    if (it != sprites_.end()) return it->second;
    fs::path base = fs::path(dir_) / "images" / sprite;
    std::error_code ec;
    // Names come without an extension. With the error code passed in, a failed lookup counts as
    // missing and does not throw.
    bool ok = fs::is_regular_file(base.string() + ".svg", ec) || fs::is_regular_file(base.string() + ".png", ec);
    sprites_[sprite] = ok;
    return ok;
}

bool Assets::clipExists(const std::string& clip) {
    if (!clipsRead_) {
        // Set before reading, so a missing or broken recipe file is tried once and then leaves
        // every clip unknown.
        clipsRead_ = true;
        std::string text, why;
        if (readRegularFile((fs::path(dir_) / "sounds" / "recipes.json").string(), kMaxAssetBytes, &text, &why, true)) {
            // With exceptions off, malformed text yields a discarded value, which fails the object
            // test below.
            json book = json::parse(text, nullptr, false);
            if (book.is_object())
                for (auto& [k, v] : book.items()) clips_.insert(k);
        }
    }
    return clips_.count(clip) != 0;
}

std::string Assets::checkedSprite(const std::string& s, const Where& w) {
    if (!s.empty() && !spriteExists(s)) fail(w, "unknown sprite \"" + s + "\"");
    return s;
}

void checkKeys(const json& obj, const Where& where, std::initializer_list<const char*> allowed) {
    for (auto& [k, v] : obj.items()) {
        bool ok = false;
        for (const char* a : allowed)
            if (k == a) ok = true;
        if (!ok) {
            // The offending key is reported as the field, on a copy, so the caller's place stays
            // unchanged.
            Where w = where;
            w.field = k;
            fail(w, "unknown property");
        }
    }
}

}  // namespace engine::scene_file
