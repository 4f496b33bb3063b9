// The platform backend of the host loop: a window, or memory only. The host talks to it
// through this short fixed list of functions and nothing else; it asks the platform what kind
// of run this is instead of keeping a flag of its own. A backend library (engine_sdl)
// implements it; no type of a third-party library crosses it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ButtonEvent.h"
#include "engine/Types.h"

namespace eng {

class Texture2D;

namespace platform {

/// What the renderer draws with: the view's pixels, owned by the platform that opened it.
/// Positions are in design points mapped by `toWorld`; the canvas keeps the frame's
/// design-to-pixel mapping from `beginFrame`. Textures are uploaded on first draw and kept
/// until `forgetTexture`.
class Canvas {
public:
    virtual ~Canvas() = default;
    /// Clears the frame to black, sets the design-to-pixel mapping and clips to the design area.
    virtual void beginFrame(float scale, const Rect& viewportPixels) = 0;
    /// Draws `tex` (or its sub-rectangle `srcPixels`) as the rectangle (0, 0)..(w, h) in local
    /// points. Returns whether the canvas now holds an upload of `tex` (false if it cannot be
    /// uploaded).
    virtual bool drawTexture(const Texture2D& tex, const Affine& toWorld, float w, float h,
                             unsigned char opacity, const Rect* srcPixels, const Color3B& tint) = 0;
    /// Uploads `tex` ahead of its first draw, drawing nothing. Returns whether the canvas now
    /// holds an upload of it (false where a canvas does not upload ahead).
    virtual bool prepareTexture(const Texture2D&) { return false; }
    /// Frees the upload of `tex`, if any.
    virtual void forgetTexture(const Texture2D& tex) = 0;
    /// Frees every upload (the graphics side lost them): each texture is uploaded again from
    /// its pixels when next drawn.
    virtual void forgetAllTextures() = 0;
    virtual void fillDesignArea(const Color3B& c, unsigned char opacity) = 0;
    virtual void fillRect(const Affine& toWorld, const Rect& local, const Color3B& c, unsigned char opacity) = 0;
    /// Finishes the frame's drawing (presenting is the platform's job).
    virtual void endFrame() = 0;
    /// Writes the current frame as a PNG. False on failure.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

/// Something the platform reports between frames. Exposed: the window may no longer show the
/// last frame (shown, uncovered, resized, restored, its renderer reset): the next frame is drawn
/// whatever it holds.
struct PlatformEvent {
    enum class Type { Press, KeyDown, KeyUp, Button, Quit, Background, Foreground, FocusLost, Resized, Exposed };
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
    virtual bool displayBounds(int&, int&) { return false; }
    /// Opens the drawing surface, `w` x `h` pixels, titled `title`, and returns its canvas
    /// (null on failure), owned by the platform. Once per run; later calls return the same one.
    virtual Canvas* openView(const std::string& title, int w, int h) = 0;
    /// The title shown for the view ("" before it opens or where nothing is shown).
    virtual std::string title() const { return ""; }
    virtual void setTitle(const std::string&) {}
    /// Sets the view's icon from a picture file; false if it cannot be read or shown.
    virtual bool setIcon(const std::string&) { return false; }
    /// Puts text on the system clipboard; false (and why in `error`) where it cannot.
    virtual bool setClipboardText(const std::string&, std::string& error) {
        error = "no display";
        return false;
    }
    /// Why the view could not open ("" when it did or was not tried).
    virtual std::string viewError() const { return ""; }
    /// Desktop fullscreen: asked for before the view opens, it opens in it.
    virtual void setFullscreen(bool) {}
    virtual bool isFullscreen() const { return false; }
    /// The window's size in window units, outside fullscreen; false where there is none.
    virtual bool windowSize(int&, int&) const { return false; }
    /// The smallest size the window may be given, in window units (before or after it opens).
    virtual void setMinimumSize(int, int) {}
    /// Gives the open window a new size outside fullscreen; false where there is none.
    virtual bool resizeWindow(int, int) { return false; }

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

}  // namespace platform
}  // namespace eng
