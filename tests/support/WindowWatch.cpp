/*
 * Watches another program's window over an X connection of its own. The constructor opens the
 * display and asks for damage reports, framesIn counts those reports, and pixelAt and cover work
 * on the window directly. The shared state is one X struct, whose damage handle is nonzero only
 * once setup has succeeded; ok() reports that and must be true before the other calls.
 */
#include "WindowWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
// The watched window may go first (the program ended), and its damage with it.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

struct WindowWatch::X {
    Display* dpy = nullptr;
    Window window = 0;
    Damage damage = 0;
    int damageEvent = 0;

    /// The frames reported since the last call.
    int drain() {
        int n = 0;
        // Sends what is queued and waits for the server, so reports made up to now are counted.
        XSync(dpy, False);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == damageEvent + XDamageNotify) {
                ++n;
                // The server reports again only after the damage has been emptied; without this
                // the count would stop at one.
                XDamageSubtract(dpy, damage, None, None);
            }
        }
        return n;
    }
};

WindowWatch::WindowWatch(const std::string& display, const std::string& id) : x_(std::make_unique<X>()) {
    // Xlib's default handler ends the process on a protocol error. The handler is process-wide,
    // not tied to this display.
    XSetErrorHandler(ignoreErrors);
    x_->dpy = XOpenDisplay(display.c_str());
    x_->window = Window(std::strtoul(id.c_str(), nullptr, 10));
    int error = 0;
    if (!x_->dpy || !x_->window || !XDamageQueryExtension(x_->dpy, &x_->damageEvent, &error)) return;
    x_->damage = XDamageCreate(x_->dpy, x_->window, XDamageReportNonEmpty);
    XSync(x_->dpy, False);
}

WindowWatch::~WindowWatch() {
    if (!x_->dpy) return;
    if (x_->damage) XDamageDestroy(x_->dpy, x_->damage);
    XCloseDisplay(x_->dpy);
}

bool WindowWatch::ok() const { return x_->damage != 0; }

int WindowWatch::framesIn(double seconds) {
    // Throws away reports from before the interval.
    x_->drain();
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        sleepFor(0.005);
        frames += x_->drain();
    }
    return frames;
}

unsigned long WindowWatch::pixelAt(int x, int y) {
    XImage* im = XGetImage(x_->dpy, x_->window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return 0;
    const unsigned long p = XGetPixel(im, 0, 0) & 0xffffff;
    XDestroyImage(im);
    return p;
}

void WindowWatch::cover(double seconds) {
    XWindowAttributes a;
    XGetWindowAttributes(x_->dpy, x_->window, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(x_->dpy, x_->window, a.root, 0, 0, &x, &y, &child);
    XSetWindowAttributes set;
    // Window managers leave such a window alone, so it stays unframed at the computed position.
    set.override_redirect = True;
    set.background_pixel = BlackPixel(x_->dpy, DefaultScreen(x_->dpy));
    const Window over = XCreateWindow(x_->dpy, a.root, x, y, unsigned(a.width), unsigned(a.height), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(x_->dpy, over);
    XSync(x_->dpy, False);
    sleepFor(seconds);
    XDestroyWindow(x_->dpy, over);
    XSync(x_->dpy, False);
}
