// SDL_image's version as one number (the table is filled by engine/platform/<system>/sdl_libraries.cpp).
#include "engine/render/image_library.h"

#include <SDL.h>


namespace engine::img {

int version() {
    const Library* l = load();
    const SDL_version* v = l ? l->LinkedVersion() : nullptr;
    return v ? v->major * 10000 + v->minor * 100 + v->patch : 0;
}

}  // namespace engine::img
