// The browser build's probe: one small program that links every library of the web build (SDL2,
// SDL2_image, SDL2_ttf with FreeType, SDL2_mixer, Box2D) and shows that each works in the page:
// it draws the game's icon from its SVG and a line of text in the four languages into the
// canvas at the device's pixel ratio, drops a Box2D box, opens the mixer, keeps a visit
// counter in the browser's persistent storage, and logs what the page sends it (touches, mouse,
// keys, size changes) to the console, one "probe:" line each, for the browser client's own test.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

SDL_Window* window = nullptr;
SDL_Surface* icon = nullptr;
SDL_Surface* text = nullptr;
int frames = 0;
bool dirty = true;
Uint32 flash = 0;  // a colour to fill behind the pictures after a touch, for screenshots

void log(const std::string& line) { std::printf("probe: %s\n", line.c_str()); std::fflush(stdout); }

SDL_Surface* svg(const char* path, int size) {
    SDL_RWops* in = SDL_RWFromFile(path, "rb");
    SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
    if (in) SDL_RWclose(in);
    return s;
}

// The picture is drawn into a surface of the canvas's own size in device pixels (SDL's window
// surface has the size in CSS pixels and would show a third of the picture at a pixel ratio of
// 3), in the byte order of the canvas's image data, and copied onto the canvas in one call.
EM_JS(void, probe_present, (const void* pixels, int w, int h), {
    var canvas = Module["canvas"];
    if (!Module["probeContext"]) Module["probeContext"] = canvas.getContext("2d", {alpha: false});
    Module["probeContext"].putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h), 0, 0);
});

SDL_Surface* target = nullptr;

void draw() {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    if (!target || target->w != w || target->h != h) {
        if (target) SDL_FreeSurface(target);
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!target) {
            log(std::string("no surface: ") + SDL_GetError());
            return;
        }
    }
    const double t0 = emscripten_get_now();
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, (flash >> 16) & 255, (flash >> 8) & 255, flash & 255));
    const int side = target->w * 2 / 3;
    if (!icon || icon->w != side) {
        if (icon) SDL_FreeSurface(icon);
        icon = svg("/assets/icon.svg", side);
        log(icon ? "svg " + std::to_string(icon->w) + "x" + std::to_string(icon->h) : std::string("svg failed: ") + IMG_GetError());
    }
    if (icon) {
        SDL_Rect at{(target->w - icon->w) / 2, target->h / 6, icon->w, icon->h};
        SDL_BlitSurface(icon, nullptr, target, &at);
    }
    if (text) {
        SDL_Rect at{(target->w - text->w) / 2, target->h * 2 / 3, text->w, text->h};
        SDL_BlitSurface(text, nullptr, target, &at);
    }
    const double t1 = emscripten_get_now();
    probe_present(target->pixels, target->w, target->h);
    const double t2 = emscripten_get_now();
    char line[96];
    std::snprintf(line, sizeof line, "surface %dx%d drawn in %.2f ms, copied in %.2f ms", target->w, target->h, t1 - t0, t2 - t1);
    log(line);
    if (frames == 0) {
        // The page's loading picture gives way to the first frame.
        EM_ASM(if (Module["firstFrame"]) Module["firstFrame"](););
    }
}

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        char line[160];
        line[0] = 0;
        switch (e.type) {
        case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
            std::snprintf(line, sizeof line, "finger %s id=%lld x=%.4f y=%.4f fingers=%d",
                          e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERUP ? "up" : "move",
                          (long long)e.tfinger.fingerId, e.tfinger.x, e.tfinger.y, SDL_GetNumTouchFingers(e.tfinger.touchId));
            if (e.type == SDL_FINGERDOWN) { flash = e.tfinger.x < 0.5f ? 0x2040c0 : 0xc04020; dirty = true; }
            break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
            std::snprintf(line, sizeof line, "mouse %s x=%d y=%d touch=%d", e.type == SDL_MOUSEBUTTONDOWN ? "down" : "up",
                          e.button.x, e.button.y, e.button.which == SDL_TOUCH_MOUSEID ? 1 : 0);
            break;
        case SDL_KEYDOWN:
            std::snprintf(line, sizeof line, "key %s", SDL_GetKeyName(e.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                std::snprintf(line, sizeof line, "window %dx%d", e.window.data1, e.window.data2);
                dirty = true;
            }
            break;
        default: break;
        }
        if (line[0]) log(line);
    }
    if (dirty) {
        draw();
        dirty = false;
    }
    ++frames;
}

// The visit counter in IndexedDB: read when the store is loaded, written back at once.
extern "C" EMSCRIPTEN_KEEPALIVE void probe_store_loaded() {
    int visits = 0;
    { std::ifstream in("/store/visits"); in >> visits; }
    ++visits;
    { std::ofstream out("/store/visits"); out << visits; }
    EM_ASM(FS.syncfs(false, function(err) { console.log("probe: store saved " + (err ? err : "ok")); }););
    log("visits " + std::to_string(visits));
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        log(std::string("SDL_Init failed: ") + SDL_GetError());
        return 1;
    }
    SDL_version v;
    SDL_GetVersion(&v);
    log("sdl " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch));
    window = SDL_CreateWindow("probe", 0, 0, 360, 640, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        log(std::string("no window: ") + SDL_GetError());
        return 1;
    }
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    double cw = 0, ch = 0;
    emscripten_get_element_css_size("#canvas", &cw, &ch);
    log("window " + std::to_string(w) + "x" + std::to_string(h) + " css " + std::to_string(int(cw)) + "x" +
        std::to_string(int(ch)) + " ratio " + std::to_string(emscripten_get_device_pixel_ratio()));

    const int img = IMG_Init(IMG_INIT_PNG);
    log("image png=" + std::to_string((img & IMG_INIT_PNG) != 0));
    if (TTF_Init() != 0) log(std::string("TTF_Init failed: ") + TTF_GetError());
    if (TTF_Font* font = TTF_OpenFont("/assets/DejaVuSans-Bold.ttf", 20 * int(emscripten_get_device_pixel_ratio() + 0.5))) {
        text = TTF_RenderUTF8_Blended(font, "Quellivox · Уровень · Größe · Été", SDL_Color{255, 255, 255, 255});
        log(text ? "text " + std::to_string(text->w) + "x" + std::to_string(text->h) : std::string("text failed: ") + TTF_GetError());
        TTF_CloseFont(font);
    } else {
        log(std::string("font failed: ") + TTF_GetError());
    }

    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, 10.0f);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f, 8, 3);
    char y[64];
    std::snprintf(y, sizeof y, "box2d y=%.3f", body->GetPosition().y);
    log(y);

    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        log("mixer " + std::to_string(rate) + " Hz " + std::to_string(channels) + " channels");
    } else {
        log(std::string("mixer failed: ") + Mix_GetError());
    }

    EM_ASM(
        FS.mkdir("/store");
        FS.mount(IDBFS, {}, "/store");
        FS.syncfs(true, function(err) {
            if (err) console.log("probe: store load failed " + err);
            Module["_probe_store_loaded"]();
        });
    );
    log("started");
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
