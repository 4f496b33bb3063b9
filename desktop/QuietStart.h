// What the desktop program settles before SDL starts, so that a machine without a display
// hears one clear line from the game and no complaints from libraries probing for one.
#pragma once

/// Leaves SDL's Wayland driver out of its search when no Wayland display can be reached (no
/// WAYLAND_DISPLAY): probing it would only print libwayland's complaint. Nothing changes when
/// SDL_VIDEODRIVER is set or a Wayland display is named.
void skipUnreachableVideoDrivers();
