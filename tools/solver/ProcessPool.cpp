/*
 * Forks copies of the process, lets each write its result into a pipe, and gathers those bytes
 * until the pipe closes. run() keeps a limited number of pipes open through start() and polls them
 * together; a closing marker at the end of the bytes tells a completed work from one that died.
 * Process ids are kept apart from the pipes, and reap() collects them at later starts and on
 * destruction.
 */
#include "ProcessPool.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

/// A copy ends by writing this after its work and closing the pipe; it is then left to tear
/// itself down while this process goes on (it is waited for later).
const char kDone[] = "copy done";
// Leaves out the terminating zero: 9 bytes go through the pipe.
constexpr std::size_t kDoneSize = sizeof kDone - 1;
constexpr std::size_t kReadChunk = 65536;

}  // namespace

bool writeBytes(int fd, const void* data, std::size_t n) {
    const char* at = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, at, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        at += w;
        n -= std::size_t(w);
    }
    return true;
}

ProcessPool::~ProcessPool() { reap(true); }

int ProcessPool::start(const Work& work) {
    // Collects copies that have ended, without blocking, so they do not pile up as zombies.
    reap(false);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // Text still buffered would be duplicated by the fork and could come out twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        work(fds[1]);
        writeBytes(fds[1], kDone, kDoneSize);
        close(fds[1]);
        // No destructors, no buffered output: the copy only hands back what it wrote.
        _exit(0);
    }
    // Reading meets the end only when no process holds the write end, so this one must close it,
    // and before the next fork could inherit it.
    close(fds[1]);
    copies_.push_back(pid);
    return fds[0];
}

std::vector<ProcessPool::Result> ProcessPool::run(const std::vector<Work>& works, int atOnce) {
    std::vector<Result> out(works.size());
    struct Running {
        std::size_t index;
        int fd;
    };
    std::vector<Running> running;
    std::vector<pollfd> polled;
    // A limit of 0 or less would start nothing and loop forever.
    const std::size_t most = std::size_t(std::max(1, atOnce));
    std::size_t next = 0;
    char buf[kReadChunk];
    while (next < works.size() || !running.empty()) {
        while (next < works.size() && running.size() < most) {
            const int fd = start(works[next]);
            if (fd < 0)
                ++failed_;
            else
                running.push_back({next, fd});
            ++next;
        }
        // Polling no descriptors without a timeout would never return.
        if (running.empty()) continue;
        polled.clear();
        for (const Running& r : running) polled.push_back({r.fd, POLLIN, 0});
        if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR) break;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < running.size(); ++k) {
            Result& res = out[running[k].index];
            bool ended = false;
            // Tests for any event, since a closed pipe may report a hang-up without readable data;
            // read() then returns 0.
            if (polled[k].revents) {
                ssize_t n = read(running[k].fd, buf, sizeof buf);
                if (n > 0)
                    res.bytes.append(buf, std::size_t(n));
                else if (n == 0 || errno != EINTR)
                    ended = true;
            }
            if (!ended) {
                // Closes the gaps in place: kept never passes k, so no unvisited entry is
                // overwritten.
                running[kept++] = running[k];
                continue;
            }
            close(running[k].fd);
            const std::string& b = res.bytes;
            // A result of 100 bytes arrives as 109 and is cut back to 100; without the marker the
            // partial bytes stay.
            res.finished = b.size() >= kDoneSize && b.compare(b.size() - kDoneSize, kDoneSize, kDone) == 0;
            if (res.finished)
                res.bytes.resize(b.size() - kDoneSize);
            else
                ++failed_;
        }
        running.resize(kept);
    }
    // Only when polling itself failed: the copies left are not waited for.
    for (const Running& r : running) {
        close(r.fd);
        ++failed_;
    }
    return out;
}

ProcessPool::Result ProcessPool::runOne(const Work& work) { return run({work}, 1).front(); }

void ProcessPool::reap(bool all) {
    std::size_t kept = 0;
    for (pid_t pid : copies_) {
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid, &status, all ? 0 : WNOHANG)) < 0 && errno == EINTR) {
        }
        // Zero means still running. A collected copy, or one that cannot be waited for, is
        // dropped.
        if (r == 0) copies_[kept++] = pid;
    }
    copies_.resize(kept);
}
