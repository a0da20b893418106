/* The floor of the window measurements: the least an SDL2 program does to show a picture.
 * It opens a window, draws one frame (a background and a bar, so the picture is not blank),
 * then waits for events and quits on the window's close, SIGTERM or SIGINT.
 *
 *   qv_bare_window [--renderer gl|software] [--size WxH]
 */
#include <SDL.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    int gl = 1, w = 864, h = 1536;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--renderer") && i + 1 < argc) {
            gl = strcmp(argv[++i], "software") != 0;
        } else if (!strcmp(argv[i], "--size") && i + 1 < argc) {
            if (sscanf(argv[++i], "%dx%d", &w, &h) != 2) return 2;
        } else {
            fprintf(stderr, "usage: qv_bare_window [--renderer gl|software] [--size WxH]\n");
            return 2;
        }
    }
    /* The software renderer draws into the window's own surface, not through a GL texture. */
    if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "qv_bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | (gl ? SDL_WINDOW_OPENGL : 0));
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, gl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE) : NULL;
    if (!r) {
        fprintf(stderr, "qv_bare_window: %s\n", SDL_GetError());
        return 1;
    }
    int drawn = 0;
    SDL_Event ev;
    for (;;) {
        if (!drawn) {
            SDL_Rect bar = {w / 8, h / 3, w * 3 / 4, h / 6};
            SDL_SetRenderDrawColor(r, 28, 41, 74, 255);
            SDL_RenderClear(r);
            SDL_SetRenderDrawColor(r, 250, 200, 60, 255);
            SDL_RenderFillRect(r, &bar);
            SDL_RenderPresent(r);
            drawn = 1;
        }
        if (!SDL_WaitEvent(&ev)) break;
        if (ev.type == SDL_QUIT) break;
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) drawn = 0;
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
