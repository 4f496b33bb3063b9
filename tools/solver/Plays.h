// What the solver's plays of a round share: how long a play or a segment of one may last, what
// a moved or wider replay must keep, and the progress lines of long runs.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

/// A play that has not ended by this frame counts as run out of time.
constexpr unsigned long kRunLimit = 20000;
/// A segment of play (from a choice of taps to the next landing or spring throw) never lasts
/// longer than this (frames).
constexpr unsigned long kMaxSegment = 900;
/// Seconds between progress lines.
constexpr double kProgressSeconds = 5;

/// What a replay must keep to be taken: no more creature hits, no lower a countdown on the way
/// and at the goal (s; -1: anything).
struct Keep {
    int hits = 1 << 20;
    float minTime = -1, goalTime = -1;
};

/// Progress lines of a round's search ("round N: ...") on a stream (null: none).
class Progress {
public:
    Progress(std::FILE* out, int round) : out_(out), round_(round), last_(std::chrono::steady_clock::now()) {}
    /// The line `text()` gives, once kProgressSeconds have passed since the last.
    template <class F>
    void tick(F text) {
        if (!out_) return;
        auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - last_).count() < kProgressSeconds) return;
        last_ = now;
        std::fprintf(out_, "round %d: %s\n", round_, text().c_str());
    }
    /// A line now, printf-formatted (with its own newline).
    template <class... A>
    void line(const char* fmt, A... a) {
        if (!out_) return;
        last_ = std::chrono::steady_clock::now();
        std::fprintf(out_, "round %d: ", round_);
        std::fprintf(out_, fmt, a...);
    }

private:
    std::FILE* out_;
    int round_;
    std::chrono::steady_clock::time_point last_;
};
