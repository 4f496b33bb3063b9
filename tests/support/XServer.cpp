/*
 * Runs an Xvfb and an optional window manager as child processes, with helpers that build an
 * environment, spawn a program and wait for it. The constructor checks the tools, starts the
 * server, reads the display number it reports through a pipe and sets DISPLAY before a manager
 * starts. up() is true once that number is known. On stopping, the manager goes before the server
 * it is connected to.
 */
#include "XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace xtest {

namespace {
void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
XServer* g_server = nullptr;  // stopped at exit
}  // namespace

bool onPath(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::vector<std::string> environment(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool keep = true;
        // The equals sign is part of the comparison: dropping DISPLAY removes DISPLAY=:1 but keeps
        // DISPLAYS=x.
        for (const std::string& d : drop)
            if (entry.compare(0, d.size() + 1, d + "=") == 0) keep = false;
        if (keep) env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
            const std::string& err) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.empty() ? "/dev/null" : err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawnp wants null-terminated pointer arrays; these point into argv and env, which
    // outlive the call.
    std::vector<char*> a, e;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), e.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int waitExit(pid_t pid, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        int status = 0;
        // WNOHANG returns at once while the child runs, so the loop can keep its deadline. The
        // successful call also reaps the child; one ended by a signal gives 128.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        pause(0.01);
    }
    return -1;
}

XServer& XServer::get(const Options& o) {
    static XServer x(o);
    return x;
}

XServer::XServer(const Options& o) {
    std::vector<std::string> tools = o.tools;
    tools.insert(tools.begin(), "Xvfb");
    if (o.manager) tools.push_back(o.manager);
    for (const std::string& tool : tools)
        if (!onPath(tool.c_str())) {
            why_ = tool + " is not installed (bash tools/deps.sh)";
            return;
        }
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(o.width) + "x" + std::to_string(o.height) + "x24";
    // No reset when the last window closes: the tests open and close windows all along.
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                  environment({}, {}));
    // Xvfb holds its own copy of the write end. With this one closed, the read below meets end of
    // file if Xvfb dies without writing a number, instead of blocking.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (xvfb_ < 0 || number.empty()) {
        why_ = "Xvfb did not start";
        return;
    }
    display_ = std::atoi(number.c_str());
    // Must come before the manager is started, because environment() copies the variables as they
    // are at that moment.
    setenv("DISPLAY", display().c_str(), 1);
    if (o.manager) useWindowManager(o.manager);
    g_server = this;
    std::atexit([] { g_server->stop(); });
}

bool XServer::useWindowManager(const char* wm) {
    if (!up()) return false;
    // The old manager goes first, since X lets only one client at a time manage a screen's
    // windows.
    stopManager();
    if (!wm) return true;
    if (!onPath(wm)) return false;
    wm_ = std::strcmp(wm, "evilwm") == 0 ? spawn({"evilwm", "-fn", "fixed"}, environment({}, {}))
                                         : spawn({wm}, environment({}, {}));
    pause(0.5);  // it takes over the display
    return wm_ > 0;
}

void XServer::stopManager() {
    if (wm_ <= 0) return;
    kill(wm_, SIGTERM);
    waitExit(wm_, 5);
    wm_ = -1;
}

void XServer::stop() {
    stopManager();
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitExit(xvfb_, 5);
    }
    xvfb_ = -1;
}

}  // namespace xtest
