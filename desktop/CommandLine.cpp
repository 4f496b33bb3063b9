#include "CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Language.h"
#include "ResourceRoot.h"
#include "Rounds.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kFirstRound = 1, kLastRound = kRoundCount;
/// Larger frames would take gigabytes of pixels.
constexpr int kMaxFrameSide = 8192;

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
    "  --reset-records        empty the records of your runs (best times, tries, clears)\n"
    "                         in the writable directory and exit; the progress stays\n"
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
    "  --lang LANG            the pictures' language, ja or en (default: settings.ini's\n"
    "                         language, else the system's: ja for Japanese, else en)\n"
    "  --icon-server ORIGIN   origin of the promotion icon server (env BLAZE_ICON_SERVER)\n"
    "  --store-host HOST      host of the app store (env BLAZE_STORE_HOST)\n"
    "  --developer-id ID      the maker's developer id on the store (env BLAZE_DEVELOPER_ID)\n"
    "\n"
    "Exit status: 0 when the game ends, 2 for a bad flag or file, 1 if no window can open\n"
    "(no display, or a video driver that shows nothing) or the records cannot be emptied.\n";

int usageError(const std::string& msg) {
    std::fprintf(stderr, "blaze: %s (see blaze --help)\n", msg.c_str());
    return kExitUsage;
}

/// A whole number in base 10 (CLI11's own conversion would also read 0x10 and 010 as 16 and 8).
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

/// A check of ours for a value CLI11 has no check for: `valid` must hold.
CLI::Validator holds(bool (*valid)(const std::string&), const char* name) {
    return CLI::Validator([valid](std::string& v) { return valid(v) ? std::string() : std::string("invalid"); },
                          name);
}

/// A whole number in base 10, rewritten in its plain form ("+07" is "7") for CLI11's range
/// checks and its conversion to follow.
const CLI::Validator kDecimal(
    [](std::string& v) {
        long n;
        if (!parseLong(v, n)) return std::string("not a whole number");
        v = std::to_string(n);
        return std::string();
    },
    "N");

const CLI::Validator kFrameSize(
    [](std::string& v) {
        int w, h;
        return parseSize(v, w, h) ? std::string() : std::string("not WIDTHxHEIGHT");
    },
    "WxH");

const CLI::Validator kNotEmpty([](std::string& v) { return v.empty() ? std::string("empty") : std::string(); },
                               "TEXT");

/// The game's own words for a bad value of an option (CLI11's name its checks: "Value 0 not in
/// range 1 to 20").
using Explain = std::function<std::string(const std::string& got)>;

std::string got(const std::string& v) { return ", got '" + v + "'"; }

/// CLI11 reads `--name=` as a bare `--name` (a switch then takes no value, an option the next
/// argument), so each `--name=VALUE` of a known option, up to a "--", is given its plain form
/// before the parse: an option's becomes `--name VALUE`, an empty VALUE staying a value; help
/// and version ignore their value. Any other switch refuses one: the line is read up to that
/// switch, and `refused` names it.
std::vector<std::string> plainForms(const CLI::App& app, const std::vector<std::string>& given,
                                    std::string& refused) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& arg = given[i];
        if (arg == "--") {
            args.insert(args.end(), given.begin() + std::ptrdiff_t(i), given.end());
            break;
        }
        const std::string::size_type eq = arg.find('=');
        const CLI::Option* opt = arg.compare(0, 2, "--") == 0 && eq != std::string::npos
                                     ? app.get_option_no_throw(arg.substr(0, eq))
                                     : nullptr;
        if (!opt) {
            args.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(0, eq);
        if (opt->get_items_expected_max() > 0) {
            args.push_back(name);
            args.push_back(arg.substr(eq + 1));
        } else if (name == "--help" || name == "--version") {
            args.push_back(name);
        } else {
            refused = name + " takes no value";
            break;
        }
    }
    return args;
}

/// Settings from the environment, where no flag gave them. Returns the exit status of a bad one.
std::optional<int> applyEnvironment(GameOptions& o) {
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
    return std::nullopt;
}

}  // namespace

