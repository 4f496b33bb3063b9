// The window tests' X server: an Xvfb of the test program's own, with a window manager or
// none, and the process helpers the tests start programs and managers with.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace xtest {

/// Whether `tool` is on the PATH.
bool onPath(const char* tool);
/// The environment of this process with `drop` removed and `add` (NAME=VALUE) added.
std::vector<std::string> environment(const std::vector<std::string>& drop, const std::vector<std::string>& add);
/// Starts `argv` with `env`, standard output and error into files ("" = /dev/null).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out = "",
            const std::string& err = "");
/// Waits up to `seconds` for `pid` to end; its exit status, or -1 if it is still running.
int waitExit(pid_t pid, double seconds);

class XServer {
public:
    struct Options {
        int width = 1280, height = 1024;
        /// The window manager it starts with (evilwm, openbox), or null for none.
        const char* manager = nullptr;
        /// Tools the tests need beside Xvfb (and the manager).
        std::vector<std::string> tools = {"xdotool"};
    };
    /// The test program's server, started on the first call with `o` (later calls get it as
    /// it is) and stopped at exit. DISPLAY names it.
    static XServer& get(const Options& o);
    bool up() const { return display_ >= 0; }
    /// Why it is not up.
    const std::string& why() const { return why_; }
    std::string display() const { return ":" + std::to_string(display_); }
    /// Replaces the window manager with `wm` (null: none); false if it is not installed.
    bool useWindowManager(const char* wm);

private:
    explicit XServer(const Options& o);
    void stopManager();
    void stop();
    pid_t xvfb_ = -1, wm_ = -1;
    int display_ = -1;
    std::string why_;
};

}  // namespace xtest

/// Fails in CI and skips elsewhere when the test's X server (`x`) is not up.
#define NEED_X_SERVER(x)                                \
    do {                                                \
        if (!(x).up()) {                                \
            if (std::getenv("CI")) FAIL() << (x).why(); \
            GTEST_SKIP() << (x).why();                  \
        }                                               \
    } while (0)
