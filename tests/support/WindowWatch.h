// The X server's side of a program's window, for the window tests: how many frames reach it
// (the Damage extension) and its pixels as the server holds them. Xlib stays in its own file:
// its macros (None, Status, True) would clash with the tests' other headers.
#pragma once
#include <memory>
#include <string>

class WindowWatch {
public:
    /// Watches the window `id` (decimal, as xdotool prints it) on `display`.
    WindowWatch(const std::string& display, const std::string& id);
    ~WindowWatch();
    /// Whether the display, the window and the Damage extension are there.
    bool ok() const;
    /// The frames that reach the window in the next `seconds` (waited out).
    int framesIn(double seconds);
    /// The window's pixel at (x, y) as 0xRRGGBB.
    unsigned long pixelAt(int x, int y);
    /// Lays a black window over it for `seconds`, as another program's window would, then
    /// takes it away.
    void cover(double seconds);

private:
    struct X;
    std::unique_ptr<X> x_;
};
