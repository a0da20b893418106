// SDL_mixer, SDL_image and SDL_ttf loaded by file name when first needed: the Linux desktop maps every linked library at exec.
#include <SDL.h>

#include "engine/audio/mixer_library.h"
#include "engine/platform/linux/library_by_name.h"
#include "engine/render/image_library.h"
#include "engine/render/ttf_library.h"

namespace engine {

namespace img {

// The static local runs its loader once, on the first call, even with several threads calling. A
// failure is kept as well: later calls return nullptr without trying the library again.
const Library* load() {
    static const Library* loaded = []() -> const Library* {
        // Static because callers keep the pointer after the loader returns. The functions stay
        // valid too: LibraryByName does not unload when so goes out of scope.
        static Library l;
        LibraryByName so("libSDL2_image-2.0.so.0");
        so.get(l.LinkedVersion, "IMG_Linked_Version");
        so.get(l.LoadSizedSVG_RW, "IMG_LoadSizedSVG_RW");
        so.get(l.SavePNG_RW, "IMG_SavePNG_RW");
        // One missing function is enough to refuse the whole table, so a caller never gets one
        // with null entries.
        if (!so.ok()) {
            SDL_Log("pictures: SDL_image cannot be loaded (%s); only kept pictures can be shown", SDL_GetError());
            return nullptr;
        }
        return &l;
    }();
    return loaded;
}

}  // namespace img

namespace ttf {

const Library* load() {
    static const Library* loaded = []() -> const Library* {
        static Library l;
        LibraryByName so("libSDL2_ttf-2.0.so.0");
// The member's name doubles as the end of the symbol's: QV_TTF(Init) fills l.Init from "TTF_Init",
// so the two must stay spelled alike.
#define QV_TTF(name) so.get(l.name, "TTF_" #name)
        QV_TTF(WasInit);
        QV_TTF(Init);
        QV_TTF(Quit);
        QV_TTF(OpenFontRW);
        QV_TTF(CloseFont);
        QV_TTF(SetFontOutline);
        QV_TTF(SetFontHinting);
        QV_TTF(SetFontWrappedAlign);
        QV_TTF(SizeUTF8);
        QV_TTF(FontLineSkip);
        QV_TTF(RenderUTF8_Blended_Wrapped);
#undef QV_TTF
        // Unlike the picture loader, this one logs nothing; nullptr is the only sign of failure.
        return so.ok() ? &l : nullptr;
    }();
    return loaded;
}

}  // namespace ttf

namespace mix {

const Library* load() {
    static const Library* loaded = []() -> const Library* {
        static Library l;
        LibraryByName so("libSDL2_mixer-2.0.so.0");
// Same scheme with the mixer's prefix: QV_MIX(Volume) looks up "Mix_Volume".
#define QV_MIX(name) so.get(l.name, "Mix_" #name)
        QV_MIX(OpenAudioDevice);
        QV_MIX(QuerySpec);
        QV_MIX(CloseAudio);
        QV_MIX(AllocateChannels);
        QV_MIX(HaltChannel);
        QV_MIX(FreeChunk);
        QV_MIX(Playing);
        QV_MIX(Volume);
        QV_MIX(PlayChannelTimed);
        QV_MIX(Pause);
        QV_MIX(Resume);
#undef QV_MIX
        return so.ok() ? &l : nullptr;
    }();
    return loaded;
}

}  // namespace mix

}  // namespace engine
