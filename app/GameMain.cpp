// The shared start-up: checks, host set-up, launch, run.
#include "GameMain.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Constants.h"
#include "GameApp.h"
#include "GameLayer.h"
#include "Language.h"
#include "Settings.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitPlatform = 1;
constexpr int kDesignWidth = 320, kDesignHeight = 568;
/// The windowed default where the display's size is unknown: 640 pixels high, which still takes
/// the high-resolution pictures.
constexpr int kSmallWindowWidth = 360, kSmallWindowHeight = 640;
/// The share of the usable display height a default window takes.
constexpr double kWindowShareOfDisplay = 0.9;
constexpr int kOffscreenWidth = 640, kOffscreenHeight = 1136;
/// A script is a short text (the longest replay is a few kilobytes); anything larger is no script.
constexpr long long kMaxScriptBytes = 4 << 20;

/// The whole script file into `text`; false with the reason in `error` when it is no regular
/// file (a directory, a device such as /dev/zero), is too large or cannot be read.
bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    const std::string named = "the script '" + path + "'";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot read " + named + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = named + " is not a regular file";
        return false;
    }
    const std::string tooLarge = named + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
    if (st.st_size > kMaxScriptBytes) {
        error = tooLarge;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + named + ": " + std::strerror(errno);
        return false;
    }
    // Read at most one byte past the limit: the file may have grown since it was looked at.
    text.assign(std::size_t(kMaxScriptBytes) + 1, '\0');
    in.read(&text[0], std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    if (in.bad()) {
        error = "cannot read " + named;
        return false;
    }
    if (text.size() > std::size_t(kMaxScriptBytes)) {
        error = tooLarge;
        return false;
    }
    return true;
}

/// The frame size of a windowed run: the whole display on a phone; on the desktop the largest
/// window of the design's shape that fits 90% of the display's height (and its width).
void pickWindowSize(eng::Host& host, bool fillDisplay, int& w, int& h) {
    w = kSmallWindowWidth;
    h = kSmallWindowHeight;
    int dw = 0, dh = 0;
    if (!host.displayBounds(dw, dh)) return;
    if (fillDisplay) {
        w = dw;
        h = dh;
        return;
    }
    h = std::max(1, int(dh * kWindowShareOfDisplay));
    w = std::max(1, h * kDesignWidth / kDesignHeight);
    if (w > dw) {
        w = dw;
        h = std::max(1, w * kDesignHeight / kDesignWidth);
    }
}

}  // namespace

int launchGame(const GameOptions& options, const GameMainSetup& setup) {
    GameOptions o = options;

    // Every file is checked before a window opens.
    std::vector<eng::ScriptCommand> script;
    if (!o.scriptFile.empty()) {
        std::string text, error;
        if (!readScriptFile(o.scriptFile, text, error)) {
            std::fprintf(stderr, "blaze: %s (--script)\n", error.c_str());
            return kExitUsage;
        }
        if (!eng::parseScript(text, o.scriptFile, script, error)) {
            std::fprintf(stderr, "blaze: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    const bool dataDirGiven = !o.dataDir.empty();
    // The engine's default is checked here too, so that it fails as clearly as --data-dir.
    eng::FileUtils::setDataFolderName(setup.dataFolderName);
    if (o.dataDir.empty()) o.dataDir = eng::FileUtils::defaultWritablePath();
    if (std::string why; !eng::FileUtils::makeDirectories(o.dataDir, why)) {
        std::fprintf(stderr, "blaze: cannot make the data directory '%s': %s%s\n", o.dataDir.c_str(),
                     why.c_str(), dataDirGiven ? "" : " (the default; choose one with --data-dir)");
        return kExitUsage;
    }

    if (o.iconServerSet) Settings::iconServerOrigin = o.iconServer;
    if (o.storeHostSet) Settings::appStoreHost = o.storeHost;
    if (o.developerIdSet) Settings::developerId = o.developerId;
    if (o.seedSet) Settings::randomSeed = o.seed;

    eng::HostConfig cfg;
    cfg.offscreen = o.offscreen;
    cfg.title = APP_NAME;
    cfg.resourceRoot = o.resources;
    cfg.dataDir = o.dataDir;
    cfg.traceToStdout = o.trace;
    cfg.draw = !o.offscreen;

    eng::Host& host = eng::Host::get();
    host.init(cfg);
    // The pictures' language, before anything is loaded: asked for, else kept, else the system's.
    const std::string kept =
        setup.settingsLanguage ? setup.settingsLanguage(eng::FileUtils::getInstance()->getWritablePath()) : "";
    applyLanguage(chooseLanguage(o.language, kept, setup.preferredLocales ? setup.preferredLocales()
                                                                          : std::vector<std::string>()));
    int w = kOffscreenWidth, h = kOffscreenHeight;
    if (o.width > 0) {
        w = o.width;
        h = o.height;
    } else if (!o.offscreen) {
        pickWindowSize(host, setup.windowFillsDisplay, w, h);
    }
    host.setFrameSize(w, h);
    if (!o.offscreen && setup.prepareWindow) setup.prepareWindow(host, o.width > 0, o.fullscreen);
    if (!host.openView()) {
        const std::string why = host.viewError();
        std::fprintf(stderr, "blaze: %s (use --offscreen to run without one)\n",
                     why.empty() ? "cannot open a window" : why.c_str());
        host.shutdown();
        return kExitPlatform;
    }
    if (setup.installActivity) setup.installActivity(o.noBrowser || o.offscreen);
    // On a phone the library's load entry has already called the start hook.
    if (!eng::Application::getInstance()) blaze_native_start(nullptr);
    eng::Application* app = eng::Application::getInstance();
    if (!app) {
        std::fprintf(stderr, "blaze: the game did not start\n");
        host.shutdown();
        return kExitPlatform;
    }
    host.launch(*app);
    // After the launch: the game has chosen its picture folder, where the icon is found.
    if (!setup.windowIcon.empty()) {
        const std::string icon = eng::FileUtils::getInstance()->fullPathForFilename(setup.windowIcon);
        host.setWindowIcon(icon.empty() ? setup.windowIcon : icon);
    }
    if (o.round > 0) eng::Director::getInstance()->runWithScene(GameLayer::scene(o.round));
    const int rc = host.run(o.frames, script);
    if (!o.offscreen && setup.finishWindow) setup.finishWindow(host);
    host.shutdown();
    delete app;
    return rc;
}
