#!/bin/sh
# Renders every SVG under assets/images into one PNG sheet for review.
#
#   tools/contact_sheet.sh [SCALE] [OUT.png] [SUBDIR] [MATCH]
#
# Without SCALE (or with "fit") each picture is fitted into a 170 px cell.
# With a number (0.5, 1, 3 ...) each picture is drawn at its own size times
# SCALE, which shows how crisp it stays at the sizes the game draws it.
# SUBDIR limits the sheet to one folder (tiles, ui, fx ...), MATCH to the
# files whose path contains that text (e.g. "icon_").
#
# The pictures go through SDL_image's IMG_LoadSizedSVG_RW, the very
# rasteriser the game uses, so what the sheet shows is what the game shows.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
scale=${1:-fit}
out=${2:-/tmp/contact_sheet.png}
sub=${3:-}
match=${4:-}
work=${TMPDIR:-/tmp}/qv_contact_sheet.$$
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

cat >"$work/sheet.cpp" <<'EOF'
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct Item {
    std::string name;
    SDL_Surface* pic = nullptr;
};

static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Size from the viewBox (falls back to 64 x 64 when the file has none).
static void viewBoxSize(const std::string& text, float& w, float& h) {
    std::smatch m;
    static const std::regex vb(R"re(viewBox\s*=\s*"\s*[-0-9.]+[\s,]+[-0-9.]+[\s,]+([0-9.]+)[\s,]+([0-9.]+))re");
    w = h = 64.0f;
    if (std::regex_search(text, m, vb)) {
        w = std::stof(m[1].str());
        h = std::stof(m[2].str());
    }
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const fs::path root = argv[1];
    const std::string scaleArg = argv[2];
    const std::string outPath = argv[3];
    const std::string match = argc > 4 ? argv[4] : "";
    const bool fit = scaleArg == "fit";
    const float scale = fit ? 1.0f : std::stof(scaleArg);
    const int cell = 170;

    SDL_Init(0);
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11);

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".svg" &&
            fs::relative(e.path(), root).string().find(match) != std::string::npos)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());

    std::vector<Item> items;
    for (const auto& f : files) {
        const std::string text = readFile(f);
        float vw, vh;
        viewBoxSize(text, vw, vh);
        int w = fit ? cell : std::max(1, int(vw * scale + 0.5f));
        int h = fit ? cell : std::max(1, int(vh * scale + 0.5f));
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
        Item it;
        it.name = fs::relative(f, root).string();
        it.pic = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!it.pic) std::fprintf(stderr, "failed: %s: %s\n", it.name.c_str(), IMG_GetError());
        items.push_back(it);
    }

    // Shelf packing: rows no wider than the sheet.
    const int sheetW = fit ? 8 * (cell + 16) + 16 : 1800;
    const int labelH = 16, pad = 16;
    struct Place { int x, y; };
    std::vector<Place> places;
    int x = pad, y = pad, rowH = 0;
    for (const auto& it : items) {
        int w = fit ? cell : (it.pic ? it.pic->w : 40);
        int h = fit ? cell : (it.pic ? it.pic->h : 40);
        w = std::max(w, 90);
        if (x + w + pad > sheetW && x > pad) {
            x = pad;
            y += rowH + labelH + pad;
            rowH = 0;
        }
        places.push_back({x, y});
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    const int sheetH = y + rowH + labelH + pad;

    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 70, 110, 170));
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        const int w = fit ? cell : (it.pic ? it.pic->w : 40);
        const int h = fit ? cell : (it.pic ? it.pic->h : 40);
        // Checkerboard under each picture so transparent parts show.
        for (int cy = 0; cy < h; cy += 10)
            for (int cx = 0; cx < w; cx += 10) {
                SDL_Rect r{places[i].x + cx, places[i].y + cy, std::min(10, w - cx), std::min(10, h - cy)};
                const bool dark = ((cx / 10) + (cy / 10)) % 2;
                SDL_FillRect(sheet, &r, dark ? SDL_MapRGB(sheet->format, 96, 136, 196)
                                             : SDL_MapRGB(sheet->format, 120, 160, 214));
            }
        if (it.pic) {
            SDL_Rect dst{places[i].x + (w - it.pic->w) / 2, places[i].y + (h - it.pic->h) / 2, it.pic->w, it.pic->h};
            SDL_SetSurfaceBlendMode(it.pic, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(it.pic, nullptr, sheet, &dst);
        } else {
            SDL_Rect r{places[i].x, places[i].y, w, h};
            SDL_FillRect(sheet, &r, SDL_MapRGB(sheet->format, 255, 0, 255));
        }
        if (font) {
            SDL_Color white{255, 255, 255, 255};
            SDL_Surface* t = TTF_RenderUTF8_Blended(font, it.name.c_str(), white);
            if (t) {
                SDL_Rect dst{places[i].x, places[i].y + h + 2, t->w, t->h};
                SDL_BlitSurface(t, nullptr, sheet, &dst);
                SDL_FreeSurface(t);
            }
        }
        if (it.pic) SDL_FreeSurface(it.pic);
    }
    if (IMG_SavePNG(sheet, outPath.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %zu pictures\n", outPath.c_str(), items.size());
    SDL_FreeSurface(sheet);
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
EOF

# shellcheck disable=SC2046
g++ -std=c++20 -O1 -o "$work/sheet" "$work/sheet.cpp" $(sdl2-config --cflags --libs) -lSDL2_image -lSDL2_ttf
"$work/sheet" "$here/assets/images/$sub" "$scale" "$out" "$match"
