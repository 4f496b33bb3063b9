// The headless runner: one real game run per object, torn down completely afterwards (the host's
// shutdown, then the app) so the next run in the same process starts from nothing.
#include "OffscreenRun.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "Constants.h"
#include "GameApp.h"
#include "GameLayer.h"
#include "Settings.h"
#include "engine/Application.h"
#include "engine/Bridge.h"
#include "engine/Host.h"
#include "engine/Trace.h"
#include "engine/sdl/SdlBackend.h"

#ifndef BLAZE_HEADLESS_RESOURCES
// This fallback is relative, so it is looked up from the directory the process runs in.
#define BLAZE_HEADLESS_RESOURCES "Resources"
#endif

OffscreenRun::OffscreenRun() : OffscreenRun(Options()) {}

OffscreenRun::OffscreenRun(const Options& o) : opt_(o) {
    dataDir_ = opt_.dataDir;
    if (dataDir_.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "blaze-run-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own buffer, and tmpl holds
        // the real name afterwards.
        if (mkdtemp(&tmpl[0])) {
            dataDir_ = tmpl;
            // Only this flag lets the destructor delete the directory; one passed in through the
            // options stays.
            ownDataDir_ = true;
        } else {
            std::perror("mkdtemp");
        }
    }
    // The offscreen frame, pictures and text come from the SDL backend.
    eng::sdl::install();
    eng::HostConfig cfg;
    cfg.offscreen = !opt_.window;
    cfg.title = APP_NAME;
    cfg.frameWidth = opt_.frameWidth;
    cfg.frameHeight = opt_.frameHeight;
    cfg.resourceRoot = opt_.resourceRoot.empty() ? std::string(BLAZE_HEADLESS_RESOURCES) : opt_.resourceRoot;
    cfg.dataDir = dataDir_;
    cfg.traceToStdout = false;
    cfg.draw = opt_.draw;
    eng::Host::get().init(cfg);
    // The sink keeps a pointer to this object and appends to trace_, which stepUntil, traceWith
    // and traced search.
    eng::Trace::get().setSink([this](const std::string& line) { trace_.push_back(line); });
    // The seed is shared by the whole process, so each run sets it anew rather than inheriting
    // that of the run before.
    Settings::randomSeed = opt_.seed;
}

OffscreenRun::~OffscreenRun() {
    eng::Host::get().shutdown();
    // The host is shut down first, while the app still exists. After this delete getInstance()
    // must no longer return the same app, or the stray check below would delete it twice. Without
    // a launch app_ is null and the delete does nothing.
    delete app_;
    app_ = nullptr;
    // An app the start hook made but launch never took over.
    if (eng::Application* stray = eng::Application::getInstance()) delete stray;
    // The bridge backend belongs to whoever installed it (a test, the desktop activity); the
    // next run starts with none.
    eng::JniHelper::setBackend(nullptr);
    if (ownDataDir_) {
        // With an error code remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

// app_ stays null if the start hook left no instance or one that is not a GameApp. The host launch
// is then skipped, and the destructor deletes whatever instance is left.
void OffscreenRun::launch() {
    blaze_native_start(nullptr);
    app_ = dynamic_cast<GameApp*>(eng::Application::getInstance());
    if (app_) eng::Host::get().launch(*app_);
}

void OffscreenRun::startRound(int n) { eng::Director::getInstance()->runWithScene(GameLayer::scene(n)); }

void OffscreenRun::step(int frames) {
    for (int i = 0; i < frames; ++i) eng::Host::get().stepFrame();
}

// `seen` begins at the end of the trace and moves on with it, so no line is searched twice. With
// 10 lines present and a tick that adds two, indexes 10 and 11 are searched. A match at 10 returns
// at once, and the next call starts after 11.
bool OffscreenRun::stepUntil(const std::string& needle, int maxFrames) {
    std::size_t seen = trace_.size();
    for (int i = 0; i < maxFrames; ++i) {
        eng::Host::get().stepFrame();
        for (; seen < trace_.size(); ++seen)
            if (trace_[seen].find(needle) != std::string::npos) return true;
    }
    return false;
}

void OffscreenRun::tap(float x, float y) { eng::Host::get().tap(eng::Vec2(x, y)); }
void OffscreenRun::key(int code) { eng::Host::get().key(code); }
void OffscreenRun::background() { eng::Host::get().enterBackground(); }
void OffscreenRun::foreground() { eng::Host::get().enterForeground(); }

// The lines are copied, so the result stays valid after clearTrace and further steps.
std::vector<std::string> OffscreenRun::traceWith(const std::string& needle) const {
    std::vector<std::string> out;
    for (const std::string& l : trace_)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

// Looks at everything since the start or the last clearTrace, whereas stepUntil counts only new
// lines.
bool OffscreenRun::traced(const std::string& needle) const {
    for (const std::string& l : trace_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

std::string OffscreenRun::dump() const { return eng::Host::get().dumpScene(); }

bool OffscreenRun::screenshot(const std::string& path) { return eng::Host::get().screenshot(path); }

unsigned long OffscreenRun::frame() const { return eng::Host::get().frame(); }

// Null when no scene runs or the scene has no children. layer<T>() passes that on, since a
// dynamic_cast of null gives null.
eng::Node* OffscreenRun::runningLayer() const {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
}
