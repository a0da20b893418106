#pragma once
// SDL_image, which the game needs only to rasterise a picture not kept from an earlier run, to
// write a screenshot and to read its own version: on Linux desktops it is loaded by name at the
// first of those (its image-format libraries would otherwise cost every start some milliseconds
// before the first picture; a run whose pictures are all kept never maps them). Elsewhere it is
// linked as usual. engine/platform/<system>/sdl_libraries.cpp fills the table.
#include <SDL_image.h>

namespace engine::img {

struct Library {
    decltype(&IMG_Linked_Version) LinkedVersion = nullptr;
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSVG_RW = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;
};

// The library, loaded at the first call (from any thread), or nullptr when it cannot be loaded
// (SDL_GetError() said why at that call; the reason is logged once).
const Library* load();

// SDL_image's version as one number (20603 for 2.6.3), 0 when it cannot be loaded.
int version();

}  // namespace engine::img
