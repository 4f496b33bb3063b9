// The desktop program's launch and idle figures beside their floor, measured in one run from
// outside (run it under an X server of its own with no window manager, e.g. Xvfb; bench/desktop.sh
// does): each run starts the bare one-picture program and the game in turn and times
//  - the first window frame: from just before the program is started to the first pixels the X
//    server gets for any window the program made (the Damage extension), and
//  - the idle cost: the program's processor time (all threads) over a few seconds once its
//    first screen stands, as a share of one core, the X server's beside it, and how many
//    frames a second reach the window.
// The game runs as a player starts it a second time (the title, no first-launch help), with a
// sound device of SDL's dummy driver, no icon server and no browser.
//
//   desktop_figures BLAZE ONE_PICTURE PICTURE [RUNS] [--smoke]
//     --smoke: one run, one second idle, no targets (a quick check that both still start).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The window the game opens by default on a 1024-pixel-high display, and so the floor's.
constexpr int kWidth = 518, kHeight = 921;
// Idle time is measured from this long after the start (the first screen stands, its pictures
// are read and the sound device is open) for kIdle.
constexpr std::chrono::milliseconds kSettle(2000), kIdle(5000), kSmokeIdle(1000);
constexpr std::chrono::milliseconds kFirstFrameTimeout(10000);

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// Processor time (user + system, all threads) of a process so far, in seconds; -1 if gone.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The name field (2) is in parentheses and may hold spaces: fields count from after it.
    const std::string::size_type close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

/// The X server process serving `display` (":N"), found by its command line; 0 if not found.
pid_t serverPid(const std::string& display) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (dirent* d = readdir(proc)) {
        const pid_t pid = std::atoi(d->d_name);
        if (pid <= 0) continue;
        std::ifstream in(std::string("/proc/") + d->d_name + "/cmdline", std::ios::binary);
        const std::string cmd{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> args;
        for (std::string::size_type at = 0; at < cmd.size();) {
            const std::string::size_type end = cmd.find('\0', at);
            args.push_back(cmd.substr(at, end - at));
            at = end == std::string::npos ? cmd.size() : end + 1;
        }
        if (args.empty() || args[0].find("Xvfb") == std::string::npos) continue;
        if (std::find(args.begin() + 1, args.end(), display) != args.end()) found = pid;
    }
    closedir(proc);
    return found;
}

/// Starts `argv` with `env` added, its output and errors thrown away; its pid (-1: no fork).
pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
    }
    execv(args[0], args.data());
    _exit(127);
}

struct Figures {
    double firstFrameMs = -1;
    double cpuShare = -1, serverShare = -1;
    double framesPerSecond = -1;
};

class Measure {
public:
    Measure(Display* dpy, int damageEvent, pid_t server) : dpy_(dpy), damageEvent_(damageEvent), server_(server) {}

    /// Starts `argv` with `env` added, and measures it; the program is ended with SIGTERM.
    bool run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             std::chrono::milliseconds idle, Figures& out) {
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, True);
        std::vector<Damage> damages;
        const Clock::time_point start = Clock::now();
        const pid_t pid = startProgram(argv, env);
        if (pid < 0) return false;
        long frames = 0;
        bool counting = false;
        double cpu0 = 0, server0 = 0;
        Clock::time_point countFrom{};
        const Clock::time_point settleAt = start + kSettle;
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (out.firstFrameMs < 0 && now - start > kFirstFrameTimeout) break;
            if (!counting && out.firstFrameMs >= 0 && now >= settleAt) {
                counting = true;
                countFrom = now;
                frames = 0;
                cpu0 = cpuSeconds(pid);
                server0 = server_ ? cpuSeconds(server_) : 0;
            }
            if (counting && now - countFrom >= idle) {
                const double seconds = std::chrono::duration<double>(now - countFrom).count();
                out.cpuShare = (cpuSeconds(pid) - cpu0) / seconds;
                if (server_) out.serverShare = (cpuSeconds(server_) - server0) / seconds;
                out.framesPerSecond = double(frames) / seconds;
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "desktop_figures: %s ended early (status %d)\n", argv[0].c_str(), status);
                return false;
            }
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            if (!XPending(dpy_)) poll(&fd, 1, 2);
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == CreateNotify) {
                    // Every window the program makes: the frame may come to any of them.
                    damages.push_back(XDamageCreate(dpy_, e.xcreatewindow.window, XDamageReportNonEmpty));
                } else if (e.type == damageEvent_ + XDamageNotify) {
                    const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                    if (out.firstFrameMs < 0) out.firstFrameMs = ms(Clock::now() - start);
                    ++frames;
                    XDamageSubtract(dpy_, d->damage, None, None);
                }
            }
            XFlush(dpy_);
        }
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) != pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        XSelectInput(dpy_, DefaultRootWindow(dpy_), NoEventMask);
        XSync(dpy_, True);  // the windows (and their damage) are gone with the program
        return out.firstFrameMs >= 0 && out.cpuShare >= 0;
    }

