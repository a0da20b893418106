#pragma once
// How a picture's pixels look, for drawing it the quickest way SDL's software renderer allows: a
// picture opaque all over is copied, one of a single colour filled, and where a picture is
// see-through only at its edges (a button with rounded corners, a panel, the board) its opaque core
// is copied and only the rim blended; the result is the same.
#include <cstdint>

#include "engine/render/texture_cache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

// An ARGB8888 picture looked at but for its last row and column (nanosvg leaves those
// part-covered along the edges of a drawing that fills its box): opaque there, and all of one
// colour (`colour`, its first pixel).
struct PictureLook {
    bool opaque = false;
    bool oneColour = false;
    std::uint32_t colour = 0;
};
PictureLook lookAtPicture(const SDL_Surface* argb);

// The opaque rectangle about the centre of an ARGB8888 picture, or none (w = 0) when it would be
// less than half the picture or the picture is small.
TextureCore findOpaqueCore(const SDL_Surface* argb);

// Copies texture t (w x h, blended) unscaled to dst: its see-through rim blended, its core copied.
void copyWithOpaqueCore(SDL_Renderer* r, SDL_Texture* t, int w, int h, const TextureCore& core, const SDL_Rect& dst);

}  // namespace engine
