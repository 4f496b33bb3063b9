// The windowed platform (engine_sdl): an SDL window with an accelerated renderer (vsync where
// the display offers it), mouse presses and fingers, keys and gamepad buttons (by name), window
// close, focus, size and minimise/restore as platform events, and the wall clock. On the desktop
// the window is resizable down to a minimum; on the phone it is the display, in portrait.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/platform/Platform.h"
#include "X11Window.h"
#include "engine/sdl/SdlBackend.h"

namespace eng {
namespace platform {

namespace {

// The key code the game hears when nothing maps the key: only the Back key has one.
KeyCode engineKeyCode(SDL_Keycode k) {
    return k == SDLK_ESCAPE || k == SDLK_AC_BACK ? KeyCode::KEY_BACK : KeyCode::KEY_OTHER;
}

// The left stick works as the d-pad: a direction is pressed once the stick is pushed past half
// its travel and released when it comes back within 30 %, so a stick resting off-centre
// presses nothing, a push is one press, and a push held is a d-pad button held.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 9830;

/// The direction (-1, 0, 1) of one stick axis at `value`, coming from `state`.
int stickDirection(int state, int value) {
    if (state != 0 && (value > 0) == (state > 0) && std::abs(value) >= kStickRelease) return state;
    if (value >= kStickPress) return 1;
    if (value <= -kStickPress) return -1;
    return 0;
}

/// The d-pad button's standard name for a stick axis (0: left-right, 1: up-down, down
/// positive) and direction.
std::string stickButton(int axis, int direction) {
    SDL_GameControllerButton b = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    if (axis == 0)
        b = direction < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    else if (direction < 0)
        b = SDL_CONTROLLER_BUTTON_DPAD_UP;
    const char* name = SDL_GameControllerGetStringForButton(b);
    return name ? name : "";
}

#ifdef __ANDROID__
bool g_phoneWindow = true;
#else
bool g_phoneWindow = false;
#endif

/// Window events after which the window may no longer show the last frame drawn (it was
/// covered, hidden or resized): the next frame is drawn even if it holds nothing new.
bool losesPixels(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: return true;
        default: return false;
    }
}

/// Video drivers that open "windows" nobody can see.
bool showsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

class WindowedPlatform : public Platform {
public:
    WindowedPlatform() {
        // Touches are read from the finger events, each finger on its own; the mouse events
        // SDL would make of the first finger would count that tap twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error_ = std::string("no display to open a window on (") + SDL_GetError() + ")";
            return;
        }
        videoUp_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (showsNothing(driver))
            error_ = std::string("no display: the video driver '") + driver + "' shows nothing";
        // Gamepads are a nicety: without the subsystem the keyboard and mouse still work.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            padsUp_ = true;
        else
            log(LOG_WARN, "host", "no gamepad support: %s", SDL_GetError());
    }
    ~WindowedPlatform() override {
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        canvas_.reset();  // its textures go before the SDL renderer
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (padsUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    std::string viewError() const override { return error_; }

    void setFullscreen(bool on) override {
        if (!window_) {
            fullscreen_ = on;  // the view opens in it
            return;
        }
        if (on == fullscreen_) return;
        if (on)
            enterFullscreen();
        else
            leaveFullscreen();
    }
    bool isFullscreen() const override { return fullscreen_; }

    void setMinimumSize(int w, int h) override {
        minW_ = w;
        minH_ = h;
        if (window_ && !g_phoneWindow) SDL_SetWindowMinimumSize(window_, w, h);
    }

    bool windowSize(int& w, int& h) const override {
        if (!window_) return false;
        w = windowedW_;
        h = windowedH_;
        return true;
    }

    bool resizeWindow(int w, int h) override {
        if (!window_) return false;
        if (fullscreen_) setFullscreen(false);
        SDL_RestoreWindow(window_);  // a maximised window ignores a new size
        SDL_SetWindowSize(window_, w, h);
        return true;
    }

    bool displayBounds(int& w, int& h) override {
        if (!videoUp_) return false;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
        w = usable.w;
        h = usable.h;
        return true;
    }

    Canvas* openView(const std::string& title, int w, int h) override {
        if (renderer_) return canvas_.get();
        if (!videoUp_ || !error_.empty()) return nullptr;
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (g_phoneWindow) {
            // A resizable window would make SDL ask the activity for any orientation,
            // overriding the app's portrait.
            SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
        } else {
            flags |= SDL_WINDOW_RESIZABLE;
            w = std::max(w, minW_);
            h = std::max(h, minH_);
        }
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w, h, flags);
        if (!window_) {
            error_ = "cannot open a " + std::to_string(w) + "x" + std::to_string(h) + " window (" +
                     SDL_GetError() + ")";
            return nullptr;
        }
        windowedW_ = w;
        windowedH_ = h;
        if (minW_ > 0 && minH_ > 0 && !g_phoneWindow) SDL_SetWindowMinimumSize(window_, minW_, minH_);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error_ = std::string("cannot make a renderer (") + SDL_GetError() + ")";
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return nullptr;
        }
        if (fullscreen_) {
            fullscreen_ = false;
            enterFullscreen();
        }
        reportSize_ = true;  // the drawing size may differ from the window's (high DPI)
        canvas_ = sdl::makeCanvas(renderer_);
        warmUp();
        return canvas_.get();
    }

