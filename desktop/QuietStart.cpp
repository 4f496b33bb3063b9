#include "QuietStart.h"

#include <cstdlib>

namespace {
// SDL's own order of the drivers that can show a window here, without Wayland; "offscreen"
// last, so that a machine with none ends with the game's "no display" line.
constexpr const char* kDriversWithoutWayland = "x11,kmsdrm,offscreen";
}  // namespace

void skipUnreachableVideoDrivers() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((chosen && *chosen) || (wayland && *wayland)) return;
    setenv("SDL_VIDEODRIVER", kDriversWithoutWayland, 0);
}
