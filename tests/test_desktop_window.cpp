// The desktop program in a real window: an X server of its own (Xvfb, with a small window
// manager for fullscreen), keys and clicks sent by xdotool, and the program's trace read as it
// runs. What only a window shows is checked here: the keyboard path from the title into a
// round, the letterbox after a resize and clicks through it, fullscreen, focus loss, the
// failure without a display, the game's speed when drawing is slow, a still screen drawn once
// and drawn again when uncovered, and a gamepad.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClearLayer.h"
#include "Constants.h"
#include "DesktopControls.h"
#include "GameApp.h"
#include "GameLayer.h"
#include "HelpLayer.h"
#include "Settings.h"
#include "db_support.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Http.h"
#include "engine/MenuFocus.h"
#include "engine/Trace.h"
#include "support/XServer.h"
#ifdef BLAZE_TEST_XDAMAGE
#include "support/WindowWatch.h"
#endif



namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBlaze = std::string(BLAZE_BINARY_DIR) + "/blaze";
const std::string kResources = BLAZE_TEST_RESOURCES;
constexpr int kScreenW = 1920, kScreenH = 2600;  // tall enough for the slow-drawing window

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

using xtest::environment;
using xtest::onPath;
using xtest::spawn;
using xtest::waitExit;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs a shell command with the test's display; its standard output.
std::string shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

/// One X server (with evilwm, the usual window manager) for the whole test program.
xtest::XServer& xserver() { return xtest::XServer::get({kScreenW, kScreenH, "evilwm", {"xdotool", "xwininfo"}}); }

#define NEED_X() NEED_X_SERVER(xserver())

