#pragma once
// SDL_ttf, the functions the font library calls: on the Linux desktop loaded by name when the first
// font library is made (in a window run that is on the main thread while the display's connection
// opens, off the way to the first picture; linked, its libraries cost every start some
// milliseconds at exec); elsewhere linked. engine/platform/<system>/sdl_libraries.cpp fills it.
#include <SDL_ttf.h>

namespace engine::ttf {

struct Library {
    decltype(&TTF_WasInit) WasInit = nullptr;
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_Quit) Quit = nullptr;
    decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_SetFontOutline) SetFontOutline = nullptr;
    decltype(&TTF_SetFontHinting) SetFontHinting = nullptr;
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign = nullptr;
    decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
    decltype(&TTF_FontLineSkip) FontLineSkip = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped = nullptr;
};

// The library, or nullptr when it cannot be loaded (SDL_GetError() says why).
const Library* load();

}  // namespace engine::ttf