    std::string title() const override { return window_ ? SDL_GetWindowTitle(window_) : ""; }

    void setTitle(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_, title.c_str());
    }

    bool setIcon(const std::string& picturePath) override {
        if (!window_) return false;
        SDL_Surface* icon = IMG_Load(picturePath.c_str());
        if (!icon) {
            log(LOG_WARN, "host", "cannot read the window icon %s: %s", picturePath.c_str(),
                IMG_GetError());
            return false;
        }
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
        return true;
    }

    bool setClipboardText(const std::string& text, std::string& error) override {
        if (!videoUp_) {
            error = "no display";
            return false;
        }
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        error = SDL_GetError();
        return false;
    }

    bool pacesFrames() const override { return true; }
    bool showsFrames() const override { return true; }
    bool hasAudioOutput() const override { return true; }

    void pollEvents(std::vector<PlatformEvent>& out) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            PlatformEvent pe;
            switch (e.type) {
                case SDL_QUIT:
                    pe.type = PlatformEvent::Type::Quit;
                    out.push_back(pe);
                    break;
                case SDL_MOUSEBUTTONDOWN: {
                    // A finger's tap arrives as its finger event; the mouse press made of it
                    // is the same tap.
                    if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
                    // Mouse positions are in window units; drawing is in pixels (high DPI).
                    int ww = 0, wh = 0, dw = 0, dh = 0;
                    SDL_GetWindowSize(window_, &ww, &wh);
                    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
                    pe.type = PlatformEvent::Type::Press;
                    pe.x = ww > 0 ? float(e.button.x) * float(dw) / float(ww) : float(e.button.x);
                    pe.y = wh > 0 ? float(e.button.y) * float(dh) / float(wh) : float(e.button.y);
                    out.push_back(pe);
                    break;
                }
                case SDL_FINGERDOWN: {
                    // The finger events SDL makes of mouse presses are the press itself.
                    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !renderer_) break;
                    // Every finger's press is one touch at its own place (0..1 of the window).
                    int dw = 0, dh = 0;
                    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
                    pe.type = PlatformEvent::Type::Press;
                    pe.x = e.tfinger.x * float(dw);
                    pe.y = e.tfinger.y * float(dh);
                    out.push_back(pe);
                    break;
                }
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    // The pictures on the graphics side are gone (a phone dropped its context):
                    // each is uploaded again from its pixels when next drawn.
                    if (canvas_) canvas_->forgetAllTextures();
                    log(LOG_INFO, "host", "the renderer was reset: pictures are uploaded again");
                    pe.type = PlatformEvent::Type::Exposed;
                    out.push_back(pe);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat) break;
                    pe.type = PlatformEvent::Type::Button;
                    pe.button.device = ButtonEvent::Device::Keyboard;
                    pe.button.name = SDL_GetKeyName(e.key.keysym.sym);
                    pe.button.down = e.type == SDL_KEYDOWN;
                    pe.button.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                    pe.button.key = engineKeyCode(e.key.keysym.sym);
                    out.push_back(pe);
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    pe.type = PlatformEvent::Type::Button;
                    pe.button.device = ButtonEvent::Device::Gamepad;
                    if (const char* name = SDL_GameControllerGetStringForButton(
                            static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                        pe.button.name = name;
                    pe.button.down = e.type == SDL_CONTROLLERBUTTONDOWN;
                    out.push_back(pe);
                    break;
                case SDL_CONTROLLERAXISMOTION: {
                    const int axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? 0
                                     : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1
                                                                                 : -1;
                    if (axis < 0) break;
                    int& state = sticks_[e.caxis.which][std::size_t(axis)];
                    const int now = stickDirection(state, e.caxis.value);
                    if (now == state) break;
                    pe.type = PlatformEvent::Type::Button;
                    pe.button.device = ButtonEvent::Device::Gamepad;
                    if (state != 0) {
                        pe.button.name = stickButton(axis, state);
                        pe.button.down = false;
                        out.push_back(pe);
                    }
                    if (now != 0) {
                        pe.button.name = stickButton(axis, now);
                        pe.button.down = true;
                        out.push_back(pe);
                    }
                    state = now;
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                        if (pads_.count(id)) SDL_GameControllerClose(pads_[id]);
                        pads_[id] = pad;
                        log(LOG_INFO, "host", "gamepad connected: %s", SDL_GameControllerName(pad));
                    }
                    break;
                case SDL_CONTROLLERDEVICEREMOVED: {
                    auto it = pads_.find(e.cdevice.which);
                    if (it != pads_.end()) {
                        SDL_GameControllerClose(it->second);
                        pads_.erase(it);
                        sticks_.erase(e.cdevice.which);
                        log(LOG_INFO, "host", "gamepad disconnected");
                    }
                    break;
                }
                case SDL_WINDOWEVENT:
                    if (losesPixels(e.window.event)) {
                        PlatformEvent exposed;
                        exposed.type = PlatformEvent::Type::Exposed;
                        out.push_back(exposed);
                    }
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        pe.type = PlatformEvent::Type::Background;
                        out.push_back(pe);
                    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                        pe.type = PlatformEvent::Type::Foreground;
                        out.push_back(pe);
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                        pe.type = PlatformEvent::Type::FocusLost;
                        out.push_back(pe);
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        // The size outside fullscreen is what is remembered.
                        const Uint32 f = SDL_GetWindowFlags(window_);
                        if (fullscreen_) {
                            // the display's size (also as a borderless window), not the window's own
                        } else if (!(f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) &&
                                   (e.window.data1 < minW_ || e.window.data2 < minH_)) {
                            // Without a window manager (or with one that ignores the hint)
                            // nothing else keeps the minimum: the window grows back to it.
                            SDL_SetWindowSize(window_, std::max(e.window.data1, minW_),
                                              std::max(e.window.data2, minH_));
                            break;
                        } else if (!(f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                          SDL_WINDOW_MAXIMIZED)) &&
                                   e.window.data1 > 0 && e.window.data2 > 0) {
                            windowedW_ = e.window.data1;
                            windowedH_ = e.window.data2;
                        }
                        reportSize_ = true;
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    pe.type = PlatformEvent::Type::Background;
                    out.push_back(pe);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    pe.type = PlatformEvent::Type::Foreground;
                    out.push_back(pe);
                    break;
                default: break;
            }
        }
        if (reportSize_ && renderer_) {
            reportSize_ = false;
            PlatformEvent pe;
            pe.type = PlatformEvent::Type::Resized;
            SDL_GetRendererOutputSize(renderer_, &pe.width, &pe.height);
            if (pe.width > 0 && pe.height > 0) out.push_back(pe);
        }
    }

    void present() override {
        if (renderer_) SDL_RenderPresent(renderer_);
    }

    double now() override {
        return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    }

    void delay(double seconds) override {
        // A sleep only, never a spin: rounded up to the next millisecond, so that the loop
        // does not wake just before a step is due and turn round empty-handed; the fixed-step
        // loop absorbs the late wake-up.
        if (seconds <= 0) return;
        SDL_Delay(static_cast<Uint32>(std::ceil(seconds * 1000.0)));
    }

