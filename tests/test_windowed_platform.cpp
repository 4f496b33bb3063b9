// The windowed platform inside this process, in a real window of an X server of its own (Xvfb,
// no window manager unless a test starts openbox): fingers pushed as SDL events, the phone's
// window, the smallest window, fullscreen, the picture set after a resize and the pictures
// after the renderer lost them.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Constants.h"
#include "GameApp.h"
#include "TitleLayer.h"
#include "db_support.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Http.h"
#include "engine/Texture.h"
#include "engine/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/SdlBackend.h"
#include "support/XServer.h"


namespace {

namespace fs = std::filesystem;
using eng::platform::PlatformEvent;

// The test's X screen.
constexpr int kDisplayW = 1280, kDisplayH = 1024;

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

/// An Xvfb of this test program's own, with no window manager; SDL's video driver is left to
/// choose.
xtest::XServer& xserver() {
    xtest::XServer& x = xtest::XServer::get({kDisplayW, kDisplayH, nullptr, {"xdotool"}});
    unsetenv("SDL_VIDEODRIVER");
    return x;
}

#define NEED_X() NEED_X_SERVER(xserver())

/// The one window this process has open.
SDL_Window* openWindow() {
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
    return found;
}

/// A window manager on the test's display while it lives (openbox: it minimises and restores
/// as desktops do).
class WindowManager {
public:
    WindowManager() : up_(xserver().useWindowManager("openbox")) {}
    ~WindowManager() { xserver().useWindowManager(nullptr); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool up() const { return up_; }

private:
    bool up_;
};

bool haveOpenbox() { return xtest::onPath("openbox"); }

/// The real place and size of the window titled `title`, as the X server has it.
SDL_Rect xGeometry(const std::string& title) {
    SDL_Rect r{0, 0, 0, 0};
    const std::string cmd = "xdotool search --name '^" + title + "$' getwindowgeometry --shell %@ 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, p)) {
            if (std::strncmp(line, "X=", 2) == 0) r.x = std::atoi(line + 2);
            if (std::strncmp(line, "Y=", 2) == 0) r.y = std::atoi(line + 2);
            if (std::strncmp(line, "WIDTH=", 6) == 0) r.w = std::atoi(line + 6);
            if (std::strncmp(line, "HEIGHT=", 7) == 0) r.h = std::atoi(line + 7);
        }
        pclose(p);
    }
    return r;
}

/// The presses among the platform's events, after the window has settled.
std::vector<PlatformEvent> presses(eng::platform::Platform& p) {
    std::vector<PlatformEvent> events, out;
    p.pollEvents(events);
    for (const PlatformEvent& e : events)
        if (e.type == PlatformEvent::Type::Press) out.push_back(e);
    return out;
}

/// Drains what the window reports for `seconds` (its size, its first exposure).
void settle(eng::platform::Platform& p, double seconds = 0.2) {
    for (int i = 0; i < int(seconds * 100); ++i) {
        presses(p);
        pause(0.01);
    }
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event mouseDown(Uint32 which, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

struct Point {
    float x, y;
};

TEST(WindowedPlatform, EveryFingersPressIsOneTouchAtItsOwnPlaceAndNoTapCountsTwice) {
    NEED_X();
    auto platform = eng::sdl::makeWindowed();
    ASSERT_NE(platform->openView("fingers", 360, 640), nullptr) << platform->viewError();
    settle(*platform);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0") << "SDL makes no mouse press of a finger";

    struct Case {
        const char* what;
        std::vector<SDL_Event> events;  // pushed together: what one frame reads
        std::vector<Point> expected;    // the presses, in drawing pixels
    };
    const Case cases[] = {
        {"two fingers at once",
         {finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.75f, 0.25f)},
         {{90, 320}, {270, 160}}},
        {"a second finger while the first is held (finger 1 is still down)",
         {finger(SDL_FINGERMOTION, 1, 0.3f, 0.5f), finger(SDL_FINGERDOWN, 3, 0.5f, 0.9f)},
         {{180, 576}}},
        {"lifting fingers taps nothing", {finger(SDL_FINGERUP, 3, 0.5f, 0.9f), finger(SDL_FINGERUP, 1, 0.3f, 0.5f)}, {}},
        {"the mouse press SDL makes of a finger is the finger's tap", {mouseDown(SDL_TOUCH_MOUSEID, 90, 320)}, {}},
        {"the finger SDL makes of a mouse press is the press's tap",
         {finger(SDL_FINGERDOWN, 0, 0.25f, 0.5f, SDL_MOUSE_TOUCHID), mouseDown(0, 90, 320)},
         {{90, 320}}},
    };
    for (const Case& c : cases) {
        for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        const std::vector<PlatformEvent> got = presses(*platform);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.expected[i].x) << c.what << ", press " << i;
            EXPECT_FLOAT_EQ(got[i].y, c.expected[i].y) << c.what << ", press " << i;
        }
    }
}

