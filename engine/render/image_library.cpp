/*
 * Builds one table of SDL_image entry points on first use, looked up by name or linked directly,
 * and version() reads through that same table.
 */
#include "engine/render/image_library.h"

#include <SDL.h>

#include "engine/platform/library_by_name.h"

namespace engine::img {

const Library* load() {
    // The initialiser runs once even when threads race here, and a nullptr result is kept too, so
    // a failed load is not retried.
    static const Library* loaded = []() -> const Library* {
        static Library l;
#if defined(QV_IMAGE_LIBRARY)
        LibraryByName so(QV_IMAGE_LIBRARY);
        so.get(l.LinkedVersion, "IMG_Linked_Version");
        so.get(l.LoadSizedSVG_RW, "IMG_LoadSizedSVG_RW");
        so.get(l.SavePNG_RW, "IMG_SavePNG_RW");
        if (!so.ok()) {
            SDL_Log("pictures: SDL_image cannot be loaded (%s); only kept pictures can be shown", SDL_GetError());
            return nullptr;
        }
#else
        l.LinkedVersion = &IMG_Linked_Version;
        l.LoadSizedSVG_RW = &IMG_LoadSizedSVG_RW;
        l.SavePNG_RW = &IMG_SavePNG_RW;
#endif
        return &l;
    }();
    return loaded;
}

int version() {
    const Library* l = load();
    const SDL_version* v = l ? l->LinkedVersion() : nullptr;
    // Numbers compare in version order while minor and patch stay below 100: 2.0.5 gives 20005,
    // under 20600 for 2.6.0.
    return v ? v->major * 10000 + v->minor * 100 + v->patch : 0;
}

}  // namespace engine::img
