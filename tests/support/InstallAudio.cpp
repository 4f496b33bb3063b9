// Linked into the test programs that play sound (windowed runs, the sound device's own tests):
// SDL_mixer as the sound device, installed before main.
#include "engine/sdl/SdlBackend.h"

namespace {
const bool kInstalled = [] {
    eng::sdl::installAudio();
    return true;
}();
}  // namespace
