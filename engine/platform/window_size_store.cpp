#include "engine/platform/window_size_store.h"

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

namespace engine {

bool readWindowSize(const std::string& file, int* w, int* h) {
    if (file.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        int jw = j.at("width").get<int>(), jh = j.at("height").get<int>();
        if (jw < kMinWindowWidth || jh < kMinWindowHeight || jw > 16384 || jh > 16384) return false;
        *w = jw;
        *h = jh;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void writeWindowSize(const std::string& file, int w, int h) {
    if (file.empty() || w < kMinWindowWidth || h < kMinWindowHeight) return;
    // A new file renamed over the old one: a size is never half written.
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << nlohmann::json{{"width", w}, {"height", h}}.dump() << "\n";
        if (!out) return;
    }
    std::rename(tmp.c_str(), file.c_str());
}

}  // namespace engine
