// The window manager's EWMH announcements, read from the X server (Xlib), where SDL runs on X11.
#include "X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Only where the X11 video driver is built (never on the phone) is there an X server to ask.
#if defined(BLAZE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11) && !defined(__ANDROID__)
#define BLAZE_ASK_X11 1
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace eng {
namespace sdl {

#ifdef BLAZE_ASK_X11
namespace {

bool g_xError = false;
int noteError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

/// The window named by `atom` on `w` (a manager's check window), or 0.
Window windowProperty(Display* d, Window w, Atom atom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

}  // namespace

bool windowManagerDoesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    const Window root = DefaultRootWindow(d);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);

    // A manager that has gone may leave its check window's name on the root: the check window
    // must exist and name itself.
    XSync(d, False);
    g_xError = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteError);
    const Window wm = windowProperty(d, root, check);
    const bool alive = wm != 0 && windowProperty(d, wm, check) == wm;
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!alive || g_xError) return false;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    constexpr long kMostAtoms = 4096;
    if (XGetWindowProperty(d, root, supported, 0, kMostAtoms, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
    }
    if (data) XFree(data);
    return found;
}
#else
bool windowManagerDoesFullscreen(SDL_Window*) { return true; }
#endif

}  // namespace sdl
}  // namespace eng
