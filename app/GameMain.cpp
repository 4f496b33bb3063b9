// The shared start-up: flags, checks, host set-up, launch, run.
#include "GameMain.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Constants.h"
#include "GameApp.h"
#include "GameLayer.h"
#include "ResourceRoot.h"
#include "Rounds.h"
#include "Settings.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitPlatform = 1;
constexpr int kFirstRound = 1, kLastRound = kRoundCount;
constexpr int kDesignWidth = 320, kDesignHeight = 568;
/// The windowed default where the display's size is unknown: 640 pixels high, which still takes
/// the high-resolution pictures.
constexpr int kSmallWindowWidth = 360, kSmallWindowHeight = 640;
/// The share of the usable display height a default window takes.
constexpr double kWindowShareOfDisplay = 0.9;
constexpr int kOffscreenWidth = 640, kOffscreenHeight = 1136;
/// Larger frames would take gigabytes of pixels.
constexpr int kMaxFrameSide = 8192;
/// A script is a short text (the longest replay is a few kilobytes); anything larger is no script.
constexpr long long kMaxScriptBytes = 4 << 20;

const char kUsage[] =
    "usage: blaze [options]\n"
    "\n"
    "Plays blaze in a window. Options:\n"
    "  --help                 show this text and exit\n"
    "  --version              print the version and exit\n"
    "  --offscreen            no window and no audio device; frames run as fast as possible\n"
    "                         with a fixed 1/60 s step\n"
    "  --fullscreen           start in desktop fullscreen (F11 or Alt+Enter toggles it;\n"
    "                         the choice is remembered)\n"
    "  --frames N             quit after N frames\n"
    "  --window WxH           frame size in pixels (decides the picture folder: 640 or more\n"
    "                         pixels high takes the high-resolution pictures). Default: the\n"
    "                         size the window had last time, else the largest 320:568\n"
    "                         window that fits 90% of the display height; 640x1136 offscreen\n"
    "  --data-dir DIR         the writable directory (the saved progress lives there);\n"
    "                         made if missing\n"
    "  --resources DIR        the resource root (default: env BLAZE_RESOURCES, else\n"
    "                         ../share/blaze beside the program, else the source tree's\n"
    "                         Resources)\n"
    "  --round N              start straight in round N (1..20); frame 0 is its first frame\n"
    "  --seed N               seed of the random generator instead of the time\n"
    "  --script FILE          run the commands of FILE, lines `FRAME COMMAND ARGS`:\n"
    "                         touch X Y | key CODE | dump | screenshot FILE.png |\n"
    "                         background | foreground | wait-http | quit   ('#' comments)\n"
    "  --trace                one JSON object per line on standard output for every sound,\n"
    "                         log line, bridge call, HTTP request, scene change and the exit\n"
    "  --no-browser           do not open web pages or the share dialog (only log them)\n"
    "  --icon-server ORIGIN   origin of the promotion icon server (env BLAZE_ICON_SERVER)\n"
    "  --store-host HOST      host of the app store (env BLAZE_STORE_HOST)\n"
    "  --developer-id ID      the maker's developer id on the store (env BLAZE_DEVELOPER_ID)\n"
    "\n"
    "Exit status: 0 when the game ends, 2 for a bad flag or file, 1 if no window can open\n"
    "(no display, or a video driver that shows nothing).\n";

using Options = GameOptions;

int usageError(const std::string& msg) {
    std::fprintf(stderr, "blaze: %s (see blaze --help)\n", msg.c_str());
    return kExitUsage;
}

bool parseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno || !end || *end) return false;
    out = v;
    return true;
}

bool parseSize(const std::string& s, int& w, int& h) {
    std::string::size_type x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long a, b;
    if (!parseLong(s.substr(0, x), a) || !parseLong(s.substr(x + 1), b)) return false;
    if (a < 1 || b < 1 || a > kMaxFrameSide || b > kMaxFrameSide) return false;
    w = int(a);
    h = int(b);
    return true;
}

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

bool validOrigin(const std::string& s) {
    for (const char* scheme : {"http://", "https://"}) {
        std::size_t n = std::strlen(scheme);
        if (s.compare(0, n, scheme) == 0 && s.size() > n &&
            s.find_first_of(" \t\r\n", 0) == std::string::npos)
            return true;
    }
    return false;
}

