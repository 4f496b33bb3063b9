// What SDL does not say about an X11 window: whether a window manager can make it fullscreen.
#pragma once

struct SDL_Window;

namespace eng {
namespace sdl {

/// Whether asking for fullscreen can work: off X11 always (SDL does it); on X11 only under a
/// window manager that announces the EWMH fullscreen state. Without one, SDL believes the
/// window fullscreen while it keeps its size.
bool windowManagerDoesFullscreen(SDL_Window* window);

}  // namespace sdl
}  // namespace eng
