/* Preloaded into a run of the game: every file opened through SDL's file I/O (the way the
 * engine, SDL_image, SDL_mixer and SDL_ttf open theirs, assets included on the phone) is
 * appended, one path a line, to the file that BLAZE_OPEN_LOG names. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct SDL_RWops SDL_RWops;
typedef SDL_RWops* (*RwFromFileFn)(const char* file, const char* mode);

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode);

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    static RwFromFileFn real = NULL;
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_RWFromFile");
    if (!real) {
        /* SDL came in with a library the VM loaded locally: not in the global scope. */
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (sdl) *(void**)(&real) = dlsym(sdl, "SDL_RWFromFile");
    }
    const char* logPath = getenv("BLAZE_OPEN_LOG");
    if (logPath && file) {
        FILE* log = fopen(logPath, "a");
        if (log) {
            fprintf(log, "%s\n", file);
            fclose(log);
        }
    }
    return real ? real(file, mode) : NULL;
}
