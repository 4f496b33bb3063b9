// The host loop: one tick per frame (script commands, platform events, input, HTTP delivery,
// the game frame), the automation surface (scripts, dumps, screenshots, trace) and the set-up
// and tear-down of a run.
#include "engine/Host.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/FixedStepLoop.h"
#include "engine/Http.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/Trace.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Platform.h"

namespace eng {

// --- scripts --------------------------------------------------------------------------------

namespace {

// Takes digits only, so "-1", "+3" and "1.5" are refused and never wrapped or cut short. On
// failure `out` keeps its old value.
bool parseUnsigned(const std::string& s, unsigned long& out) {
    if (s.empty() || s.size() > 12) return false;
    unsigned long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + unsigned(c - '0');
    }
    out = v;
    return true;
}

bool parseInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale value would
    // otherwise fail a good number.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // `*end` must be the terminator, which refuses "12x", where strtol stops at the x and still
    // returns 12.
    if (errno || !end || *end) return false;
    out = v;
    return true;
}

// A number that fits the float a touch is made of (no NaN, no infinity).
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // 1e39 is a finite double but lies above FLT_MAX, about 3.4e38, and would turn into infinity
    // when runCommand reads it as a float.
    if (errno || !end || *end || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    out = v;
    return true;
}

// A control character (a NUL above all) would cut or garble the name of the file written.
bool hasControlCharacter(const std::string& s) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character without the cast.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// At least five characters, so a bare ".png" is refused. The case of the ending is ignored:
// "a.PNG" passes.
bool endsWithPng(const std::string& s) {
    if (s.size() < 5) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// The name and exact argument count that parseScript checks against. A new command needs an entry
// here and a branch in runCommand, which silently ignores a name it does not handle.
struct CommandShape {
    const char* name;
    int args;
};
constexpr CommandShape kCommands[] = {
    {"touch", 2}, {"key", 1},        {"dump", 0},      {"screenshot", 1},
    {"background", 0}, {"foreground", 0}, {"wait-http", 0}, {"quit", 0},
};

}  // namespace

// Reads one command per line, as frame, command and arguments. It is all or nothing: the first bad
// line empties `out` and fills `error`. Frames may repeat but not decrease, because stepFrame
// walks the list with a single index. Arguments are checked here, since runCommand converts them
// without looking again.
bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptCommand>& out, std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    unsigned long lastFrame = 0;
    // Captures by reference, so the message carries the line being read at the time of the call.
    auto fail = [&](const std::string& msg) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + msg;
        out.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A # starts a comment anywhere in the line, even inside a word, so a screenshot name
        // cannot contain one.
        std::string::size_type hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Blank and comment-only lines are skipped after being counted, which keeps the reported
        // line numbers true to the file.
        if (w.empty()) continue;

        ScriptCommand cmd;
        cmd.line = lineNo;
        if (!parseUnsigned(w[0], cmd.frame)) return fail("expected a frame number, got '" + w[0] + "'");
        if (cmd.frame < lastFrame)
            return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame) +
                        " (frames must not decrease)");
        if (w.size() < 2) return fail("missing command after frame " + w[0]);
        cmd.command = w[1];
        cmd.args.assign(w.begin() + 2, w.end());

        const CommandShape* shape = nullptr;
        for (const CommandShape& c : kCommands)
            if (cmd.command == c.name) shape = &c;
        if (!shape) return fail("unknown command '" + cmd.command + "'");
        // Must come before the checks below, which read args[0] without testing that it exists.
        if (int(cmd.args.size()) != shape->args)
            return fail("'" + cmd.command + "' takes " + std::to_string(shape->args) +
                        " argument" + (shape->args == 1 ? "" : "s") + ", got " +
                        std::to_string(cmd.args.size()));
        if (cmd.command == "touch") {
            // Only receives the parsed value for the check; the command keeps its text and
            // runCommand converts it again.
            double v;
            for (const std::string& a : cmd.args)
                if (!parseNumber(a, v)) return fail("'touch' needs two numbers X Y, got '" + a + "'");
        } else if (cmd.command == "key") {
            long v;
            if (!parseInt(cmd.args[0], v) || v < 0 || v > INT_MAX)
                return fail("'key' needs a key code (a whole number from 0 to " + std::to_string(INT_MAX) +
                            "), got '" + cmd.args[0] + "'");
        } else if (cmd.command == "screenshot") {
            if (hasControlCharacter(cmd.args[0]))
                return fail("'screenshot' needs a file name without control characters (such as NUL)");
            if (!endsWithPng(cmd.args[0]))
                return fail("'screenshot' needs a file name ending in .png, got '" + cmd.args[0] + "'");
        }
        lastFrame = cmd.frame;
        out.push_back(std::move(cmd));
    }
    error.clear();
    return true;
}