// The desktop's window is resizable down to its minimum, and opens at least that big; the
// phone's is not resizable and asks for portrait before it is made.
TEST(WindowedPlatform, TheDesktopWindowHasAMinimumAndThePhonesIsPortraitAndFixed) {
    NEED_X();
    struct Case {
        const char* what;
        bool phone;
        bool resizable;
        int openW, openH, minW, minH;  // what is asked for
        int w, h;                      // the window it gets
    };
    const Case cases[] = {
        {"desktop", false, true, 30, 20, 320, 568, 320, 568},
        {"desktop, larger than the minimum", false, true, 360, 640, 320, 568, 360, 640},
        {"phone", true, false, 360, 640, 0, 0, 360, 640},
    };
    for (const Case& c : cases) {
        eng::sdl::usePhoneWindow(c.phone);
        auto platform = eng::sdl::makeWindowed();
        if (c.minW > 0) platform->setMinimumSize(c.minW, c.minH);
        ASSERT_NE(platform->openView("window", c.openW, c.openH), nullptr) << platform->viewError();
        settle(*platform);
        SDL_Window* window = openWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) != 0, c.resizable) << c.what;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
        ASSERT_TRUE(platform->windowSize(w, h));
        EXPECT_EQ(w, c.w) << c.what << ": the size kept";
        EXPECT_EQ(h, c.h) << c.what << ": the size kept";
        if (c.phone) {
            const char* orientations = SDL_GetHint(SDL_HINT_ORIENTATIONS);
            EXPECT_STREQ(orientations ? orientations : "(unset)", "Portrait");
        }
    }
    eng::sdl::usePhoneWindow(false);
}