private:
    /// Software GL makes its drawing routine for a kind of drawing the first time it is asked
    /// for (milliseconds each): the fade's blended fill, otherwise first met in the first frame
    /// of a scene change, is drawn once here, before the first frame, into a buffer the first
    /// frame clears.
    void warmUp() {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 1);
        const SDL_FRect dot = {0, 0, 1, 1};
        SDL_RenderFillRectF(renderer_, &dot);
        SDL_RenderFlush(renderer_);
    }

    /// Fullscreen where the window manager can do it; otherwise (no manager, or one without
    /// EWMH fullscreen) a borderless window of the display's size. What the window was (its
    /// place, size and whether it was maximised) is kept for leaving it.
    void enterFullscreen() {
        restoreMaximised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
        SDL_GetWindowPosition(window_, &restore_.x, &restore_.y);
        restore_.w = windowedW_;
        restore_.h = windowedH_;
        fullscreen_ = true;
        if (sdl::windowManagerDoesFullscreen(window_)) {
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return;
            log(LOG_WARN, "host", "cannot change fullscreen: %s", SDL_GetError());
        }
        SDL_Rect display;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
            log(LOG_WARN, "host", "cannot change fullscreen: %s", SDL_GetError());
            fullscreen_ = false;
            return;
        }
        if (restoreMaximised_) SDL_RestoreWindow(window_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        borderless_ = true;
    }
    void leaveFullscreen() {
        fullscreen_ = false;
        if (borderless_) {
            borderless_ = false;
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, restore_.w, restore_.h);
            SDL_SetWindowPosition(window_, restore_.x, restore_.y);
        } else if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            log(LOG_WARN, "host", "cannot change fullscreen: %s", SDL_GetError());
        }
        if (restoreMaximised_) SDL_MaximizeWindow(window_);
    }

    std::string error_;
    bool videoUp_ = false, padsUp_ = false;
    bool fullscreen_ = false, reportSize_ = false;
    bool borderless_ = false;        // fullscreen as a borderless window of the display's size
    bool restoreMaximised_ = false;  // the window was maximised before fullscreen
    SDL_Rect restore_{0, 0, 0, 0};   // its place and size then, in window units
    int windowedW_ = 0, windowedH_ = 0;
    int minW_ = 0, minH_ = 0;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    /// Each pad's left stick as d-pad directions (left-right, up-down).
    std::map<SDL_JoystickID, std::array<int, 2>> sticks_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace
}  // namespace platform

namespace sdl {
std::unique_ptr<platform::Platform> makeWindowed() { return std::make_unique<platform::WindowedPlatform>(); }
void usePhoneWindow(bool on) { platform::g_phoneWindow = on; }
}  // namespace sdl

}  // namespace eng
