#pragma once
// A picture written as a PNG file through the one save path of the game's files
// (engine/base/safe_file.h): encoded in memory, then saved whole or not at all.
#include <string>

struct SDL_Surface;

namespace engine {

// False with *error set (one line naming the file) when the picture cannot be encoded or saved.
bool savePng(SDL_Surface* picture, const std::string& path, std::string* error);

}  // namespace engine
