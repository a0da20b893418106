#pragma once
// The opaque core of a picture: where a picture is see-through only at its edges (a button with
// rounded corners, a panel, the board), SDL's software renderer copies the core far faster than it
// blends it, and the result is the same.
#include "engine/render/texture_cache.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

// The opaque rectangle about the centre of an ARGB8888 picture, or none (w = 0) when it would be
// less than half the picture or the picture is small.
TextureCore findOpaqueCore(const SDL_Surface* argb);

// Copies texture t (w x h, blended) unscaled to dst: its see-through rim blended, its core copied.
void copyWithOpaqueCore(SDL_Renderer* r, SDL_Texture* t, int w, int h, const TextureCore& core, const SDL_Rect& dst);

}  // namespace engine