std::optional<int> CommandLine::read(int argc, char** argv, const std::string& sourceTree, GameOptions& o) {
    CLI::App app("Plays blaze in a window.", "blaze");
    app.set_help_flag();  // --help prints the game's own text
    app.allow_extras();   // named below as unknown flags

    // Every occurrence is checked and stored as it is read, so the first bad value on the line
    // is the one named and the last occurrence counts. `said` holds the game's words for it.
    std::string said;
    const auto checked = [&](CLI::Option* opt, const CLI::Validator& check, const Explain& explain) {
        opt->transform(CLI::Validator(
            [check, explain, &said](std::string& v) {
                const std::string given = v;
                if (check(v).empty()) return std::string();
                said = explain(given);
                return said;
            },
            check.get_description()));
        opt->trigger_on_parse();
    };
    // Help and version end the parse where they stand.
    app.add_flag_callback("-h,--help", [] { throw CLI::CallForHelp(); })->trigger_on_parse();
    app.add_flag_callback("--version", [] { throw CLI::Success(); })->trigger_on_parse();
    app.add_flag("--offscreen", o.offscreen);
    app.add_flag("--fullscreen", o.fullscreen);
    checked(app.add_option("--frames", o.frames), kDecimal & CLI::NonNegativeNumber,
           [](const std::string& v) { return "--frames needs a whole number of frames >= 0" + got(v); });
    checked(app.add_option_function<std::string>("--window",
                                                 [&o](const std::string& v) { parseSize(v, o.width, o.height); }),
           kFrameSize, [](const std::string& v) {
               return "--window needs WIDTHxHEIGHT in pixels, each side 1 to " + std::to_string(kMaxFrameSide) +
                      " (e.g. 640x1136)" + got(v);
           });
    checked(app.add_option("--data-dir", o.dataDir), kNotEmpty,
           [](const std::string&) { return std::string("--data-dir needs a directory"); });
    app.add_flag("--reset-records", o.resetRecords);
    checked(app.add_option("--resources", o.resources), kNotEmpty,
           [](const std::string&) { return std::string("--resources needs a directory"); });
    checked(app.add_option("--round", o.round), kDecimal & CLI::Range(kFirstRound, kLastRound),
           [](const std::string& v) { return "--round needs a round from 1 to 20" + got(v); });
    checked(app.add_option_function<long>("--seed",
                                          [&o](long seed) {
                                              o.seed = seed;
                                              o.seedSet = true;
                                          }),
           kDecimal & CLI::NonNegativeNumber,
           [](const std::string& v) { return "--seed needs a whole number >= 0" + got(v); });
    checked(app.add_option("--script", o.scriptFile), kNotEmpty,
           [](const std::string&) { return std::string("--script needs a file"); });
    app.add_flag("--trace", o.trace);
    app.add_flag("--no-browser", o.noBrowser);
    checked(app.add_option("--lang", o.language), holds(isKnownLanguage, "LANG"),
           [](const std::string& v) { return "--lang needs ja or en" + got(v); });
    const struct {
        const char* name;
        std::string* value;
        bool* set;
        CLI::Validator check;
        const char* needs;
    } settings[] = {
        {"--icon-server", &o.iconServer, &o.iconServerSet, holds(validOrigin, "ORIGIN"),
         "an origin like https://icons.example.com"},
        {"--store-host", &o.storeHost, &o.storeHostSet, holds(validHost, "HOST"), "a host name"},
        {"--developer-id", &o.developerId, &o.developerIdSet, holds(validId, "ID"), "a URL-encoded id"},
    };
    for (const auto& s : settings) {
        std::string* value = s.value;
        bool* set = s.set;
        const std::string words = std::string(s.name) + " needs " + s.needs;
        checked(app.add_option_function<std::string>(s.name,
                                                     [value, set](const std::string& v) {
                                                         *value = v;
                                                         *set = true;
                                                     }),
               s.check, [words](const std::string& v) { return words + got(v); });
    }

    std::string refused;
    std::vector<std::string> args =
        plainForms(app, std::vector<std::string>(argv + std::min(argc, 1), argv + argc), refused);
    const std::string last = args.empty() ? "" : args.back();
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments from the back
    try {
        app.parse(std::move(args));
    } catch (const CLI::CallForHelp&) {
        std::fputs(kUsage, stdout);
        return 0;
    } catch (const CLI::Success&) {
        std::printf("blaze %s\n", BLAZE_VERSION);
        return 0;
    } catch (const CLI::ValidationError& e) {
        return usageError(said.empty() ? e.what() : said);
    } catch (const CLI::ParseError& e) {
        // A value can only be missing after the last argument.
        const CLI::Option* opt = last.compare(0, 2, "--") == 0 ? app.get_option_no_throw(last) : nullptr;
        if (opt && opt->get_items_expected_max() > 0) return usageError(last + " needs a value");
        return usageError(e.what());
    }
    if (!refused.empty()) return usageError(refused);
    if (!app.remaining().empty()) return usageError("unknown flag '" + app.remaining().front() + "'");
    // Read after the whole line (not as CLI11's environment fallback), so that a bad variable
    // is named as the variable.
    if (const std::optional<int> rc = applyEnvironment(o)) return rc;

    // On disk the resources are searched for, so that a checkout's build, an installed tree and
    // a moved or unpacked one all find theirs.
    std::string root, error;
    if (!ResourceRoot::find(ResourceRoot::forThisProcess(o.resources, sourceTree), root, error)) {
        std::fprintf(stderr, "blaze: %s\n", error.c_str());
        return kExitUsage;
    }
    o.resources = root;
    return std::nullopt;
}
