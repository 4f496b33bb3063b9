// The host loop: sets up the platform for a run (window or offscreen), launches the
// application, runs frames, and carries the automation surface (scripts, trace, dumps,
// screenshots). Tests drive it frame by frame.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ButtonEvent.h"
#include "engine/Types.h"

namespace eng {

class Application;
class Renderer;

/// What a windowed run hands its keys, gamepad buttons and focus loss to (the desktop's
/// controls). Called inside a frame, before that frame's taps and keys reach the game, so
/// what it injects (Host::tap, Host::keyDown, Host::key) is delivered in the same frame.
class ControlHandler {
public:
    virtual ~ControlHandler() = default;
    virtual void button(const ButtonEvent& e) = 0;
    /// The window lost the keyboard focus (another window took it) or was minimised (after
    /// the frames stopped).
    virtual void focusLost() = 0;
    /// The player clicked (the click itself also reaches the game as a tap).
    virtual void pointerPressed() {}
    /// A frame starts: its scene is running, its input not yet delivered.
    virtual void frameStarted() {}
};

struct HostConfig {
    /// Chooses the platform once, at init: no window and no audio device, frames run as fast
    /// as possible with a fixed 1/60 s step. Everything else asks the platform.
    bool offscreen = true;
    /// The window's title.
    std::string title;
    /// Frame size in pixels (also decides the resource folder of the game).
    int frameWidth = 640, frameHeight = 1136;
    /// Resource root and writable directory ("" = defaults).
    std::string resourceRoot, dataDir;
    /// Trace lines to standard output.
    bool traceToStdout = false;
    /// Draw every frame (off for solvers and benchmarks: screenshots still draw on demand).
    bool draw = true;
    /// A frame that would draw what the window already shows is neither drawn nor presented
    /// (the desktop's window: a still screen costs next to nothing). Off: every frame is.
    bool drawOnlyChanges = false;
};

/// One line of a `--script` file: `FRAME COMMAND ARGS`.
struct ScriptCommand {
    unsigned long frame = 0;
    std::string command;
    std::vector<std::string> args;
    int line = 0;
};

/// Parses a script. On error returns false and sets `error` to "FILE:LINE: message".
bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptCommand>& out, std::string& error);

class Host {
public:
    static Host& get();

    /// Prepares the platform (window or memory, audio where it can be heard, clock).
    bool init(const HostConfig& cfg);
    /// The usable area of the main display in pixels; false where there is none (offscreen).
    bool displayBounds(int& w, int& h);
    /// Changes the frame size; only before the view opens.
    void setFrameSize(int w, int h);
    /// Opens the window or the memory surface at the frame size, titled with the config's
    /// title, makes the renderer and gives the view to the director. False if the platform
    /// cannot. Opening an open view only hands it to the director again if it lost it.
    bool openView();
    /// Opens the view if needed, then calls the application's context hook and its launch
    /// handler (the game finds the view already made).
    void launch(Application& app);

    /// The window's title ("" offscreen); setting it does nothing offscreen.
    std::string windowTitle() const;
    void setWindowTitle(const std::string& title);
    /// Sets the window's icon from a picture file; false offscreen or if it cannot be read.
    bool setWindowIcon(const std::string& picturePath);
    /// Puts text on the system clipboard; false (and why in `error`) where it cannot.
    bool setClipboardText(const std::string& text, std::string& error);
    /// Why the view could not open, in a few words ("" if it did).
    std::string viewError() const;
    /// Desktop fullscreen (asked for before the view opens, it opens in it); nothing offscreen.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    /// The window's size outside fullscreen, in window units; false offscreen.
    bool windowSize(int& w, int& h) const;
    /// The smallest the player may make the window, in window units; nothing offscreen.
    void setMinimumWindowSize(int w, int h);
    /// Resizes the open window (leaving fullscreen first), in window units; false offscreen.
    bool resizeWindow(int w, int h);
    /// Hands keys and gamepad buttons to `controls` instead of passing keys straight to the
    /// game (null: straight to the game). Not owned.
    void setControls(ControlHandler* controls);

    /// One host tick: the script's commands for this frame, platform events, touches and keys,
    /// HTTP responses, then Director::mainLoop (unless the frame loop is stopped), then the
    /// frame counter advances.
    void stepFrame();
    /// Runs until the director ends, the window closes, `maxFrames` (if >= 0) have run or the
    /// script quits. Windowed runs take one step per animation interval of wall time, however
    /// long drawing takes: late steps are run (undrawn but the last) before the next draw, at
    /// most a quarter second of them. Returns 0 however the run ends.
    int run(long maxFrames, const std::vector<ScriptCommand>& script);

    // Input injection, in design points; delivered in the next stepFrame.
    void tap(const Vec2& designPoint);
    void key(int keyCode);
    /// A key pressed (the game's onKeyPressed); `key` is the release.
    void keyDown(int keyCode);
    void enterBackground();
    void enterForeground();

    /// The running scene's tree as one JSON object.
    std::string dumpScene() const;
    /// Draws the current scene and writes a PNG.
    bool screenshot(const std::string& path);
    unsigned long frame() const { return frame_; }
    Renderer* renderer() const { return renderer_.get(); }
    /// HostConfig::drawOnlyChanges, set before or after the view opens.
    void setDrawOnlyChanges(bool on);

    /// Tears down pending transfers, scenes, textures, sounds, timers, the view and the file
    /// search (root, writable directory, search paths), so that the next run in the process
    /// starts from nothing. The application object and the bridge backend are left to their
    /// owners.
    void shutdown();

private:
    Host() = default;
    HostConfig cfg_;
    std::unique_ptr<Renderer> renderer_;
    Application* app_ = nullptr;
    unsigned long frame_ = 0;
    bool skipDraw_ = false;  // a catch-up step of a paced run: not drawn
    struct Pending;
    std::shared_ptr<Pending> pending_;
};

}  // namespace eng