// With no window manager nothing holds the window to its size hints: shrunk from outside, it
// grows back to its minimum, and the smaller size is never kept.
TEST(WindowedPlatform, AWindowShrunkBelowItsMinimumGrowsBackAndKeepsItsSize) {
    NEED_X();
    auto platform = eng::sdl::makeWindowed();
    platform->setMinimumSize(320, 568);
    ASSERT_NE(platform->openView("shrink", 400, 700), nullptr) << platform->viewError();
    settle(*platform);
    const std::string resize = "xdotool search --name '^shrink$' windowsize %@ 100 80";
    ASSERT_EQ(std::system(resize.c_str()), 0);
    settle(*platform);
    int w = 0, h = 0;
    SDL_GetWindowSize(openWindow(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 568);
    ASSERT_TRUE(platform->windowSize(w, h));
    EXPECT_EQ(w, 320) << "the size kept is the window's, at its minimum";
    EXPECT_EQ(h, 568);
}

// Fullscreen covers the display with a window manager that does it (openbox) and with none
// (a borderless window of the display's size), asked for before the window opens or after;
// leaving it gives back the window as it was, maximised included, and the size kept is the
// window's own.
TEST(WindowedPlatform, FullscreenCoversTheDisplayWithOrWithoutAWindowManagerAndLeavingItRestoresTheWindow) {
    NEED_X();
    struct Case {
        const char* what;
        bool manager, beforeOpening, maximised;
    };
    const Case cases[] = {
        {"no window manager, --fullscreen", false, true, false},
        {"no window manager, F11", false, false, false},
        {"openbox, --fullscreen", true, true, false},
        {"openbox, F11", true, false, false},
        {"openbox, F11 from maximised", true, false, true},
    };
    for (const Case& c : cases) {
        if (c.manager && !haveOpenbox()) {
            if (std::getenv("CI")) FAIL() << "openbox is not installed (bash tools/deps.sh)";
            continue;
        }
        std::unique_ptr<WindowManager> wm;
        if (c.manager) wm = std::make_unique<WindowManager>();
        auto platform = eng::sdl::makeWindowed();
        platform->setMinimumSize(320, 568);
        if (c.beforeOpening) platform->setFullscreen(true);
        ASSERT_NE(platform->openView("fullscreen", 360, 640), nullptr) << c.what << ": " << platform->viewError();
        settle(*platform, 0.5);
        SDL_Window* window = openWindow();
        if (c.maximised) {
            SDL_MaximizeWindow(window);
            settle(*platform, 0.5);
            ASSERT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) << c.what;
        }
        if (!c.beforeOpening) {
            platform->setFullscreen(true);
            settle(*platform, 0.5);
        }
        EXPECT_TRUE(platform->isFullscreen()) << c.what;
        SDL_Rect r = xGeometry("fullscreen");
        EXPECT_EQ(r.x, 0) << c.what;
        EXPECT_EQ(r.y, 0) << c.what;
        EXPECT_EQ(r.w, kDisplayW) << c.what << ": the X window covers the display";
        EXPECT_EQ(r.h, kDisplayH) << c.what << ": the X window covers the display";

        platform->setFullscreen(false);
        settle(*platform, 0.5);
        EXPECT_FALSE(platform->isFullscreen()) << c.what;
        r = xGeometry("fullscreen");
        if (c.maximised) {
            EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) << c.what << ": maximised again";
            EXPECT_GT(r.h, 640) << c.what;
        } else {
            EXPECT_EQ(r.w, 360) << c.what << ": the window as it was";
            EXPECT_EQ(r.h, 640) << c.what << ": the window as it was";
        }
        int w = 0, h = 0;
        ASSERT_TRUE(platform->windowSize(w, h));
        EXPECT_EQ(w, 360) << c.what << ": the size kept";
        EXPECT_EQ(h, 640) << c.what << ": the size kept";
    }
}

/// The game in a window of this process (the real windowed platform), on the title.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        NEED_X();
        char tmpl[] = "/tmp/blaze-reset-XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(dbtest::writeRow(dir_ + "/karakuri.db", 1, 5));
        eng::HostConfig cfg;
        cfg.offscreen = false;
        cfg.title = APP_NAME;
        cfg.frameWidth = frameW_;
        cfg.frameHeight = frameH_;
        cfg.resourceRoot = BLAZE_TEST_RESOURCES;
        cfg.dataDir = dir_;
        eng::Host& host = eng::Host::get();
        host.init(cfg);
        eng::Trace::get().setSink([this](const std::string& line) { trace_.push_back(line); });
        ASSERT_TRUE(host.openView()) << host.viewError();
        blaze_native_start(nullptr);
        app_ = eng::Application::getInstance();
        ASSERT_NE(app_, nullptr);
        host.launch(*app_);
    }
    void TearDown() override {
        eng::HttpClient::getInstance()->reset();
        eng::Host::get().shutdown();
        eng::Director::reset();
        delete app_;
        eng::FileUtils::getInstance()->reset();
        eng::SoundEffects::getInstance()->reset();
        eng::JniHelper::setBackend(nullptr);
        eng::Trace::get().setSink(nullptr);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Host::get().stepFrame();
    }
    bool until(const std::string& needle, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            for (const std::string& l : trace_)
                if (l.find(needle) != std::string::npos) return true;
            frames(1);
        }
        return false;
    }
    /// The frame as the window shows it, as RGBA pixels.
    std::vector<Uint8> shot(const std::string& name) {
        const std::string png = dir_ + "/" + name + ".png";
        if (!eng::Host::get().screenshot(png)) return {};
        SDL_Surface* raw = IMG_Load(png.c_str());
        if (!raw) return {};
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        std::vector<Uint8> out(static_cast<const Uint8*>(s->pixels),
                               static_cast<const Uint8*>(s->pixels) + s->pitch * s->h);
        SDL_FreeSurface(s);
        return out;
    }

    int frameW_ = 360, frameH_ = 640;
    std::string dir_;
    std::vector<std::string> trace_;
    eng::Application* app_ = nullptr;
};

