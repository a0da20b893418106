// SDL_mixer, SDL_image and SDL_ttf linked with the program, their tables filled with the linked functions.
#include "engine/audio/mixer_library.h"
#include "engine/render/image_library.h"
#include "engine/render/ttf_library.h"

namespace engine {

namespace img {

const Library* load() {
    static const Library l{&IMG_Linked_Version, &IMG_LoadSizedSVG_RW, &IMG_SavePNG_RW};
    return &l;
}

}  // namespace img

namespace ttf {

const Library* load() {
    static const Library l{&TTF_WasInit,         &TTF_Init,         &TTF_Quit,
                           &TTF_OpenFontRW,      &TTF_CloseFont,    &TTF_SetFontOutline,
                           &TTF_SetFontHinting,  &TTF_SetFontWrappedAlign, &TTF_SizeUTF8,
                           &TTF_FontLineSkip,    &TTF_RenderUTF8_Blended_Wrapped};
    return &l;
}

}  // namespace ttf

namespace mix {

const Library* load() {
    static const Library l{&Mix_OpenAudioDevice, &Mix_QuerySpec, &Mix_CloseAudio, &Mix_AllocateChannels,
                           &Mix_HaltChannel,     &Mix_FreeChunk, &Mix_Playing,    &Mix_Volume,
                           &Mix_PlayChannelTimed, &Mix_Pause,    &Mix_Resume};
    return &l;
}

}  // namespace mix

}  // namespace engine
