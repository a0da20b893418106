#pragma once
// The window's size as the player left it, kept in a small JSON file beside the save
// ({"width": w, "height": h}).
#include <string>

namespace engine {

// The smallest window the game opens or remembers.
constexpr int kMinWindowWidth = 90, kMinWindowHeight = 160;

// The remembered window size; false when there is none (no file, unreadable, out of range).
bool readWindowSize(const std::string& file, int* w, int* h);

// Remembers a window size ("" = nowhere; sizes below the smallest window are not kept).
void writeWindowSize(const std::string& file, int w, int h);

}  // namespace engine
