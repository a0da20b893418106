// Rasterises an SVG into square PNGs, one a size (the game's icon for the desktop's menus):
//   qv_render_icon ICON.svg OUTDIR 16 32 48 ...   writes OUTDIR/<size>x<size>/quellivox.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Returns 2 for bad arguments, 1 when reading or writing an image fails, and 0 once every size is
// written. Sizes are handled in order, so PNGs finished before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: qv_render_icon ICON.svg OUTDIR SIZE...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        // atoi gives 0 for text that doesn't start with a number, so the range check rejects that
        // too.
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 4096) {
            std::fprintf(stderr, "qv_render_icon: bad size %s\n", argv[i]);
            return 2;
        }
        // Opened afresh for each size, so every PNG is drawn from the vector source and not scaled
        // from another bitmap.
        SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
        SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
        if (in) SDL_RWclose(in);
        if (!s) {
            std::fprintf(stderr, "qv_render_icon: cannot read %s: %s\n", argv[1], IMG_GetError());
            return 1;
        }
        const std::string px = std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[2]) / (px + "x" + px);
        std::filesystem::create_directories(dir);
        const std::string out = (dir / "quellivox.png").string();
        const int rc = IMG_SavePNG(s, out.c_str());
        // Freed before rc is checked, so the failure path releases it too.
        SDL_FreeSurface(s);
        if (rc != 0) {
            std::fprintf(stderr, "qv_render_icon: cannot write %s: %s\n", out.c_str(), IMG_GetError());
            return 1;
        }
    }
    return 0;
}