// --- host -----------------------------------------------------------------------------------

namespace {

/// What a run without an installed backend gets: no display, no view, frames back to back.
class NoPlatform : public platform::Platform {
public:
    platform::Canvas* openView(const std::string&, int, int) override { return nullptr; }
    std::string viewError() const override { return "no platform backend installed"; }
    bool pacesFrames() const override { return false; }
    bool showsFrames() const override { return false; }
    bool hasAudioOutput() const override { return false; }
    void pollEvents(std::vector<platform::PlatformEvent>&) override {}
    void present() override { ++presented_; }
    double now() override { return double(presented_) * kFrameSeconds; }
    void delay(double) override {}

private:
    unsigned long presented_ = 0;
};

}  // namespace

/// The state of one run that the header keeps opaque.
struct Host::Pending {
    std::unique_ptr<platform::Platform> platform;
    std::vector<ScriptCommand> script;
    // Index of the first script command not yet taken; it only moves forward during a run.
    std::size_t nextCommand = 0;
    // Taps in design coordinates, from tap() and from pointer presses alike, waiting for the next
    // input step of stepFrame.
    std::vector<Vec2> taps;
    std::vector<int> keysReleased;
    std::vector<int> keysPressed;
    // Not owned. It goes with this struct, so a handler must be set again after shutdown or a new
    // init.
    ControlHandler* controls = nullptr;
    bool quit = false;
    bool windowClosed = false;
    // Remembers the last state reported, so that repeated background or foreground requests reach
    // the application once.
    bool background = false;
    bool initialised = false;
    int nextTouchId = 0;
};

Host& Host::get() {
    static Host h;
    return h;
}

bool Host::init(const HostConfig& cfg) {
    if (pending_ && pending_->initialised) shutdown();
    cfg_ = cfg;
    frame_ = 0;
    pending_ = std::make_shared<Pending>();
    pending_->initialised = true;
    Trace::get().setFrame(0);
    if (cfg_.traceToStdout) {
        Trace::get().setSink([](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);  // a reader on a pipe sees each event when it happens
        });
        // The bodies' exact states on every step, for comparing CPUs (tools/arm64-replays.sh).
        const char* bodies = std::getenv("BLAZE_TRACE_BODIES");
        Trace::get().setBodies(bodies && std::string(bodies) == "1");
    }
    FileUtils* fu = FileUtils::getInstance();
    if (!cfg_.resourceRoot.empty()) fu->setResourceRoot(cfg_.resourceRoot);
    if (!cfg_.dataDir.empty()) fu->setWritablePath(cfg_.dataDir);

    if (platform::Backend* backend = platform::installed())
        pending_->platform = cfg_.offscreen ? backend->makeOffscreen() : backend->makeWindowed();
    if (!pending_->platform) {
        log(LOG_ERROR, "host", "no platform backend installed");
        pending_->platform = std::make_unique<NoPlatform>();
    }
    // Unpaced runs must give the same trace every time: a response is then delivered in a
    // frame fixed by when it was asked for, never by how fast the network answered.
    HttpClient::getInstance()->setLockstep(!pending_->platform->pacesFrames());
    // A window shows a fade while the next scene's pictures decode; an unpaced run decodes in place.
    TextureCache::setDecodeInBackground(pending_->platform->pacesFrames());
    // Sound is a nicety: without a device the game runs silent. Without a display there is
    // no game to hear, and probing the sound devices would only add their complaints.
    if (pending_->platform->hasAudioOutput() && pending_->platform->viewError().empty())
        SoundEffects::getInstance()->openDevice();
    return true;
}