private:
    Display* dpy_;
    int damageEvent_;
    pid_t server_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string range(const std::vector<double>& v, const char* format) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, *std::min_element(v.begin(), v.end()));
    std::snprintf(b, sizeof b, format, *std::max_element(v.begin(), v.end()));
    return std::string(a) + " to " + b;
}

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }  // a window gone before its damage was made

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool smoke = std::find(args.begin(), args.end(), "--smoke") != args.end();
    args.erase(std::remove(args.begin(), args.end(), "--smoke"), args.end());
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: desktop_figures BLAZE ONE_PICTURE PICTURE [RUNS] [--smoke]\n");
        return 2;
    }
    const int runs = smoke ? 1 : args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 5;
    Display* dpy = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!dpy || !XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "desktop_figures: no X display with the Damage extension\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    std::string display = DisplayString(dpy);
    display = display.substr(display.find(':'));
    if (display.find('.') != std::string::npos) display.resize(display.find('.'));
    const pid_t server = serverPid(display);
    Measure measure(dpy, damageEvent, server);
    const std::chrono::milliseconds idle = smoke ? kSmokeIdle : kIdle;

    char dirTemplate[] = "/tmp/blaze-figures-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    const std::string dataDir = dirTemplate;
    const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
    const std::vector<std::string> game = {args[0], "--data-dir", dataDir, "--icon-server", "http://127.0.0.1:1",
                                           "--no-browser"};
    // The first launch shows the help page: the measured launches are the second and later.
    {
        std::vector<std::string> first = game;
        first.insert(first.end(), {"--offscreen", "--frames", "1"});
        const pid_t pid = startProgram(first, env);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "desktop_figures: %s did not run\n", args[0].c_str());
            return 1;
        }
    }
    const std::vector<std::string> floor = {args[1], std::to_string(kWidth), std::to_string(kHeight), args[2]};
    std::vector<Figures> floors, games;
    for (int r = 0; r < runs; ++r) {
        // Turn about, so that neither always comes first after the other.
        for (int k = 0; k < 2; ++k) {
            const bool floorNow = (r + k) % 2 == 0;
            Figures f;
            if (!measure.run(floorNow ? floor : game, env, idle, f)) {
                std::fprintf(stderr, "desktop_figures: no first frame from %s\n", (floorNow ? floor : game)[0].c_str());
                return 1;
            }
            (floorNow ? floors : games).push_back(f);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    if (smoke) {
        std::printf("both programs showed a frame (%.0f ms, %.0f ms)\n", floors[0].firstFrameMs, games[0].firstFrameMs);
        return 0;
    }
    auto column = [](const std::vector<Figures>& v, double Figures::*m) {
        std::vector<double> out;
        for (const Figures& f : v) out.push_back(f.*m);
        return out;
    };
    std::printf("%d runs each, a %d x %d window, idle for %.0f s from %.0f s after the start\n", runs, kWidth, kHeight,
                std::chrono::duration<double>(idle).count(), std::chrono::duration<double>(kSettle).count());
    std::printf("%-34s %-22s %-22s\n", "", "one picture (floor)", "blaze, the title");
    auto row = [&](const char* name, double Figures::*m, const char* format, double scale) {
        std::vector<double> a = column(floors, m), b = column(games, m);
        for (double& x : a) x *= scale;
        for (double& x : b) x *= scale;
        char ma[32], mb[32];
        std::snprintf(ma, sizeof ma, format, median(a));
        std::snprintf(mb, sizeof mb, format, median(b));
        std::printf("%-34s %-22s %-22s   (%s | %s)\n", name, ma, mb, range(a, format).c_str(), range(b, format).c_str());
    };
    row("first window frame (ms)", &Figures::firstFrameMs, "%.0f", 1);
    row("processor, % of a core", &Figures::cpuShare, "%.1f", 100);
    if (server) row("X server, % of a core", &Figures::serverShare, "%.1f", 100);
    row("frames shown a second", &Figures::framesPerSecond, "%.1f", 1);
    const double first = median(column(games, &Figures::firstFrameMs));
    const double ratio = median(column(games, &Figures::cpuShare)) / median(column(floors, &Figures::cpuShare));
    std::printf("first window frame: %.0f ms   target: under 150 ms\n", first);
    std::printf("idle title / one picture (processor): %.2f   target: at most 1.3\n", ratio);
    if (server) {
        const double both = (median(column(games, &Figures::cpuShare)) + median(column(games, &Figures::serverShare))) /
                            (median(column(floors, &Figures::cpuShare)) + median(column(floors, &Figures::serverShare)));
        std::printf("the same with the X server's share: %.2f\n", both);
    }
    return 0;
}
