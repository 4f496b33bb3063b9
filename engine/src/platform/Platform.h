// The platform backend of the host loop: a window, or memory only. The host talks to it
// through this short fixed list of functions and nothing else.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {
namespace platform {

/// Something the platform reports between frames.
struct PlatformEvent {
    enum class Type { Press, KeyDown, KeyUp, Quit, Background, Foreground };
    Type type = Type::Quit;
    /// Press: window pixel, origin top left.
    float x = 0, y = 0;
    /// KeyDown / KeyUp: the engine's key code.
    int key = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    /// Opens the drawing surface, `w` x `h` pixels, and returns its SDL_Renderer (null on failure).
    virtual void* openView(const std::string& title, int w, int h) = 0;
    /// Appends the events that arrived since the last call.
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    /// Shows the frame just drawn.
    virtual void present() = 0;
    /// Seconds on the platform's clock.
    virtual double now() = 0;
    /// Waits `seconds` (pacing); the offscreen backend does not wait.
    virtual void delay(double seconds) = 0;
};

/// A window with an accelerated renderer (vsync off: the host paces frames). Needs SDL video.
std::unique_ptr<Platform> makeWindowed();
/// A software renderer drawing into a surface in memory; no display, no SDL_Init.
std::unique_ptr<Platform> makeOffscreen();

}  // namespace platform
}  // namespace eng