bool validHost(const std::string& s) {
    return !s.empty() && s.find_first_of("/ \t\r\n?#@") == std::string::npos;
}

bool validId(const std::string& s) {
    return !s.empty() && s.find_first_of(" \t\r\n/?#&") == std::string::npos;
}

/// Checks the value of the flag `arg` and stores it in `o`. Returns -1 to go on, else the exit code.
int takeValue(const std::string& arg, const std::string& v, Options& o) {
    if (arg == "--frames") {
        if (!parseLong(v, o.frames) || o.frames < 0)
            return usageError("--frames needs a whole number of frames >= 0, got '" + v + "'");
    } else if (arg == "--window") {
        if (!parseSize(v, o.width, o.height))
            return usageError("--window needs WIDTHxHEIGHT in pixels, each side 1 to " +
                              std::to_string(kMaxFrameSide) + " (e.g. 640x1136), got '" + v + "'");
    } else if (arg == "--data-dir") {
        if (v.empty()) return usageError("--data-dir needs a directory");
        o.dataDir = v;
    } else if (arg == "--resources") {
        if (v.empty()) return usageError("--resources needs a directory");
        o.resources = v;
    } else if (arg == "--round") {
        long r;
        if (!parseLong(v, r) || r < kFirstRound || r > kLastRound)
            return usageError("--round needs a round from 1 to 20, got '" + v + "'");
        o.round = int(r);
    } else if (arg == "--seed") {
        if (!parseLong(v, o.seed) || o.seed < 0)
            return usageError("--seed needs a whole number >= 0, got '" + v + "'");
        o.seedSet = true;
    } else if (arg == "--script") {
        if (v.empty()) return usageError("--script needs a file");
        o.scriptFile = v;
    } else if (arg == "--icon-server") {
        if (!validOrigin(v))
            return usageError("--icon-server needs an origin like https://icons.example.com, got '" + v + "'");
        o.iconServer = v;
        o.iconServerSet = true;
    } else if (arg == "--store-host") {
        if (!validHost(v)) return usageError("--store-host needs a host name, got '" + v + "'");
        o.storeHost = v;
        o.storeHostSet = true;
    } else if (arg == "--developer-id") {
        if (!validId(v)) return usageError("--developer-id needs a URL-encoded id, got '" + v + "'");
        o.developerId = v;
        o.developerIdSet = true;
    }
    return -1;
}

/// What a switch given as plain --name holds; anything else came from --name=VALUE.
constexpr const char* kSwitchGiven = "=";

/// CLI11 reads --name= as a bare --name, and --name== as a bare switch, so every value given
/// with '=' gets this mark at its end before the parse (a switch's value then never equals
/// kSwitchGiven, an empty value is not lost) and loses it in every string the parse hands back.
/// A control character nobody types into a flag.
constexpr char kValueMark = '\x1f';

std::string unmarked(std::string s) {
    if (!s.empty() && s.back() == kValueMark) s.pop_back();
    return s;
}

