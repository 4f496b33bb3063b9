// The floor the desktop program's window figures are held to: a bare SDL program that opens a
// window as the game does (resizable, high DPI, an accelerated renderer with vsync asked for),
// reads one picture and redraws it over the whole window at 60 frames a second, paced by
// sleeping as the game's loop is, until it is closed (SIGTERM included) or FRAMES have run.
//
//   one_picture WIDTH HEIGHT PICTURE [FRAMES]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: one_picture WIDTH HEIGHT PICTURE [FRAMES]\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const long frames = argc > 4 ? std::atol(argv[4]) : -1;
    if (w <= 0 || h <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "one_picture: no window (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("one picture", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    SDL_Texture* picture = renderer ? IMG_LoadTexture(renderer, argv[3]) : nullptr;
    if (!picture) {
        std::fprintf(stderr, "one_picture: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 hz = SDL_GetPerformanceFrequency();
    const Uint64 step = hz / 60;
    Uint64 due = SDL_GetPerformanceCounter();
    for (long f = 0; frames < 0 || f < frames; ++f) {
        SDL_Event e;
        bool quit = false;
        while (SDL_PollEvent(&e)) quit = quit || e.type == SDL_QUIT;
        if (quit) break;
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        due += step;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (due > now) SDL_Delay(Uint32((due - now) * 1000 / hz));
        else due = now;
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