// Like the other calls that need a platform, this starts one from the current configuration if
// init has not run.
bool Host::displayBounds(int& w, int& h) {
    if (!pending_) init(cfg_);
    return pending_->platform->displayBounds(w, h);
}

// Ignored once the renderer exists, since the renderer was built with the earlier size.
void Host::setFrameSize(int w, int h) {
    if (renderer_) return;
    cfg_.frameWidth = w;
    cfg_.frameHeight = h;
}

bool Host::openView() {
    if (!pending_) init(cfg_);
    if (!renderer_) {
        platform::Canvas* canvas = pending_->platform->openView(cfg_.title, cfg_.frameWidth, cfg_.frameHeight);
        if (!canvas) return false;
        renderer_ = std::make_unique<Renderer>(*canvas, cfg_.frameWidth, cfg_.frameHeight);
        renderer_->setSkipUnchangedFrames(cfg_.drawOnlyChanges);
        // A window decodes pictures in the background and uploads the next scene's ahead.
        renderer_->setPrepareAhead(pending_->platform->pacesFrames());
    }
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        GLView* view = GLView::create(cfg_.title);
        view->setFrameSize(float(cfg_.frameWidth), float(cfg_.frameHeight));
        director->setOpenGLView(view);
    }
    return true;
}

void Host::setDrawOnlyChanges(bool on) {
    cfg_.drawOnlyChanges = on;
    if (renderer_) renderer_->setSkipUnchangedFrames(on);
}

std::string Host::windowTitle() const { return pending_ ? pending_->platform->title() : ""; }

void Host::setWindowTitle(const std::string& title) {
    if (pending_) pending_->platform->setTitle(title);
}

bool Host::setWindowIcon(const std::string& picturePath) {
    return pending_ && pending_->platform->setIcon(picturePath);
}

bool Host::setClipboardText(const std::string& text, std::string& error) {
    if (!pending_) {
        error = "no platform";
        return false;
    }
    return pending_->platform->setClipboardText(text, error);
}

std::string Host::viewError() const { return pending_ ? pending_->platform->viewError() : ""; }

void Host::setFullscreen(bool on) {
    if (!pending_) init(cfg_);
    pending_->platform->setFullscreen(on);
}

bool Host::isFullscreen() const { return pending_ && pending_->platform->isFullscreen(); }

bool Host::windowSize(int& w, int& h) const { return pending_ && pending_->platform->windowSize(w, h); }

void Host::setMinimumWindowSize(int w, int h) {
    if (!pending_) init(cfg_);
    pending_->platform->setMinimumSize(w, h);
}
bool Host::resizeWindow(int w, int h) { return pending_ && pending_->platform->resizeWindow(w, h); }

void Host::setControls(ControlHandler* controls) {
    if (!pending_) init(cfg_);
    pending_->controls = controls;
}

// The application is kept by pointer for the background and foreground calls, so it must outlive
// the run up to shutdown. Its context attributes are set before the view is opened.
void Host::launch(Application& app) {
    if (!pending_) init(cfg_);
    app_ = &app;
    app.initGLContextAttrs();
    // A platform that cannot open its view leaves the game to find none, as it checks.
    openView();
    app.applicationDidFinishLaunching();
}

// Only queues the tap. One queued by a script command goes out in the same tick, one queued by an
// input handler in the next.
void Host::tap(const Vec2& designPoint) {
    if (!pending_) init(cfg_);
    pending_->taps.push_back(designPoint);
}

// Queues a release without a press, so the script's "key" command reaches only listeners for
// released keys.
void Host::key(int keyCode) {
    if (!pending_) init(cfg_);
    pending_->keysReleased.push_back(keyCode);
}

void Host::keyDown(int keyCode) {
    if (!pending_) init(cfg_);
    pending_->keysPressed.push_back(keyCode);
}

// Before launch there is no application to tell, but the state is still recorded.
void Host::enterBackground() {
    if (!pending_) init(cfg_);
    if (pending_->background) return;
    pending_->background = true;
    if (app_) app_->applicationDidEnterBackground();
}

void Host::enterForeground() {
    if (!pending_) init(cfg_);
    if (!pending_->background) return;
    pending_->background = false;
    if (app_) app_->applicationWillEnterForeground();
}

