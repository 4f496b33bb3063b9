// The platform backend of the host loop: a window, or memory only. The host talks to it
// through this short fixed list of functions and nothing else; it asks the platform what kind
// of run this is instead of keeping a flag of its own.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ButtonEvent.h"

namespace eng {
namespace platform {

/// Something the platform reports between frames.
struct PlatformEvent {
    enum class Type { Press, KeyDown, KeyUp, Button, Quit, Background, Foreground, FocusLost, Resized };
    Type type = Type::Quit;
    /// Press: drawing pixel, origin top left.
    float x = 0, y = 0;
    /// KeyDown / KeyUp: the engine's key code.
    int key = 0;
    /// Button: a key or gamepad button for the desktop's controls.
    ButtonEvent button;
    /// Resized: the drawing size in pixels.
    int width = 0, height = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    /// The usable area of the main display in pixels; false where there is no display.
    virtual bool displayBounds(int& w, int& h) = 0;
    /// Opens the drawing surface, `w` x `h` pixels, titled `title`, and returns its
    /// SDL_Renderer (null on failure). Once per run; later calls return the same renderer.
    virtual void* openView(const std::string& title, int w, int h) = 0;
    /// The title shown for the view ("" before it opens or where nothing is shown).
    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;
    /// Sets the view's icon from a picture file; false if it cannot be read or shown.
    virtual bool setIcon(const std::string& picturePath) = 0;
    /// Puts text on the system clipboard; false (and why in `error`) where it cannot.
    virtual bool setClipboardText(const std::string& text, std::string& error) = 0;
    /// Why the view could not open ("" when it did or was not tried).
    virtual std::string viewError() const { return ""; }
    /// Desktop fullscreen: asked for before the view opens, it opens in it.
    virtual void setFullscreen(bool) {}
    virtual bool isFullscreen() const { return false; }
    /// The window's size in window units, outside fullscreen; false where there is none.
    virtual bool windowSize(int&, int&) const { return false; }

    /// True where frames follow the wall clock (a window); false where they run back to back
    /// and must give the same result every time (memory only).
    virtual bool pacesFrames() const = 0;
    /// True where every frame is shown, so every frame must be drawn.
    virtual bool showsFrames() const = 0;
    /// True where sound can be heard (the host opens the audio device).
    virtual bool hasAudioOutput() const = 0;

    /// Appends the events that arrived since the last call.
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    /// Shows the frame just drawn.
    virtual void present() = 0;
    /// Seconds on the platform's clock.
    virtual double now() = 0;
    /// Waits `seconds` (pacing); the offscreen backend does not wait.
    virtual void delay(double seconds) = 0;
};

/// A resizable window with an accelerated renderer (vsync where offered; the host paces
/// frames too). Needs SDL video.
std::unique_ptr<Platform> makeWindowed();
/// A software renderer drawing into a surface in memory; no display, no SDL_Init.
std::unique_ptr<Platform> makeOffscreen();

}  // namespace platform
}  // namespace eng
