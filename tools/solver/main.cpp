// solver: finds, for each round, taps that clear it on the real game offscreen, writes them as
// replay scripts (replays/roundNN.script) and reports how much each tap can be moved.
//
//   solver --all [--jobs 2]            solve every round, write the replays
//   solver --round 7 [--verbose]       one round
//   solver --all --check               measure the replays already written
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "RoundPlay.h"
#include "Search.h"
#include "engine/Host.h"

#ifndef BLAZE_SOURCE_DIR
#define BLAZE_SOURCE_DIR "."
#endif

namespace {

constexpr int kFirstRound = 1, kLastRound = 20;
/// The replay quits this long after the goal: the next scene has faded in by then.
constexpr unsigned long kQuitAfterGoal = 180;
constexpr std::size_t kRowSize = 512;

struct Options {
    std::vector<int> rounds;
    int jobs = 2;
    bool checkOnly = false;
    std::string outDir = std::string(BLAZE_SOURCE_DIR) + "/replays";
    bool verbose = false;
    SearchOptions search;
};

int usage(const char* msg) {
    std::fprintf(stderr,
                 "solver: %s\n"
                 "usage: solver (--all | --round N) [--jobs J] [--check] [--out DIR] [--step S]\n"
                 "              [--max-shift F] [--budget NODES] [--hit-budget NODES] [--verbose]\n",
                 msg);
    return 2;
}

std::string replayPath(const Options& o, int round) {
    char name[32];
    std::snprintf(name, sizeof name, "/round%02d.script", round);
    return o.outDir + name;
}

int minOf(const std::vector<int>& v, int cap) {
    int m = cap;
    for (int x : v) m = std::min(m, x);
    return m;
}

std::string row(int round, const Solution& s, double seconds, int cap) {
    char buf[kRowSize];
    if (!s.found) {
        std::snprintf(buf, sizeof buf, "%5d  NOT CLEARED (%d nodes, %.1f s)", round, s.nodes, seconds);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%5d %5zu %7lu %8.2f %8.2f %7d %7d %5d %7d %7.1f", round, s.taps.size(),
                  s.run.goalFrame, s.run.goalTime, s.run.minTime, minOf(s.earlier, cap), minOf(s.later, cap),
                  s.run.hits, s.nodes, seconds);
    return buf;
}

bool writeReplay(const Options& o, int round, const Solution& s) {
    std::string path = replayPath(o, round);
    std::ofstream out(path);
    if (!out) return false;
    out << "# Round " << round << ": taps that clear it (found by tools/solver).\n";
    out << "# Run: blaze --offscreen --round " << round << " --script replays/" << path.substr(path.rfind('/') + 1)
        << "\n";
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "# Goal at frame %lu with %.2f s left; lowest %.2f s; %d creature hits; every tap may move %d "
                  "earlier, %d later.\n",
                  s.run.goalFrame, s.run.goalTime, s.run.minTime, s.run.hits, minOf(s.earlier, 99),
                  minOf(s.later, 99));
    out << buf;
    for (unsigned long t : s.taps) out << t << " touch 160 50\n";
    out << "# The next scene has faded in by now.\n";
    out << s.run.goalFrame + kQuitAfterGoal << " quit\n";
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](long lo, long hi) -> long {
            if (i + 1 >= argc) std::exit(usage(("missing value after " + a).c_str()));
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || v < lo || v > hi) std::exit(usage(("bad value for " + a).c_str()));
            return v;
        };
        if (a == "--all") {
            for (int r = kFirstRound; r <= kLastRound; ++r) o.rounds.push_back(r);
        } else if (a == "--round") {
            o.rounds.push_back(int(value(kFirstRound, kLastRound)));
        } else if (a == "--jobs") {
            o.jobs = int(value(1, 64));
        } else if (a == "--check") {
            o.checkOnly = true;
        } else if (a == "--out") {
            if (i + 1 >= argc) return usage("missing value after --out");
            o.outDir = argv[++i];
        } else if (a == "--step") {
            o.search.step = int(value(1, 10));
        } else if (a == "--max-shift") {
            o.search.maxShift = int(value(0, 60));
        } else if (a == "--budget") {
            o.search.nodeBudget = int(value(1, 1000000));
        } else if (a == "--hit-budget") {
            o.search.hitBudget = int(value(0, 1000000));
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            usage("find and check replays");
            return 0;
        } else {
            return usage(("unknown argument " + a).c_str());
        }
    }
    if (o.rounds.empty()) return usage("name a round (--round N) or --all");

    // The game logs every line to standard error; keep the solver's own report readable.
    std::fflush(nullptr);
    FILE* report = fdopen(dup(2), "w");
    if (!report) return 2;
    setvbuf(report, nullptr, _IOLBF, 0);
    if (FILE* quiet = std::fopen("/dev/null", "w")) {
        dup2(fileno(quiet), 2);
        std::fclose(quiet);
    }
    if (o.verbose) o.search.log = report;

    // One worker process per round, `jobs` at a time; each leaves its table row here.
    char* rows = static_cast<char*>(mmap(nullptr, kRowSize * 32, PROT_READ | PROT_WRITE,
                                         MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (rows == MAP_FAILED) return 2;
    std::memset(rows, 0, kRowSize * 32);
    auto started = std::chrono::steady_clock::now();
    std::size_t next = 0;
    int running = 0, failures = 0;
    while (next < o.rounds.size() || running > 0) {
        if (next < o.rounds.size() && running < o.jobs) {
            int round = o.rounds[next++];
            std::fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                auto t0 = std::chrono::steady_clock::now();
                Solution s;
                if (o.checkOnly) {
                    std::vector<unsigned long> taps;
                    if (!readTaps(replayPath(o, round), taps)) {
                        std::snprintf(rows + kRowSize * round, kRowSize, "%5d  no replay", round);
                        _exit(1);
                    }
                    s = check(round, taps, o.search);
                } else {
                    s = solve(round, o.search);
                }
                double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::string r = row(round, s, secs, o.search.maxShift);
                std::snprintf(rows + kRowSize * round, kRowSize, "%s", r.c_str());
                std::fprintf(report, "%s\n", r.c_str());
                if (o.verbose)
                    for (std::size_t k = 0; k < s.taps.size(); ++k)
                        std::fprintf(report, "  tap %lu: -%d +%d\n", s.taps[k], s.earlier[k], s.later[k]);
                if (s.found && !o.checkOnly && !writeReplay(o, round, s)) _exit(1);
                _exit(s.found ? 0 : 1);
            }
            if (pid < 0) return 2;
            ++running;
            continue;
        }
        int status = 0;
        if (wait(&status) > 0) {
            --running;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
        }
    }
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("round  taps    goal  time@goal  lowest  earlier  later  hits   nodes   secs\n");
    for (int r : o.rounds) std::printf("%s\n", rows + kRowSize * r);
    std::printf("%zu rounds in %.1f s with %d jobs; %d not cleared\n", o.rounds.size(), total, o.jobs, failures);
    return failures == 0 ? 0 : 1;
}