/// Parses argv into `o`. Returns -1 to go on, else the exit code. CLI11 splits the command
/// line; the values are checked here, in the order given, with the game's own messages.
int parseFlags(int argc, char** argv, Options& o) {
    CLI::App app("Plays blaze in a window.", "blaze");
    app.set_help_flag();  // --help prints the game's own text
    app.allow_extras();   // named below as unknown flags
    // Every occurrence is kept and checked in turn; the last one counts.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // The switches; help and version stop the parse, and ignore a value given to them.
    struct Switch {
        const char* names;
        bool* set;
        std::vector<std::string> given;
        const CLI::Option* option = nullptr;
        std::size_t taken = 0;
    } switches[] = {{"-h,--help", nullptr, {}},      {"--version", nullptr, {}},
                    {"--offscreen", &o.offscreen, {}}, {"--fullscreen", &o.fullscreen, {}},
                    {"--trace", &o.trace, {}},         {"--no-browser", &o.noBrowser, {}}};
    for (Switch& sw : switches)
        sw.option = app.add_flag(std::string(sw.names) + "{" + kSwitchGiven + "}", sw.given);
    const char* valued[] = {"--frames", "--window", "--data-dir", "--resources", "--round",
                            "--seed", "--script", "--icon-server", "--store-host",
                            "--developer-id"};
    std::vector<std::vector<std::string>> values(std::size(valued));
    for (std::size_t i = 0; i < std::size(valued); ++i)
        app.add_option(valued[i], values[i])->expected(1)->allow_extra_args(false);

    // Each --name=VALUE of a known flag (before a "--") gets the mark.
    std::vector<std::string> args(argv, argv + argc);
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
        const std::string name = args[i].substr(0, args[i].find('='));
        if (name.size() < args[i].size() && name.compare(0, 2, "--") == 0 &&
            app.get_option_no_throw(name) != nullptr)
            args[i] += kValueMark;
    }
    std::vector<char*> marked;
    for (std::string& a : args) marked.push_back(a.data());

    try {
        app.parse(argc, marked.data());
    } catch (const CLI::ParseError& e) {
        // A value can only be missing after the last argument.
        const std::string last = argc > 1 ? argv[argc - 1] : "";
        for (const char* f : valued)
            if (last == f) return usageError(last + " needs a value");
        return usageError(e.what());
    }
    if (!app.remaining().empty())
        return usageError("unknown flag '" + unmarked(app.remaining().front()) + "'");

    // Each option's occurrences, taken one by one as the command line gives them.
    std::vector<std::size_t> taken(std::size(valued));
    for (const CLI::Option* opt : app.parse_order()) {
        const std::string arg = opt->get_name();
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("blaze %s\n", BLAZE_VERSION);
            return 0;
        }
        const auto sw = std::find_if(std::begin(switches), std::end(switches),
                                     [&](const Switch& w) { return w.option == opt; });
        if (sw != std::end(switches)) {
            if (sw->given[sw->taken++] != kSwitchGiven) return usageError(arg + " takes no value");
            *sw->set = true;
            continue;
        }
        const auto at = std::find_if(std::begin(valued), std::end(valued),
                                     [&](const char* f) { return arg == f; });
        const auto index = std::size_t(at - std::begin(valued));
        if (const int rc = takeValue(arg, unmarked(values[index][taken[index]++]), o); rc >= 0) return rc;
    }
    return -1;
}

/// Settings from the environment, where no flag gave them.
int applyEnvironment(Options& o) {
    struct Var {
        const char* name;
        bool (*valid)(const std::string&);
        std::string* value;
        bool* set;
    } vars[] = {
        {"BLAZE_ICON_SERVER", validOrigin, &o.iconServer, &o.iconServerSet},
        {"BLAZE_STORE_HOST", validHost, &o.storeHost, &o.storeHostSet},
        {"BLAZE_DEVELOPER_ID", validId, &o.developerId, &o.developerIdSet},
    };
    for (Var& v : vars) {
        if (*v.set) continue;
        const char* env = std::getenv(v.name);
        if (!env || !*env) continue;
        if (!v.valid(env)) return usageError(std::string("bad value of ") + v.name + ": '" + env + "'");
        *v.value = env;
        *v.set = true;
    }
    return -1;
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

int gameMain(int argc, char** argv, const GameMainSetup& setup) {
    Options o;
    int rc = parseFlags(argc, argv, o);
    if (rc >= 0) return rc;
    rc = applyEnvironment(o);
    if (rc >= 0) return rc;
    return launchGame(o, setup);
}

int launchGame(const GameOptions& options, const GameMainSetup& setup) {
    Options o = options;
    int rc = 0;

    // Every file is checked before a window opens. On disk the resources are searched for, so
    // that a checkout's build, an installed tree and a moved or unpacked one all find theirs.
    if (setup.resourcesOnDisk) {
        std::string root, error;
        if (!ResourceRoot::find(ResourceRoot::forThisProcess(o.resources, setup.defaultResourceRoot),
                                root, error)) {
            std::fprintf(stderr, "blaze: %s\n", error.c_str());
            return kExitUsage;
        }
        o.resources = root;
    } else if (o.resources.empty()) {
        o.resources = setup.defaultResourceRoot;
    }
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
    if (o.dataDir.empty()) o.dataDir = setup.defaultDataDir;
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
    rc = host.run(o.frames, script);
    if (!o.offscreen && setup.finishWindow) setup.finishWindow(host);
    host.shutdown();
    delete app;
    return rc;
}