/// The program running in a window of the test's X server, with its trace in a file.
class Game {
public:
    /// Starts with a fresh data directory whose saved progress opens on the title. `env`:
    /// NAME=VALUE added to the program's environment; `cpu` >= 0 keeps it on that one core.
    /// `visits` 0 is the first launch, which opens on the help page.
    explicit Game(std::vector<std::string> flags = {}, std::vector<std::string> env = {}, int cpu = -1,
                  int visits = 5)
        : env_(std::move(env)), cpu_(cpu) {
        char tmpl[] = "/tmp/blaze-window-XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
        if (visits > 0) dbtest::writeRow(dir_ + "/karakuri.db", 1, visits);
        start(std::move(flags));
    }
    ~Game() {
        stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// (Re)starts the program in the same data directory.
    void start(std::vector<std::string> flags) {
        std::vector<std::string> argv;
        if (cpu_ >= 0) argv = {"taskset", "-c", std::to_string(cpu_)};
        argv.insert(argv.end(), {kBlaze, "--data-dir", dir_, "--resources", kResources, "--trace",
                                 "--no-browser", "--seed", "1"});
        argv.insert(argv.end(), flags.begin(), flags.end());
        std::vector<std::string> add = {"SDL_AUDIODRIVER=dummy", "DISPLAY=" + xserver().display()};
        add.insert(add.end(), env_.begin(), env_.end());
        started_ = Clock::now();
        pid_ = spawn(argv, environment({"SDL_VIDEODRIVER", "DISPLAY"}, add), file("trace.txt"), file("err.txt"));
        window_.clear();
    }
    /// Ends the program as closing the window would; its exit status (-1: it did not end).
    int stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        const int rc = waitExit(pid_, 10);
        if (rc < 0) {
            kill(pid_, SIGKILL);
            waitExit(pid_, 5);
        }
        pid_ = -1;
        return rc;
    }
    int waitForExit(double seconds) {
        const int rc = waitExit(pid_, seconds);
        if (rc >= 0) pid_ = -1;
        return rc;
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    std::string trace() const { return readFile(file("trace.txt")); }
    std::size_t count(const std::string& needle) const {
        const std::string t = trace();
        std::size_t n = 0;
        for (std::size_t at = t.find(needle); at != std::string::npos; at = t.find(needle, at + 1)) ++n;
        return n;
    }
    /// Waits until the trace holds `needle` at least `times` times.
    bool waitFor(const std::string& needle, std::size_t times = 1, double seconds = 20) {
        const auto start = Clock::now();
        while (secondsSince(start) < seconds) {
            if (count(needle) >= times) return true;
            pause(0.02);
        }
        return false;
    }
    /// The X window of the program (waits for it to show).
    const std::string& window() {
        const auto start = Clock::now();
        while (window_.empty() && secondsSince(start) < 20) {
            std::istringstream ids(shell("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
            ids >> window_;
            if (window_.empty()) pause(0.05);
        }
        return window_;
    }
    void key(const std::string& keys) { shell("xdotool key --delay 40 --window " + window() + " " + keys); }
    /// The window's title.
    std::string title() {
        std::string t = shell("xdotool getwindowname " + window());
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        return t;
    }
    void click(int x, int y) {
        shell("xdotool mousemove --window " + window() + " " + std::to_string(x) + " " + std::to_string(y) +
              " click 1");
    }
    /// The window's size in pixels.
    std::pair<int, int> size() {
        std::istringstream g(shell("xdotool getwindowgeometry --shell " + window()));
        int w = 0, h = 0;
        for (std::string line; std::getline(g, line);) {
            if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
        }
        return {w, h};
    }
    bool waitForSize(int w, int h, double seconds = 10) {
        const auto start = Clock::now();
        while (secondsSince(start) < seconds) {
            if (size() == std::make_pair(w, h)) return true;
            pause(0.05);
        }
        return false;
    }
    Clock::time_point started() const { return started_; }

private:
    std::vector<std::string> env_;
    int cpu_ = -1;
    std::string dir_;
    pid_t pid_ = -1;
    std::string window_;
    Clock::time_point started_;
};

const std::string kCursor = std::string("\"file\":\"") + SE_CURSOR + "\"";
const std::string kJump = std::string("\"file\":\"") + SE_JUMP + "\"";

bool isBlack(const SDL_Color& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

SDL_Color pixel(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return SDL_Color{p[0], p[1], p[2], p[3]};
}

TEST(DesktopWindow, KeyboardTakesThePlayerFromTheTitleIntoARoundAndAJump) {
    NEED_X();
    Game g({"--window", "360x640"}, {}, -1, 0);
    ASSERT_TRUE(g.waitFor("\"layer\":\"HelpLayer\"")) << g.trace();
    ASSERT_FALSE(g.window().empty());
    pause(0.6);
    g.key("Return");  // the help page has no buttons: enter taps it, as a finger would
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\"")) << g.trace();
    pause(0.6);
    g.key("Return");  // the start button has the focus
    ASSERT_TRUE(g.waitFor("\"layer\":\"SelectLayer\"")) << g.trace();
    pause(0.5);       // a scene takes keys once it has been on screen for a moment
    g.key("Return");  // round 1, the newest open round
    ASSERT_TRUE(g.waitFor("\"layer\":\"GameLayer\"")) << g.trace();
    pause(0.6);  // the fade into the round ends
    const std::size_t clicks = g.count(kCursor);
    g.key("space");
    EXPECT_TRUE(g.waitFor(kJump)) << "space jumps";
    pause(0.2);
    EXPECT_EQ(g.count(kCursor), clicks) << "space no longer pauses";
    g.key("p");
    EXPECT_TRUE(g.waitFor(kCursor, clicks + 1)) << "P presses the pause button";
    g.key("Return");  // the dialog opens on playing on
    EXPECT_TRUE(g.waitFor(kCursor, clicks + 2)) << "enter plays on";
    pause(0.2);
    // Another window takes the keys: the round pauses as the pause button pauses it.
    shell("xdotool windowfocus --sync $(xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p')");
    EXPECT_TRUE(g.waitFor(kCursor, clicks + 3)) << "focus loss pauses the round";
    EXPECT_EQ(g.count("\"layer\":\"TitleLayer\""), 1u) << "nothing left the round";
    EXPECT_EQ(g.count("\"layer\":\"GameLayer\""), 1u) << "nothing left the round";
    EXPECT_EQ(g.stop(), 0);
    EXPECT_TRUE(g.waitFor("\"type\":\"exit\"", 1, 1)) << g.trace();
}

// The key table of each scene, played in a real window. Each class of key (jump, pause,
// confirm, back, unmapped, modifier) is pressed where it must do nothing, and then where it
// acts; what happened is read off the trace: clicks, jumps, scene changes, the quit question.
const std::string kAsked = "asked whether to quit";
const std::string kScene = "\"type\":\"scene\"";
/// Keys that mean nothing in any scene: unmapped keys and the modifiers on their own.
const std::string kIdleKeys = "z Tab BackSpace shift ctrl alt super";

/// What the trace shows of the keys' effects; equal before and after keys that do nothing.
struct Effects {
    std::size_t clicks, jumps, scenes, asked;
    bool operator==(const Effects& o) const {
        return clicks == o.clicks && jumps == o.jumps && scenes == o.scenes && asked == o.asked;
    }
};
Effects effects(const Game& g) { return {g.count(kCursor), g.count(kJump), g.count(kScene), g.count(kAsked)}; }
std::ostream& operator<<(std::ostream& o, const Effects& e) {
    return o << e.clicks << " clicks, " << e.jumps << " jumps, " << e.scenes << " scenes, " << e.asked << " asked";
}

/// Sends `keys` and checks that nothing happened.
void expectNothing(Game& g, const std::string& keys, const std::string& where) {
    const Effects before = effects(g);
    g.key(keys);
    pause(0.3);
    EXPECT_EQ(effects(g), before) << where << ": " << keys;
}

TEST(DesktopKeys, InARoundOnlyTheJumpKeysJumpAndOnlyThePauseKeysPauseAndCloseTheDialog) {
    NEED_X();
    Game g({"--window", "360x640", "--round", "1"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"GameLayer\""));
    pause(0.5);
    expectNothing(g, kIdleKeys + " Return Down Left", "in play");
    g.key("space");
    EXPECT_TRUE(g.waitFor(kJump, 1, 2)) << "space jumps";
    pause(0.8);  // back on the ground
    g.key("w");
    EXPECT_TRUE(g.waitFor(kJump, 2, 2)) << "W jumps";
    EXPECT_EQ(g.count(kCursor), 0u);
    std::size_t clicks = 0;
    for (const char* pauseKey : {"p", "Escape"}) {
        g.key(pauseKey);
        EXPECT_TRUE(g.waitFor(kCursor, ++clicks, 2)) << pauseKey << " pauses";
        expectNothing(g, kIdleKeys + " w", std::string("paused by ") + pauseKey);
        g.key(pauseKey);
        EXPECT_TRUE(g.waitFor(kCursor, ++clicks, 2)) << pauseKey << " closes the dialog it opened";
        pause(0.2);
        EXPECT_EQ(g.count(kCursor), clicks) << "and nothing more";
    }
    EXPECT_EQ(g.count(kScene), 1u) << "the round went on throughout";
    EXPECT_EQ(g.stop(), 0);
}

TEST(DesktopKeys, OnTheResultJumpKeysAndEnterRetryEscapeLeavesOtherKeysDoNothing) {
    NEED_X();
    Game g({"--window", "360x640", "--round", "1"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"GameLayer\""));
    for (const char* retryKey : {"w", "Return", "space"}) {
        pause(0.5);
        g.key("p");
        pause(0.2);
        g.key("Right Return");  // gives the round up
        const std::size_t results = g.count("\"layer\":\"ResultLayer\"") + 1;
        ASSERT_TRUE(g.waitFor("\"layer\":\"ResultLayer\"", results)) << g.trace();
        // A jump hammered as the scene appears does not press its buttons.
        expectNothing(g, "space", std::string("the result's first moment, before ") + retryKey);
        EXPECT_EQ(g.title(), "blaze") << "no banner in the title bar";
        expectNothing(g, kIdleKeys + " p", "the result");
        const std::size_t rounds = g.count("\"layer\":\"GameLayer\"");
        g.key(retryKey);
        EXPECT_TRUE(g.waitFor("\"layer\":\"GameLayer\"", rounds + 1)) << retryKey << " retries";
        EXPECT_EQ(g.count("\"layer\":\"TitleLayer\""), 0u);
    }
    pause(0.5);
    g.key("p");
    pause(0.2);
    g.key("Right Return");
    ASSERT_TRUE(g.waitFor("\"layer\":\"ResultLayer\"", 4));
    pause(0.5);
    g.key("Escape");
    EXPECT_TRUE(g.waitFor("\"layer\":\"TitleLayer\"")) << "Escape leaves for the title";
    EXPECT_EQ(g.stop(), 0);
}

TEST(DesktopKeys, EscapeOnTheTitleAsksBeforeQuittingWithNoAsTheDefault) {
    NEED_X();
    Game g({"--window", "360x640"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    pause(0.5);
    expectNothing(g, kIdleKeys + " p w", "the title");
    g.key("Escape");
    EXPECT_TRUE(g.waitFor(kAsked, 1, 2));
    expectNothing(g, kIdleKeys + " p w", "the question");
    g.key("Escape");  // Back again: the question closes
    EXPECT_TRUE(g.waitFor(kCursor, 1, 2));
    g.key("Escape");
    EXPECT_TRUE(g.waitFor(kAsked, 2, 2));
    g.key("Return");  // "いいえ", where the keys start
    EXPECT_TRUE(g.waitFor(kCursor, 2, 2));
    pause(0.3);
    EXPECT_EQ(g.waitForExit(0.1), -1) << "still running";
    g.key("Escape");
    EXPECT_TRUE(g.waitFor(kAsked, 3, 2));
    g.key("Right Return");  // "はい"
    EXPECT_EQ(g.waitForExit(5), 0);
}

TEST(DesktopKeys, EscapeClosesTheReviewRequestAndEscapeOnTheHelpPageDoesNotQuit) {
    NEED_X();
    {
        Game g({"--window", "360x640"}, {}, -1, 3);  // the fourth launch shows the review request
        ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
        pause(0.5);
        g.key("Escape");
        pause(0.3);
        EXPECT_EQ(g.count(kAsked), 0u) << "the first Escape is the request's";
        g.key("Escape");
        EXPECT_TRUE(g.waitFor(kAsked, 1, 2)) << "the request is gone: Escape asks about quitting";
        EXPECT_EQ(g.stop(), 0);
    }
    Game g({"--window", "360x640"}, {}, -1, 0);  // the first launch opens on the help page
    ASSERT_TRUE(g.waitFor("\"layer\":\"HelpLayer\""));
    pause(0.5);
    expectNothing(g, kIdleKeys + " p w", "the help page");
    g.key("Escape");
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    pause(0.5);
    g.key("Escape");
    EXPECT_TRUE(g.waitFor(kAsked, 1, 2));
    EXPECT_EQ(g.waitForExit(0.3), -1) << "Escape twice did not quit";
    EXPECT_EQ(g.stop(), 0);
}

TEST(DesktopKeys, TheRoundSelectTakesNoKeyInItsFirstMomentAndOnlyItsOwnAfter) {
    NEED_X();
    Game g({"--window", "360x640"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    pause(0.5);
    g.key("Return");
    ASSERT_TRUE(g.waitFor("\"layer\":\"SelectLayer\""));
    expectNothing(g, "Return", "the select's first moment");
    pause(0.3);
    expectNothing(g, kIdleKeys + " p w", "the round select");
    g.key("Escape");
    EXPECT_TRUE(g.waitFor("\"layer\":\"TitleLayer\"", 2));
    EXPECT_EQ(g.stop(), 0);
}

// Minimising a round pauses it as focus loss does: the round comes back with the pause
// dialog up, and nothing ran while the window was away.
TEST(DesktopWindow, MinimisingARoundPausesIt) {
    NEED_X();
    // evilwm does not iconify: openbox does, as a desktop's window manager would.
    struct Manager {
        bool ok = xserver().useWindowManager("openbox");
        ~Manager() { xserver().useWindowManager("evilwm"); }
    } manager;
    if (!manager.ok) {
        if (std::getenv("CI")) FAIL() << "openbox is not installed (bash tools/deps.sh)";
        GTEST_SKIP() << "openbox is not installed (bash tools/deps.sh)";
    }
    Game g({"--window", "360x640", "--round", "1"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"GameLayer\""));
    shell("xdotool windowactivate --sync " + g.window());
    pause(0.3);
    shell("xdotool windowminimize --sync " + g.window());
    pause(0.5);
    EXPECT_EQ(g.count(kCursor), 0u) << "nothing runs while minimised";
    shell("xdotool windowmap --sync " + g.window() + "; xdotool windowactivate --sync " + g.window());
    EXPECT_TRUE(g.waitFor(kCursor, 1, 3)) << "the round comes back paused";
    pause(0.3);
    EXPECT_EQ(g.count(kCursor), 1u);
    // Paused: a second's wait brings no miss and no scene change.
    const std::size_t scenes = g.count("\"type\":\"scene\"");
    pause(1.0);
    EXPECT_EQ(g.count("\"type\":\"scene\""), scenes);
    g.key("p");  // the pause key plays on
    EXPECT_TRUE(g.waitFor(kCursor, 2, 2));
    EXPECT_EQ(g.stop(), 0);
}

#ifdef BLAZE_TEST_XDAMAGE
// A still screen is drawn once, not sixty times a second; another window laid over it and
// taken away leaves the game's picture, not a hole; a round in play shows every frame.
TEST(DesktopWindow, AStillTitleIsDrawnOnceAndAgainWhenUncoveredAndARoundEveryFrame) {
    NEED_X();
    Game g({"--window", "360x640"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    pause(0.5);
    WindowWatch w(xserver().display(), g.window());
    ASSERT_TRUE(w.ok()) << "no Damage extension";
    EXPECT_LE(w.framesIn(1.0), 1) << "frames shown in a second of the still title";
    const unsigned long before = w.pixelAt(180, 320);
    EXPECT_GT(before & 0xf8f8f8, 0u) << "the title is not black";
    w.cover(0.3);
    pause(0.5);
    EXPECT_EQ(w.pixelAt(180, 320), before) << "the title again after the cover went";
    EXPECT_EQ(g.stop(), 0);

    Game round({"--window", "360x640", "--round", "1"});
    ASSERT_TRUE(round.waitFor("\"layer\":\"GameLayer\""));
    pause(0.3);
    WindowWatch r(xserver().display(), round.window());
    ASSERT_TRUE(r.ok());
    // A wide bound: a slow machine under the sanitizers draws fewer than 60, a still one none.
    EXPECT_GE(r.framesIn(1.0), 10) << "frames shown in a second of a round";
    EXPECT_EQ(round.stop(), 0);
}
#endif

TEST(DesktopWindow, AResizedWindowIsLetterboxedAndClicksMapThroughTheBars) {
    NEED_X();
    const std::string script = "/tmp/blaze-window-shot-" + std::to_string(getpid()) + ".txt";
    const std::string png = "/tmp/blaze-window-shot-" + std::to_string(getpid()) + ".png";
    std::ofstream(script) << "180 screenshot " << png << "\n";
    Game g({"--window", "360x640", "--script", script});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    shell("xdotool windowsize --sync " + g.window() + " 900 700");
    ASSERT_TRUE(g.waitForSize(900, 700));
    const auto start = Clock::now();
    while (!fs::exists(png) && secondsSince(start) < 20) pause(0.05);
    pause(0.3);
    // 700 / 568 pixels a point: the picture is 394 wide, with a black bar of 253 each side.
    SDL_Surface* raw = IMG_Load(png.c_str());
    std::remove(script.c_str());
    std::remove(png.c_str());
    ASSERT_NE(raw, nullptr) << "no screenshot";
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(shot->w, 900);
    EXPECT_EQ(shot->h, 700);
    for (int y : {20, 350, 680}) {
        EXPECT_TRUE(isBlack(pixel(shot, 100, y))) << "left bar at y " << y;
        EXPECT_TRUE(isBlack(pixel(shot, 245, y))) << "left bar edge at y " << y;
        EXPECT_FALSE(isBlack(pixel(shot, 265, y))) << "picture edge at y " << y;
        EXPECT_FALSE(isBlack(pixel(shot, 450, y))) << "picture at y " << y;
        EXPECT_TRUE(isBlack(pixel(shot, 800, y))) << "right bar at y " << y;
    }
    SDL_FreeSurface(shot);
    // A click on the bar beside the start button does nothing; on the button it starts.
    g.click(120, 400);
    pause(0.4);
    EXPECT_EQ(g.count(kCursor), 0u);
    g.click(450, 400);
    EXPECT_TRUE(g.waitFor("\"layer\":\"SelectLayer\""));
    EXPECT_EQ(g.stop(), 0);
    EXPECT_NE(readFile(g.file("settings.ini")).find("window=900x700"), std::string::npos)
        << readFile(g.file("settings.ini"));
}

TEST(DesktopWindow, TheFirstWindowFillsNineTenthsOfTheDisplayHeightInTheGamesShape) {
    NEED_X();
    Game g;
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    const int h = kScreenH * 9 / 10, w = h * 320 / 568;
    EXPECT_TRUE(g.waitForSize(w, h)) << g.size().first << "x" << g.size().second;
    EXPECT_EQ(g.stop(), 0);
}

// The window never gets smaller than the game at one pixel a point, and no smaller size is
// remembered: a 30x20 size left in the settings file is not used.
TEST(DesktopWindow, TheWindowKeepsAMinimumSizeAndNoSmallerOneIsRemembered) {
    NEED_X();
    Game g({"--window", "360x640"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    EXPECT_EQ(g.stop(), 0);
    std::ofstream(g.file("settings.ini")) << "window=30x20\n";
    g.start({});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    const int h = kScreenH * 9 / 10, w = h * 320 / 568;
    EXPECT_TRUE(g.waitForSize(w, h)) << "the default size, not 30x20: " << g.size().first << "x" << g.size().second;
    shell("xdotool windowsize --sync " + g.window() + " 100 100");
    pause(0.5);
    EXPECT_GE(g.size().first, 320);
    EXPECT_GE(g.size().second, 568);
    EXPECT_EQ(g.stop(), 0);
    const std::string ini = readFile(g.file("settings.ini"));
    EXPECT_EQ(ini.find("window=100x100"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("window=30x20"), std::string::npos) << ini;
}

TEST(DesktopWindow, FullscreenFlagStartsInFullscreen) {
    NEED_X();
    Game g({"--window", "360x640", "--fullscreen"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    EXPECT_TRUE(g.waitForSize(kScreenW, kScreenH)) << g.size().first << "x" << g.size().second;
    EXPECT_EQ(g.stop(), 0);
    const std::string ini = readFile(g.file("settings.ini"));
    EXPECT_NE(ini.find("fullscreen=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("window=360x640"), std::string::npos) << "the size outside fullscreen: " << ini;
}

TEST(DesktopWindow, F11AndAltEnterToggleFullscreenAndTheChoiceIsRemembered) {
    NEED_X();
    Game g({"--window", "360x640"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    ASSERT_TRUE(g.waitForSize(360, 640));
    g.key("F11");
    EXPECT_TRUE(g.waitForSize(kScreenW, kScreenH)) << "fullscreen: " << g.size().first << "x" << g.size().second;
    EXPECT_EQ(g.count(kCursor), 0u) << "F11 reaches no button";
    EXPECT_EQ(g.stop(), 0);
    EXPECT_NE(readFile(g.file("settings.ini")).find("fullscreen=1"), std::string::npos);

    g.start({});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    EXPECT_TRUE(g.waitForSize(kScreenW, kScreenH)) << "starts fullscreen again";
    g.key("alt+Return");
    EXPECT_TRUE(g.waitForSize(360, 640)) << "back to the remembered window";
    pause(0.3);
    EXPECT_EQ(g.count(kCursor), 0u) << "Alt+Enter presses no button";
    EXPECT_EQ(g.stop(), 0);
    EXPECT_NE(readFile(g.file("settings.ini")).find("fullscreen=0"), std::string::npos);
}

TEST(DesktopWindow, MuteAndVolumeKeysAreKeptInTheSettingsFile) {
    NEED_X();
    Game g({"--window", "360x640"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    g.key("m minus minus");
    pause(0.5);
    EXPECT_EQ(g.stop(), 0);
    const std::string ini = readFile(g.file("settings.ini"));
    EXPECT_NE(ini.find("mute=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("volume=80"), std::string::npos) << ini;
    EXPECT_EQ(g.count(kCursor), 0u);
}

// The options screen in a window: the keys choose a new jump key, the mouse turns the volume
// down (its sample sounds), and after a restart both still hold: the new key jumps, the old
// one does nothing.
TEST(DesktopWindow, TheOptionsScreenRebindsJumpAndSetsTheVolumeAndBothOutliveARestart) {
    NEED_X();
    Game g({"--window", "320x568"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    pause(0.6);
    g.key("o");
    ASSERT_TRUE(g.waitFor("options shown")) << g.trace();
    // From the sound switch down the left column of buttons to the jump key, and choose it.
    g.key("Down Down Down Down Down Return");
    pause(0.3);
    g.key("z");
    ASSERT_TRUE(g.waitFor("key_jump is now Z")) << g.trace();
    // The volume's minus button (design point 222, 432), through the window's letterbox.
    const auto [w, h] = g.size();
    const double scale = std::min(w / 320.0, h / 568.0);
    const int x = int(w / 2.0 + (222 - 160) * scale), y = int(h / 2.0 - (432 - 284) * scale);
    const std::size_t clicks = g.count(kCursor);
    g.click(x, y);
    ASSERT_TRUE(g.waitFor("volume 90%")) << g.trace();
    EXPECT_TRUE(g.waitFor(kCursor, clicks + 1)) << "a sample at the new volume";
    g.key("Escape");
    ASSERT_TRUE(g.waitFor("options closed"));
    EXPECT_EQ(g.count("asked whether to quit"), 0u);
    EXPECT_EQ(g.stop(), 0);
    const std::string ini = readFile(g.file("settings.ini"));
    EXPECT_NE(ini.find("key_jump=Z"), std::string::npos) << ini;
    EXPECT_NE(ini.find("volume=90"), std::string::npos) << ini;

    g.start({"--window", "320x568", "--round", "1"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"GameLayer\""));
    EXPECT_TRUE(g.waitFor("volume 90%")) << "the volume came back";
    pause(0.6);
    g.key("space");
    pause(0.3);
    EXPECT_EQ(g.count(kJump), 0u) << "the old jump key does nothing";
    EXPECT_EQ(g.count(kCursor), 0u) << "nor does it pause";
    g.key("z");
    EXPECT_TRUE(g.waitFor(kJump)) << "the chosen key jumps";
    EXPECT_EQ(g.stop(), 0);
}

// The options' window buttons: the size button gives the next size offered, the fullscreen
// button goes fullscreen, and settings.ini has both at once.
TEST(DesktopWindow, TheOptionsScreenSizesTheWindowAndGoesFullscreen) {
    NEED_X();
    Game g({"--window", "320x568"});
    ASSERT_TRUE(g.waitFor("\"layer\":\"TitleLayer\""));
    pause(0.6);
    g.key("o");
    ASSERT_TRUE(g.waitFor("options shown")) << g.trace();
    g.key("Down Down Down Return");  // sound, volume, fullscreen, window size
    EXPECT_TRUE(g.waitForSize(480, 852)) << "1x is followed by 1.5x";
    pause(0.3);
    EXPECT_NE(readFile(g.file("settings.ini")).find("window=480x852"), std::string::npos)
        << readFile(g.file("settings.ini"));
    g.key("Up Return");  // fullscreen
    const auto start = Clock::now();
    while (readFile(g.file("settings.ini")).find("fullscreen=1") == std::string::npos && secondsSince(start) < 10)
        pause(0.05);
    EXPECT_NE(readFile(g.file("settings.ini")).find("fullscreen=1"), std::string::npos);
    EXPECT_TRUE(g.waitForSize(kScreenW, kScreenH)) << "the window fills the screen";
    EXPECT_EQ(g.stop(), 0);
}

TEST(DesktopWindow, WithoutADisplayOneLineSaysSoAndTheProgramEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> drop, add;
    };
    // The last case is a bare machine: no display, no runtime directory, no sound device, so
    // that every library SDL might probe has something to complain about.
    const Case cases[] = {
        {"no DISPLAY", {"DISPLAY", "SDL_VIDEODRIVER"}, {"SDL_AUDIODRIVER=dummy"}},
        {"dummy driver", {"SDL_VIDEODRIVER"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}},
        {"offscreen driver", {"SDL_VIDEODRIVER"}, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}},
        {"nothing at all", {"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"}, {}},
    };
    for (const Case& c : cases) {
        char tmpl[] = "/tmp/blaze-nodisplay-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        const std::vector<std::string>& add = c.add;
        const auto start = Clock::now();
        const pid_t pid = spawn({kBlaze, "--data-dir", dir, "--resources", kResources},
                                environment(c.drop, add), "", dir + "/err.txt");
        const int rc = waitExit(pid, 10);
        const double took = secondsSince(start);
        if (rc < 0) kill(pid, SIGKILL), waitExit(pid, 5);
        EXPECT_EQ(rc, 1) << c.what;
        EXPECT_LT(took, 5.0) << c.what;
        std::string blazeLines;
        std::istringstream err(readFile(dir + "/err.txt"));
        int n = 0;
        std::string foreign;  // lines that are neither the program's nor the game's log
        for (std::string line; std::getline(err, line);) {
            if (line.rfind("blaze:", 0) == 0)
                ++n, blazeLines += line;
            else if (!(line.size() > 2 && std::strchr("VDIWEF", line[0]) && line[1] == '/'))
                foreign += line + "\n";
        }
        EXPECT_EQ(n, 1) << c.what << ": " << readFile(dir + "/err.txt");
        EXPECT_EQ(foreign, "") << c.what << ": libraries' noise";
        EXPECT_EQ(readFile(dir + "/err.txt"), blazeLines + "\n") << c.what << ": one line and nothing else";
        EXPECT_NE(blazeLines.find("no display"), std::string::npos) << c.what << ": " << blazeLines;
        EXPECT_FALSE(fs::exists(dir + "/settings.ini")) << c.what << ": nothing written";
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

// A large window drawn by the software renderer on one core takes about 70 ms a frame; the
// game still takes 6 s of wall time for 360 steps (one step per drawn frame would take ~25 s).
TEST(DesktopWindow, SlowDrawingDoesNotSlowTheGame) {
    NEED_X();
    cpu_set_t cpus;
    int cpu = 0;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        for (int i = CPU_SETSIZE - 1; i >= 0; --i)
            if (CPU_ISSET(i, &cpus)) cpu = i;
    const std::string script = "/tmp/blaze-window-quit-" + std::to_string(getpid()) + ".txt";
    std::ofstream(script) << "360 quit\n";
    Game g({"--window", "1440x2560", "--script", script}, {"LP_NUM_THREADS=1"}, cpu);
    ASSERT_TRUE(g.waitFor("\"type\":\"scene\"", 1, 20)) << g.trace();
    const auto firstFrame = Clock::now();
    const int rc = g.waitForExit(60);
    const double wall = secondsSince(firstFrame);
    std::remove(script.c_str());
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(g.trace().find("\"frame\":360,\"type\":\"exit\"") != std::string::npos) << g.trace().substr(0, 400);
    // 6 s of game time: a wide bound around it (a loaded machine only adds a little).
    EXPECT_GT(wall, 6.0 * 0.8);
    EXPECT_LT(wall, 6.0 * 1.6) << "the game ran slower than the clock";
}

// A gamepad plugged in while the game runs (SDL's virtual joystick, inside this process, on
// the real windowed platform): A starts, A picks the round, A jumps, Start pauses, B is Back.
class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        NEED_X();
        char tmpl[] = "/tmp/blaze-pad-XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(dbtest::writeRow(dir_ + "/karakuri.db", 1, 5));
        unsetenv("SDL_VIDEODRIVER");
        eng::HostConfig cfg;
        cfg.offscreen = false;
        cfg.title = APP_NAME;
        cfg.frameWidth = 360;
        cfg.frameHeight = 640;
        cfg.resourceRoot = kResources;
        cfg.dataDir = dir_;
        eng::Host& host = eng::Host::get();
        host.init(cfg);
        eng::Trace::get().setSink([this](const std::string& line) { trace_.push_back(line); });
        Settings::randomSeed = 1;
        controls_ = std::make_unique<DesktopControls>(host, eng::FileUtils::getInstance()->getWritablePath());
        controls_->prepare(true, false);
        ASSERT_TRUE(host.openView()) << host.viewError();
        blaze_native_start(nullptr);
        app_ = eng::Application::getInstance();
        ASSERT_NE(app_, nullptr);
        host.launch(*app_);
    }
    void TearDown() override {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
        if (controls_) controls_->finish();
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
    /// Plugs in a virtual gamepad.
    bool plugIn() {
        SDL_VirtualJoystickDesc d;
        std::memset(&d, 0, sizeof d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        padIndex_ = SDL_JoystickAttachVirtualEx(&d);
        if (padIndex_ < 0) return false;
        // The program opens the pad it is told about; this handle only sets its buttons.
        joystick_ = SDL_JoystickOpen(padIndex_);
        return joystick_ != nullptr;
    }
    /// Presses and releases a button, a few frames each way.
    void press(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick_, b, 1);
        frames(3);
        SDL_JoystickSetVirtualButton(joystick_, b, 0);
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Host::get().stepFrame();
    }
    /// A key pressed and released on the window's keyboard, a frame each way.
    void pushKey(SDL_Keycode sym) {
        SDL_Event key;
        std::memset(&key, 0, sizeof key);
        key.key.keysym.sym = sym;
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            key.type = type;
            SDL_PushEvent(&key);
            frames(1);
        }
    }
    bool until(const std::string& needle, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            for (const std::string& l : trace_)
                if (l.find(needle) != std::string::npos) return true;
            frames(1);
        }
        return false;
    }
    std::size_t count(const std::string& needle) const {
        std::size_t n = 0;
        for (const std::string& l : trace_) n += l.find(needle) != std::string::npos;
        return n;
    }

    std::string dir_;
    std::vector<std::string> trace_;
    std::unique_ptr<DesktopControls> controls_;
    eng::Application* app_ = nullptr;
    int padIndex_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(Gamepad, PluggedInWhilePlayingItCarriesThePlayerIntoARound) {
    ASSERT_TRUE(until("\"layer\":\"TitleLayer\""));
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    frames(5);
    EXPECT_TRUE(until("gamepad connected", 30));
    // A click on an empty spot hides the keys' highlight; the first d-pad press only shows it.
    SDL_Event click;
    std::memset(&click, 0, sizeof click);
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 5;
    click.button.y = 5;
    SDL_PushEvent(&click);
    frames(2);
    EXPECT_FALSE(eng::MenuFocus::isHighlightVisible());
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_TRUE(eng::MenuFocus::isHighlightVisible());
    ASSERT_NE(eng::MenuFocus::refresh(), nullptr);
    const eng::MenuItem* start = eng::MenuFocus::refresh();
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // the focus moves off start...
    EXPECT_NE(eng::MenuFocus::refresh(), start);
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // ...and back
    EXPECT_EQ(eng::MenuFocus::refresh(), start);
    EXPECT_EQ(count(kCursor), 0u);
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(until("\"layer\":\"SelectLayer\""));
    frames(40);
    press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(until("\"layer\":\"GameLayer\""));
    frames(40);
    ASSERT_TRUE(GameLayer::getInstance());
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(until(kJump, 5)) << "A jumps";
    const std::size_t clicks = count(kCursor);
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(eng::Director::getInstance()->isPaused()) << "Start pauses";
    EXPECT_EQ(count(kCursor), clicks + 1);
    press(SDL_CONTROLLER_BUTTON_A);  // the dialog opens on playing on
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    press(SDL_CONTROLLER_BUTTON_B);  // Back pauses the round, as Escape does
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    EXPECT_EQ(controls_->settings().volume, 90);
    EXPECT_NEAR(eng::SoundEffects::getInstance()->getPlayerVolume(), 0.9f, 1e-6);
}

}  // namespace

namespace {

/// Pixels of two same-sized screenshots that differ.
int differingPixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return -1;
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const SDL_Color p = pixel(a, x, y), q = pixel(b, x, y);
            n += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return n;
}

SDL_Surface* loadShot(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return s;
}

// The volume keys' feedback in the real window: the gauge is drawn for about a second and one
// sample plays at the new volume (none while muted).
TEST_F(Gamepad, VolumeKeysShowTheGaugeAndPlayASample) {
    ASSERT_TRUE(until("\"layer\":\"TitleLayer\""));
    frames(60);
    // The help page's picture stands still: a screenshot there shows only the gauge change.
    eng::Director::getInstance()->replaceScene(HelpLayer::scene());
    ASSERT_TRUE(until("\"layer\":\"HelpLayer\""));
    frames(5);
    const std::string before = dir_ + "/before.png", during = dir_ + "/during.png", after = dir_ + "/after.png";
    ASSERT_TRUE(eng::Host::get().screenshot(before));
    const std::size_t clicks = count(kCursor);
    pushKey(SDLK_MINUS);
    EXPECT_EQ(count(kCursor), clicks + 1) << "one sample";
    EXPECT_NEAR(eng::SoundEffects::getInstance()->getPlayerVolume(), 0.9f, 1e-6);
    ASSERT_TRUE(eng::Host::get().screenshot(during));
    frames(70);
    ASSERT_TRUE(eng::Host::get().screenshot(after));
    SDL_Surface* a = loadShot(before);
    SDL_Surface* b = loadShot(during);
    SDL_Surface* c = loadShot(after);
    EXPECT_GT(differingPixels(a, b), 1000) << "the gauge is drawn";
    EXPECT_EQ(differingPixels(a, c), 0) << "and gone after a second";
    for (SDL_Surface* s : {a, b, c}) SDL_FreeSurface(s);
    pushKey(SDLK_m);
    EXPECT_EQ(count(kCursor), clicks + 1) << "no sample while muted";
    pushKey(SDLK_m);
    EXPECT_EQ(count(kCursor), clicks + 2) << "a sample when the sound comes back";
    pushKey(SDLK_EQUALS);
    EXPECT_EQ(count(kCursor), clicks + 3) << "+ (on the = key)";
    EXPECT_NEAR(eng::SoundEffects::getInstance()->getPlayerVolume(), 1.0f, 1e-6);
}

}  // namespace

namespace {

// The left stick moves the focus as the d-pad does: past a dead zone, one move a push, held
// or not, and nothing for a stick resting slightly off-centre.
TEST_F(Gamepad, TheLeftStickMovesTheFocusLikeTheDpad) {
    ASSERT_TRUE(until("\"layer\":\"TitleLayer\""));
    ASSERT_TRUE(plugIn()) << SDL_GetError();
    EXPECT_TRUE(until("gamepad connected", 30));
    frames(30);
    auto stick = [this](int axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
        frames(3);
    };
    const eng::MenuItem* start = eng::MenuFocus::refresh();
    ASSERT_NE(start, nullptr);
    stick(SDL_CONTROLLER_AXIS_LEFTY, 8000);  // resting off-centre
    EXPECT_EQ(eng::MenuFocus::refresh(), start);
    stick(SDL_CONTROLLER_AXIS_LEFTY, 30000);  // down: to the row of three
    const eng::MenuItem* row = eng::MenuFocus::refresh();
    EXPECT_NE(row, start);
    stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
    // The row's middle button has the focus: right once, then left twice, each a push held
    // for half a second and eased back before it is let go.
    auto push = [&](Sint16 value) {
        stick(SDL_CONTROLLER_AXIS_LEFTX, value);
        frames(30);
        stick(SDL_CONTROLLER_AXIS_LEFTX, Sint16(value / 3));  // easing back, not yet released
        stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
        return eng::MenuFocus::refresh();
    };
    const eng::MenuItem* right = push(32767);
    EXPECT_NE(right, row);
    EXPECT_EQ(push(-32767), row) << "one push, one move";
    const eng::MenuItem* left = push(-32767);
    EXPECT_NE(left, row);
    EXPECT_NE(left, right);
    stick(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // up: back to start
    EXPECT_EQ(eng::MenuFocus::refresh(), start);
    EXPECT_EQ(count(kCursor), 0u) << "the stick presses nothing";
}

}  // namespace

namespace {

// The clear scene in the real window (reached directly: clearing round 20 takes a minute):
// no key acts in its first second, unmapped keys never, then Enter presses "title".
TEST_F(Gamepad, TheClearSceneTakesNoKeyInItsFirstSecond) {
    ASSERT_TRUE(until("\"layer\":\"TitleLayer\""));
    frames(30);
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, ClearLayer::scene()));
    ASSERT_TRUE(until("\"layer\":\"ClearLayer\""));
    const std::size_t clicks = count(kCursor), titles = count("\"layer\":\"TitleLayer\"");
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_SPACE, SDLK_ESCAPE}) {
        pushKey(k);
        frames(10);
    }
    frames(10);  // 0.8 s in
    pushKey(SDLK_RETURN);
    for (SDL_Keycode k : {SDLK_z, SDLK_LSHIFT, SDLK_LALT, SDLK_p, SDLK_w}) pushKey(k);
    frames(40);
    EXPECT_EQ(count(kCursor), clicks) << "nothing pressed";
    EXPECT_EQ(count("\"layer\":\"TitleLayer\""), titles) << "nothing left";
    pushKey(SDLK_RETURN);  // "title", where the keys start
    EXPECT_EQ(count(kCursor), clicks + 1);
    EXPECT_TRUE(until("\"layer\":\"TitleLayer\"", 120));
}

}  // namespace