// With no scene the result is the JSON word null, so the trace line that embeds it stays well
// formed.
std::string Host::dumpScene() const {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "null";
    JsonWriter w;
    s->dump(w);
    return w.str();
}

bool Host::screenshot(const std::string& path) {
    if (!renderer_) {
        log(LOG_ERROR, "host", "no view to take a screenshot of (%s)", path.c_str());
        return false;
    }
    // Only a new file or a regular one is written: opening a FIFO or a device for writing would
    // block the run or pour the picture into it.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        log(LOG_ERROR, "host", "cannot write the screenshot %s: not a regular file", path.c_str());
        return false;
    }
    renderer_->invalidate();  // read back, so drawn even when the window shows it already
    Director::getInstance()->drawScene(*renderer_);
    if (!renderer_->saveScreenshot(path)) {
        log(LOG_ERROR, "host", "cannot write the screenshot %s", path.c_str());
        return false;
    }
    return true;
}

namespace {

// Relies on parseScript for the number and form of the arguments. `quit` is the run's own flag,
// which stepFrame tests right after each command.
void runCommand(Host& host, const ScriptCommand& c, bool& quit) {
    if (c.command == "touch") {
        host.tap(Vec2(std::strtof(c.args[0].c_str(), nullptr), std::strtof(c.args[1].c_str(), nullptr)));
    } else if (c.command == "key") {
        host.key(std::atoi(c.args[0].c_str()));
    } else if (c.command == "dump") {
        Trace::get().emit("\"type\":\"dump\",\"root\":" + host.dumpScene());
    } else if (c.command == "screenshot") {
        host.screenshot(c.args[0]);
    } else if (c.command == "background") {
        host.enterBackground();
    } else if (c.command == "foreground") {
        host.enterForeground();
    } else if (c.command == "wait-http") {
        // Response callbacks run inside this call, ahead of the tick's platform events and game
        // frame. It also waits for requests that those callbacks send.
        HttpClient::getInstance()->waitAll();
    } else if (c.command == "quit") {
        quit = true;
    }
}

}  // namespace

void Host::stepFrame() {
    if (!pending_) init(cfg_);
    Pending& p = *pending_;
    Trace::get().setFrame(frame_);
    Director* director = Director::getInstance();
    // Whatever this tick's input schedules counts its time from the next frame.
    director->beginFrame();

    // A scene asked for since the last frame is running before anything looks at it.
    if (director->isAnimating()) director->applyPendingScene();
    if (p.controls && director->isAnimating()) p.controls->frameStarted();

    while (p.nextCommand < p.script.size() && p.script[p.nextCommand].frame <= frame_) {
        const ScriptCommand& c = p.script[p.nextCommand++];
        if (c.frame < frame_) continue;  // a command for a frame before this run began
        runCommand(*this, c, p.quit);
        if (p.quit) return;  // the run ends before this frame's game frame
    }

    std::vector<platform::PlatformEvent> events;
    p.platform->pollEvents(events);
    for (const platform::PlatformEvent& e : events) {
        using T = platform::PlatformEvent::Type;
        switch (e.type) {
            case T::Quit: p.windowClosed = true; director->end(); break;
            case T::Background:
                enterBackground();
                // A minimised window has lost the player as surely as one without the focus.
                if (p.controls) p.controls->focusLost();
                break;
            case T::Foreground: enterForeground(); break;
            case T::KeyDown: p.keysPressed.push_back(e.key); break;
            case T::KeyUp: p.keysReleased.push_back(e.key); break;
            case T::Button:
                if (p.controls)
                    p.controls->button(e.button);
                else
                    (e.button.down ? p.keysPressed : p.keysReleased).push_back(int(e.button.key));
                break;
            case T::FocusLost:
                if (p.controls) p.controls->focusLost();
                break;
            case T::Exposed:
                if (renderer_) renderer_->invalidate();
                break;
            case T::Resized:
                if (GLView* view = director->getOpenGLView()) {
                    view->setOutputSize(float(e.width), float(e.height));
                    if (app_) app_->applicationViewDidResize();
                }
                break;
            case T::Press: {
                if (p.controls) p.controls->pointerPressed();
                GLView* view = director->getOpenGLView();
                if (!view) break;
                Vec2 d = view->convertToDesign(e.x, e.y);
                Size ds = view->getDesignResolutionSize();
                if (d.x >= 0 && d.y >= 0 && d.x <= ds.width && d.y <= ds.height) p.taps.push_back(d);
                break;
            }
        }
    }

    std::vector<Vec2> taps;
    taps.swap(p.taps);
    std::vector<int> pressed, released;
    pressed.swap(p.keysPressed);
    released.swap(p.keysReleased);

    if (director->isAnimating()) {
        EventDispatcher* dispatcher = director->getEventDispatcher();
        for (const Vec2& at : taps) {
            if (director->isInTransition()) break;
            Touch t(p.nextTouchId++, at);
            dispatcher->dispatchTouchBegan(t);
            dispatcher->dispatchTouchEnded(t);
        }
        for (int k : pressed) {
            if (director->isInTransition()) break;
            dispatcher->dispatchKeyPressed(KeyCode(k));
        }
        for (int k : released) {
            if (director->isInTransition()) break;
            dispatcher->dispatchKeyReleased(KeyCode(k));
        }
        HttpClient::getInstance()->dispatchResponses();
        const bool draw = renderer_ && !skipDraw_ && (cfg_.draw || p.platform->showsFrames());
        director->mainLoop(draw ? renderer_.get() : nullptr);
        if (draw && renderer_->frameDrawn()) p.platform->present();
    }
    ++frame_;
    Trace::get().setFrame(frame_);
}

