// The windowed backend: an SDL window with an accelerated renderer (vsync off), mouse presses,
// keys, window close and minimise/restore as platform events, and the wall clock.
#include <SDL.h>
#include <SDL_image.h>

#include "engine/Events.h"
#include "engine/Log.h"
#include "platform/Platform.h"

namespace eng {
namespace platform {

namespace {

// Several keys may share one engine code: Escape and the back key both give KEY_BACK. A key
// without a mapping still yields KEY_OTHER, so its press is reported rather than dropped.
int engineKeyCode(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return int(KeyCode::KEY_BACK);
        case SDLK_SPACE: return int(KeyCode::KEY_SPACE);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return int(KeyCode::KEY_ENTER);
        default: return int(KeyCode::KEY_OTHER);
    }
}

// Owns the SDL window and renderer and moves through three states: video not started, video up
// without a view, and view open. Methods test videoUp_, window_ or renderer_ before using what
// they stand for, so calls made before openView or after a failed start do nothing or report
// failure.
class WindowedPlatform : public Platform {
public:
    // A failed start is only logged. The object stays usable, but displayBounds, openView and
    // setClipboardText then fail.
    WindowedPlatform() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            log(LOG_ERROR, "host", "cannot start SDL video: %s", SDL_GetError());
        else
            videoUp_ = true;
    }
    ~WindowedPlatform() override {
        // The renderer draws into the window, so it goes first, and the video subsystem last. SDL
        // counts subsystem starts, so the quit runs only if the constructor's start succeeded.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool displayBounds(int& w, int& h) override {
        if (!videoUp_) return false;
        SDL_Rect usable;
        // Display 0 is the main one, and its usable bounds leave out areas such as a taskbar or
        // dock. On failure w and h keep the caller's values.
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
        w = usable.w;
        h = usable.h;
        return true;
    }

    void* openView(const std::string& title, int w, int h) override {
        // A repeated call returns the existing renderer and ignores the new title and size.
        if (renderer_) return renderer_;
        if (!videoUp_) return nullptr;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w, h, SDL_WINDOW_SHOWN);
        if (!window_) {
            log(LOG_ERROR, "host", "cannot open a %dx%d window: %s", w, h, SDL_GetError());
            return nullptr;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // A machine without accelerated drawing still gets a view through SDL's software renderer.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            log(LOG_ERROR, "host", "cannot make a renderer: %s", SDL_GetError());
            // Without a renderer the window is useless. Clearing window_ keeps the destructor from
            // destroying it twice and lets a later call try again from the start.
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        return renderer_;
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
        // SDL keeps its own copy of the icon, so the loaded surface is released here.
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
        // Drains SDL's whole queue, appending to `out` in arrival order without clearing it. An
        // event that matches no case, or breaks out before push_back, is discarded along with its
        // `pe`.
        while (SDL_PollEvent(&e)) {
            PlatformEvent pe;
            switch (e.type) {
                case SDL_QUIT:
                    pe.type = PlatformEvent::Type::Quit;
                    out.push_back(pe);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button != SDL_BUTTON_LEFT) break;
                    pe.type = PlatformEvent::Type::Press;
                    pe.x = float(e.button.x);
                    pe.y = float(e.button.y);
                    out.push_back(pe);
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // A held key makes SDL send repeated key-downs. Skipping them leaves one
                    // KeyDown and one KeyUp per press.
                    if (e.key.repeat) break;
                    pe.type = e.type == SDL_KEYDOWN ? PlatformEvent::Type::KeyDown
                                                    : PlatformEvent::Type::KeyUp;
                    pe.key = engineKeyCode(e.key.keysym.sym);
                    out.push_back(pe);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                        pe.type = PlatformEvent::Type::Background;
                        out.push_back(pe);
                    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                        pe.type = PlatformEvent::Type::Foreground;
                        out.push_back(pe);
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
    }

    void present() override {
        if (renderer_) SDL_RenderPresent(renderer_);
    }

    double now() override {
        // The counter's starting point is arbitrary, so only differences between two readings mean
        // anything.
        return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    }

    void delay(double seconds) override {
        if (seconds <= 0) return;
        // Sleep most of the wait, then spin the last millisecond for an even frame rhythm.
        const double end = now() + seconds;
        // The cast drops the fraction: a wait of 0.0105 s sleeps 9 ms and spins for about the last
        // 1.5 ms. Waits of 2 ms or less are spun entirely, because SDL_Delay may oversleep. If the
        // sleep overruns `end`, the loop exits at once.
        if (seconds > 0.002) SDL_Delay(Uint32((seconds - 0.001) * 1000));
        while (now() < end) {
        }
    }

private:
    // Set only when the constructor's SDL start succeeded; it decides whether the destructor must
    // undo that start.
    bool videoUp_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> makeWindowed() { return std::make_unique<WindowedPlatform>(); }

}  // namespace platform
}  // namespace eng
