// Runs works on copies of this process (forked), a few at a time, and hands back what each
// wrote. A copy starts as this process stands when it is made and changes nothing here: the
// solver uses copies to play tries from a game kept at some state, and to work on several
// rounds or trials at once on several cores.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// Writes all `n` bytes to `fd` (for a work's result); false if it cannot.
bool writeBytes(int fd, const void* data, std::size_t n);

class ProcessPool {
public:
    /// A work writes its result to the descriptor it is given.
    using Work = std::function<void(int fd)>;
    struct Result {
        /// Whether the copy came to the end of its work (it did not die or leave on its own).
        bool finished = false;
        std::string bytes;  ///< what it wrote, however far it got
    };

    ProcessPool() = default;
    /// Waits for the copies still ending.
    ~ProcessPool();
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    /// Runs each work on a copy of its own, `atOnce` copies at a time (a new one as soon as one
    /// ends), and returns their results in the order of the works.
    std::vector<Result> run(const std::vector<Work>& works, int atOnce);
    Result runOne(const Work& work);
    /// Works whose copies did not finish (or could not be made), so far.
    int failed() const { return failed_; }

private:
    /// Starts a copy doing `work`; the end of the pipe it writes to (-1: no copy).
    int start(const Work& work);
    /// Waits for the copies that have ended (all: for every copy).
    void reap(bool all);
    std::vector<int> copies_;  ///< process ids of copies not yet waited for
    int failed_ = 0;
};