// A negative maxFrames means no limit. It counts steps of this run only, not the overall frame
// number.
int Host::run(long maxFrames, const std::vector<ScriptCommand>& script) {
    if (!pending_) init(cfg_);
    pending_->script = script;
    pending_->nextCommand = 0;
    pending_->quit = false;
    Director* director = Director::getInstance();
    platform::Platform& plat = *pending_->platform;
    // Windowed runs step with the wall clock; unpaced ones run one step per turn.
    constexpr double kMaxCatchUpSeconds = 0.25;
    // Read once, so a change of the animation interval takes effect at the next run.
    const double interval = director->getAnimationInterval() > 0 ? director->getAnimationInterval() : kFrameSeconds;
    // At 1/60 s per step the bound is 0.25 * 60 = 15 steps. After a stall of one second about 60
    // steps are owed: 15 run and the rest are dropped.
    FixedStepLoop clock(interval, kMaxCatchUpSeconds);
    clock.start(plat.now());
    bool stop = false;
    for (long ran = 0; !stop && (maxFrames < 0 || ran < maxFrames);) {
        const int steps = plat.pacesFrames() ? clock.stepsDue(plat.now()) : 1;
        // The limit is tested for each step too, so catching up cannot overrun it: with 8 of 10
        // frames done and 5 steps due, only 2 run.
        for (int i = 0; i < steps && (maxFrames < 0 || ran < maxFrames); ++i, ++ran) {
            skipDraw_ = i + 1 < steps;  // only the last of the due steps is drawn
            stepFrame();
            stop = pending_->quit || pending_->windowClosed || director->isEnding();
            if (stop) break;
        }
        // A stop in the middle of catching up would leave this set, and a later direct call to
        // stepFrame would not draw.
        skipDraw_ = false;
        // Sleeps only until the next step is owed. Waking early is harmless: stepsDue then gives 0
        // and the loop waits again.
        if (!stop && plat.pacesFrames()) plat.delay(clock.waitSeconds(plat.now()));
    }
    // After a "quit" command this is the frame in which it ran, as stepFrame returned before
    // counting it.
    Trace::get().setFrame(frame_);
    Trace::get().exit();
    std::fflush(stdout);
    return 0;
}

void Host::shutdown() {
    // Pending transfers hold their targets (nodes): drop them while the director still lives.
    HttpClient::getInstance()->reset();
    Director::reset();
    AutoreleasePool::drain();
    TextureCache::setDecodeInBackground(false);
    SoundEffects::getInstance()->closeDevice();
    SoundEffects::getInstance()->reset();
    renderer_.reset();
    pending_.reset();
    FileUtils::getInstance()->reset();
    app_ = nullptr;
    frame_ = 0;
    Trace::get().setSink(nullptr);
    Trace::get().setFrame(0);
}

}  // namespace eng