/// A window too small for the high-resolution pictures.
class SmallGameWindow : public GameWindow {
protected:
    SmallGameWindow() {
        frameW_ = 320;
        frameH_ = 568;
    }
};

/// The share of bytes that differ by more than a little between two frames.
double differing(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += std::abs(int(a[i]) - int(b[i])) > 24;
    return double(n) / double(a.size());
}

// A phone that drops its GL context loses every picture on the graphics side; SDL then
// reports a reset. Here the pictures are really deleted (every GL texture name of the
// context), as a lost context would leave them, and the frame after the reset must look as
// before.
TEST_F(GameWindow, AfterTheRendererLosesItsPicturesTheNextFrameLooksAsBefore) {
    ASSERT_TRUE(until("\"layer\":\"TitleLayer\""));
    frames(90);  // the title's fade in is over
    SDL_Renderer* renderer = SDL_GetRenderer(openWindow());
    ASSERT_NE(renderer, nullptr);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
    if (std::strncmp(info.name, "opengl", 6) != 0) GTEST_SKIP() << "the renderer is " << info.name << ", not GL";
    using DeleteTextures = void (*)(int, const unsigned*);
    auto deleteTextures = reinterpret_cast<DeleteTextures>(SDL_GL_GetProcAddress("glDeleteTextures"));
    ASSERT_NE(deleteTextures, nullptr);

    const std::vector<Uint8> before = shot("before");
    ASSERT_FALSE(before.empty());
    std::vector<unsigned> names(4096);
    for (unsigned i = 0; i < names.size(); ++i) names[i] = i + 1;
    deleteTextures(int(names.size()), names.data());
    const std::vector<Uint8> lost = shot("lost");
    ASSERT_GT(differing(before, lost), 0.2) << "the pictures are gone from the graphics side";

    for (Uint32 type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
        deleteTextures(int(names.size()), names.data());
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        frames(1);
        EXPECT_LT(differing(before, shot("after")), 0.01) << "after event " << type;
    }
}

}  // namespace


namespace {

// Started below 640 pixels high the game draws the 1x pictures; once the window is made tall
// enough the next scene is drawn from the high-resolution ones, at the same size in points,
// even the pictures the scene before still holds.
TEST_F(SmallGameWindow, ThePictureSetFollowsTheWindowAtTheNextSceneChange) {
    ASSERT_TRUE(until("\"layer\":\"TitleLayer\""));
    frames(30);
    eng::TextureCache* cache = eng::Director::getInstance()->getTextureCache();
    const eng::Texture2D* small = cache->getTextureForKey("title_back.png");
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small->getPath().find("/normal/"), std::string::npos) << small->getPath();
    const eng::Size points = small->getContentSize();
    const int smallPixelsHigh = small->getPixelsHigh();  // freed with the scene that holds it

    SDL_SetWindowSize(openWindow(), 400, 710);
    frames(5);
    const eng::Texture2D* same = cache->getTextureForKey("title_back.png");
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same->getPath().find("/normal/"), std::string::npos) << "the running scene keeps its pictures";

    eng::Director::getInstance()->replaceScene(TitleLayer::scene());
    frames(90);
    const eng::Texture2D* large = cache->getTextureForKey("title_back.png");
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large->getPath().find("/Retina/"), std::string::npos) << large->getPath();
    EXPECT_EQ(large->getPixelsHigh(), 2 * smallPixelsHigh);
    EXPECT_FLOAT_EQ(large->getContentSize().width, points.width);
    EXPECT_FLOAT_EQ(large->getContentSize().height, points.height);
}

}  // namespace
