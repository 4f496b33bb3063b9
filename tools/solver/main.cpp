// solver: finds, for each round, taps that clear it on the real game offscreen, writes them as
// replay scripts (replays/roundNN.script), reports how much each tap can be moved, and meters
// how often a person would clear each round with them.
//
//   solver --all [--jobs 2]            solve every round, write the replays
//   solver --round 7 [--verbose]       one round
//   solver --all --check               measure the replays already written
//   solver --round 7 --centre          move the taps of a replay to the middles of their windows
//   solver --all --meter [--plot F]    clear rates of the replays under a person's spread
//   solver --round 20 --widest         widen a replay's tightest taps by exhaustive search
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Rounds.h"
#include "Meter.h"
#include "MeterPlot.h"
#include "ProcessPool.h"
#include "RoundPlay.h"
#include "Search.h"
#include "Widest.h"

#ifndef BLAZE_SOURCE_DIR
// Used when the build does not define the macro: the default replay directory is then "./replays",
// relative to wherever the solver is started.
#define BLAZE_SOURCE_DIR "."
#endif

namespace {

// These bounds limit what --round accepts, drive --all, and size the table of slots in main, which
// is indexed by round number.
constexpr int kFirstRound = 1, kLastRound = kRoundCount;
/// The replay quits this long after the goal: the next scene has faded in by then.
constexpr unsigned long kQuitAfterGoal = 180;
// The size is fixed because a row travels inside Slot as plain bytes; snprintf cuts a longer row
// instead of writing past it.
constexpr std::size_t kRowSize = 2048;
/// Failing taps listed per round and spread in the meter's report.
constexpr std::size_t kWorstTaps = 3;
// Bounds Slot::rate; work() clamps the number of spreads to it before copying the rates.
constexpr int kMaxSpreads = 8;

// Filled once in main before the workers start. They read it through a const reference and copy
// the parts they need to adjust, such as the search options.
struct Options {
    // After parsing, main keeps this sorted and free of duplicates; the printed table follows its
    // order.
    std::vector<int> rounds;
    bool all = false;
    int jobs = 2;
    bool checkOnly = false;
    bool centreOnly = false;
    bool meter = false;
    bool widest = false;
    std::string plot;
    std::string outDir = std::string(BLAZE_SOURCE_DIR) + "/replays";
    bool verbose = false;
    SearchOptions search;
    MeterOptions meterOpt;
    WidestOptions widestOpt;
};

/// What a worker hands back for the report: its table row, whether its round went well and,
/// for the meter, its clear rates.
struct Slot {
    // An empty row means nothing came back for the round, and main then prints "N failed" in its
    // place.
    char row[kRowSize];
    // Set from the exit status of work(); a slot left zeroed therefore counts as a failure.
    int ok;
    // Set once there is a measured result, even a bad one: a metered replay that fails has done =
    // 1 but ok = 0, and is still plotted.
    int done;
    // How many leading entries of rate are filled in.
    int spreads;
    double rate[kMaxSpreads];
};

// Printed for --help as well as after an error, in place of the text CLI11 would generate, so a
// new option in main has to be added here by hand.
const char kUsage[] =
    "usage: solver (--all | --round N) [--jobs J] [--check | --centre | --widest [--landings N] [--max-gap F] [--tolerance-first] |\n"
    "              --meter [--trials T] [--seed S] [--plot FILE.png]]\n"
    "              [--out DIR] [--step S] [--max-shift F] [--budget NODES] [--hit-budget NODES]\n"
    "              [--strict-budget NODES] [--fork-from FRAME] [--no-rejoin] [--verbose]\n";

// Returns 2 so that a caller can tell a bad command line from status 1, which means that some
// round failed.
int usage(const std::string& msg) {
    std::fprintf(stderr, "solver: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

// Pads the round to two digits, so round 7 gives "/round07.script" under the output directory.
// Reading and writing both go through here and so agree on the name.
std::string replayPath(const Options& o, int round) {
    char name[32];
    std::snprintf(name, sizeof name, "/round%02d.script", round);
    return o.outDir + name;
}

// Starting from cap makes it the answer for an empty list and the upper limit otherwise: {3, 5}
// with cap 12 gives 3, {20} with cap 12 gives 12.
int minOf(const std::vector<int>& v, int cap) {
    int m = cap;
    for (int x : v) m = std::min(m, x);
    return m;
}

/// Taps whose tolerance is the smallest, as "frame(-e/+l)".
std::string tightest(const Solution& s) {
    // Only frames are listed, and one stuck side is enough: a tap with earlier 0 and later 4
    // appears. The vectors earlier and later run parallel to taps, so index k means the same tap
    // in all three.
    std::string out;
    for (std::size_t k = 0; k < s.taps.size(); ++k)
        if (std::min(s.earlier[k], s.later[k]) == 0) out += " " + std::to_string(s.taps[k]);
    out = out.empty() ? "" : "  zero slack at:" + out;
    std::string blind;
    for (unsigned long t : s.run.blindTaps) blind += " " + std::to_string(t);
    return blind.empty() ? out : out + "  blind jumps at:" + blind;
}

// Formats one line of the table for every mode but the meter. The cap is the largest shift
// measured, so an "earlier" or "later" equal to it means that no tap was found tighter within that
// range.
std::string row(int round, const Solution& s, double seconds, int cap) {
    char buf[kRowSize];
    // An uncleared round has no goal to report, so only the cost of the search is shown.
    if (!s.found) {
        std::snprintf(buf, sizeof buf, "%5d  NOT CLEARED (%d nodes, %ld runs, %.1f s)", round, s.nodes, s.runs, seconds);
        return buf;
    }
    // The order and widths of these fields match the heading printed in main; change the two
    // together.
    std::snprintf(buf, sizeof buf, "%5d %5zu %7lu %8.2f %8.2f %7d %7d %5d %7d %7ld %7.1f", round, s.taps.size(),
                  s.run.goalFrame, s.run.goalTime, s.run.minTime, minOf(s.earlier, cap), minOf(s.later, cap),
                  s.run.hits, s.nodes, s.runs, seconds);
    return buf;
}

// Builds the row piece by piece: n is the end of the text so far, and each snprintf gets only the
// room left after it.
std::string meterRow(const MeterResult& m, double seconds) {
    char buf[kRowSize];
    int n = std::snprintf(buf, sizeof buf, "%5d %s", m.round, m.replayClears ? "" : "(replay fails) ");
    for (const SpreadResult& s : m.spreads)
        n += std::snprintf(buf + n, sizeof buf - std::size_t(n), " %19s", s.rateText().c_str());
    n += std::snprintf(buf + n, sizeof buf - std::size_t(n), " %7.2f %6.1f", m.replayLowestTime, seconds);
    // The taps that fail most at the middle spread.
    const SpreadResult& mid = m.spreads[m.spreads.size() / 2];
    // Trials that did not clear at this spread; they are the denominator of the counts below. With
    // 200 trials and 150 cleared, a tap that failed 20 times shows as 20/50.
    int failed = mid.trials - mid.cleared;
    // Takes the first entries in the order the meter lists them, and stops early once fewer than
    // about 80 bytes of the buffer are left.
    for (std::size_t k = 0; k < mid.failures.size() && k < kWorstTaps && n < int(sizeof buf) - 80; ++k) {
        const TapFailure& f = mid.failures[k];
        n += std::snprintf(buf + n, sizeof buf - std::size_t(n), "  %s %d/%d", f.describe().c_str(), f.count, failed);
    }
    return buf;
}

// Replaces any replay already there. The lines starting with # are notes for the reader; the
// script itself is one touch per tap, then a quit.
bool writeReplay(const Options& o, int round, const Solution& s) {
    std::string path = replayPath(o, round);
    std::ofstream out(path);
    if (!out) return false;
    out << "# Round " << round << ": taps that clear it (found by tools/solver).\n";
    // Only the file name is taken from the path, so the note says replays/ even when --out points
    // elsewhere.
    out << "# Run: blaze --offscreen --round " << round << " --script replays/" << path.substr(path.rfind('/') + 1)
        << "\n";
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "# Goal at frame %lu with %.2f s left; lowest %.2f s; %d creature hits; every tap may move %d "
                  "earlier, %d later.\n",
                  s.run.goalFrame, s.run.goalTime, s.run.minTime, s.run.hits, minOf(s.earlier, 99),
                  minOf(s.later, 99));
    out << buf;
    // Each tap touches the same point; the frame is the only thing a solution decides.
    for (unsigned long t : s.taps) out << t << " touch 160 50\n";
    out << "# The next scene has faded in by now.\n";
    // A goal at frame 1000 gives a quit at frame 1180.
    out << s.run.goalFrame + kQuitAfterGoal << " quit\n";
    return bool(out);
}

/// The taps of the round's replay; false (and the slot says so) if there is none.
bool readReplay(const Options& o, int round, std::vector<unsigned long>& taps, Slot& slot) {
    if (readTaps(replayPath(o, round), taps)) return true;
    std::snprintf(slot.row, kRowSize, "%5d  no replay", round);
    return false;
}

/// One round's work in a worker process; the exit status says whether it went well.
int work(const Options& o, int round, Slot& slot, FILE* report) {
    // The clock starts before the game is set up, so the seconds reported include that.
    auto t0 = std::chrono::steady_clock::now();
    auto seconds = [&]() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    // A copy, because the options are shared by all rounds while the round number and progress
    // stream belong to this one.
    SearchOptions so = o.search;
    so.round = round;
    so.progress = report;
    RoundPlay play(round);
    if (o.meter) {
        std::vector<unsigned long> taps;
        if (!readReplay(o, round, taps, slot)) return 1;
        MeterResult m = meter(play, taps, o.meterOpt);
        std::string r = meterRow(m, seconds());
        std::snprintf(slot.row, kRowSize, "%s", r.c_str());
        // The parent reads only this many rates, so the count is clamped together with the copy
        // below.
        slot.spreads = int(std::min<std::size_t>(m.spreads.size(), kMaxSpreads));
        for (int k = 0; k < slot.spreads; ++k) slot.rate[k] = m.spreads[std::size_t(k)].rate();
        slot.done = 1;
        std::fprintf(report, "%s\n", r.c_str());
        return m.replayClears ? 0 : 1;
    }
    if (o.widest) {
        std::vector<unsigned long> taps;
        if (!readReplay(o, round, taps, slot)) return 1;
        WidestOptions wo = o.widestOpt;
        wo.search = so;
        // The same --jobs value that limits how many rounds the pool works on at once is handed to
        // the search within this round.
        wo.jobs = o.jobs;
        // Writes the replay each time the search reports a wider solution, so a long run that is
        // stopped midway keeps what it had reached.
        wo.onWider = [&](const Solution& s) { writeReplay(o, round, s); };
        WidestResult w = widest(play, taps, wo);
        for (const SegmentSearch& r : w.searches) {
            // A joint search that found no way of landing has no figures to show, so it gets a
            // short line of its own.
            if (r.spanned > 1 && r.ways == 0) {
                std::fprintf(report, "  tap %lu (tolerance %d): with the segment %s: no landing of the earlier has more room\n",
                             r.tap, r.before, r.withNext ? "after" : "before");
                continue;
            }
            std::fprintf(report,
                         "  tap %lu (tolerance %d): %s (%d of %d landings), first taps %ld..%ld, %ld choices; "
                         "widest at most %d (%d with more hits or less time), measured %d%s\n",
                         r.tap, r.before, r.spanned == 1 ? "its segment" : r.withNext ? "with the next" : "with the one before",
                         r.ways, r.waysFound, r.firstFrom, r.firstTo, r.choices, r.bestLocal, r.bestAny,
                         r.bestExact, r.widened ? ", widened" : "");
        }
        if (!w.quickAgrees) std::fprintf(report, "  the search's quick measure differs from --check's\n");
        std::string r = row(round, w.best, seconds(), so.maxShift);
        std::snprintf(slot.row, kRowSize, "%s%s", r.c_str(), tightest(w.best).c_str());
        slot.done = 1;
        // The file is rewritten only if the taps differ from those read at the start.
        bool better = w.best.found && w.best.taps != taps;
        // The slot is already filled in here, so after a failed write the table still shows the
        // row while the round counts as a failure.
        if (better && !writeReplay(o, round, w.best)) return 1;
        return w.best.found ? 0 : 1;
    }
    Solution s;
    if (o.checkOnly || o.centreOnly) {
        std::vector<unsigned long> taps;
        if (!readReplay(o, round, taps, slot)) return 1;
        // Both start from the stored taps: check leaves the file as it is, while the result of
        // centre goes on to be written below.
        s = o.checkOnly ? check(play, taps, so) : centre(play, taps, so);
    } else {
        if (o.verbose) so.log = report;
        s = solve(play, so);
    }
    std::string r = row(round, s, seconds(), so.maxShift);
    std::snprintf(slot.row, kRowSize, "%s%s", r.c_str(), tightest(s).c_str());
    slot.done = 1;
    std::fprintf(report, "%s\n", r.c_str());
    if (o.verbose) std::fprintf(report, "  copies of the game that did not finish: %d\n", play.failedCopies());
    if (o.verbose)
        for (std::size_t k = 0; k < s.taps.size(); ++k)
            std::fprintf(report, "  tap %lu: -%d +%d\n", s.taps[k], s.earlier[k], s.later[k]);
    // Only a solution that clears the round is written, so a search that fails leaves an earlier
    // replay untouched.
    if (s.found && !o.checkOnly && !writeReplay(o, round, s)) return 1;
    return s.found ? 0 : 1;
}

}  // namespace

// Parses the options, runs one worker per round, then prints the table from the slots they send
// back. Returns 0 if every round went well, 1 if some did not, and 2 for a bad command line, a
// report stream that cannot be opened or a plot that cannot be written.
int main(int argc, char** argv) {
    Options o;
    CLI::App app("find, check and meter replays", "solver");
    app.add_flag("--all", o.all, "every round");
    app.add_option("--round", o.rounds, "a round (may be given more than once)")
        ->check(CLI::Range(kFirstRound, kLastRound))
        ->expected(1)
        ->take_all();
    app.add_option("--jobs", o.jobs, "rounds worked on at once")->check(CLI::Range(1, 64));
    auto* checkFlag = app.add_flag("--check", o.checkOnly, "measure the replays already written");
    auto* meterFlag = app.add_flag("--meter", o.meter, "clear rates of the replays under a person's spread");
    auto* centreFlag = app.add_flag("--centre", o.centreOnly, "move the replays' taps to the middles of their windows");
    auto* widestFlag = app.add_flag("--widest", o.widest, "widen a replay's tightest taps by exhaustive search");
    app.add_option("--landings", o.widestOpt.landings, "ways of landing followed in a joint search (widest)")
        ->check(CLI::Range(1, 100000));
    app.add_flag("--tolerance-first", o.widestOpt.meterFreeAtLowest,
                 "widen the tightest taps even when the meter's trials clear less often (widest)");
    app.add_option("--max-gap", o.widestOpt.maxGap, "longest gap between two taps tried (widest)")->check(CLI::Range(1, 200));
    // Together these exclusions cover each pair of the four modes, so the order in which work()
    // tests them never has to settle a conflict.
    checkFlag->excludes(meterFlag);
    widestFlag->excludes(checkFlag)->excludes(meterFlag)->excludes(centreFlag);
    centreFlag->excludes(checkFlag)->excludes(meterFlag);
    app.add_option("--trials", o.meterOpt.trials, "trials per spread (meter)")->check(CLI::Range(1, 100000));
    app.add_option("--seed", o.meterOpt.seed, "seed of the tap offsets (meter)");
    app.add_option("--plot", o.plot, "draw the clear rates into this PNG (meter)");
    app.add_option("--out", o.outDir, "directory of the replays");
    app.add_option("--step", o.search.step, "frames between tried first taps")->check(CLI::Range(1, 10));
    app.add_option("--max-shift", o.search.maxShift, "largest shift measured")->check(CLI::Range(0, 60));
    app.add_option("--budget", o.search.nodeBudget, "search nodes before giving up")->check(CLI::Range(1, 1000000));
    app.add_option("--hit-budget", o.search.hitBudget, "further nodes for fewer creature hits")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--strict-budget", o.search.strictBudget, "search nodes for each stricter margin")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--fork-from", o.search.forkFrom, "frame from which tries run on a copy of the game")
        ->check(CLI::Range(0L, 1L << 30));
    bool noRejoin = false;
    app.add_flag("--no-rejoin", noRejoin, "play every moved tap to the end of the round");
    app.add_flag("--verbose", o.verbose, "log the search");
    // The help exception derives from ParseError in CLI11, so it has to be caught first; otherwise
    // --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("solver: find, check and meter replays\n%s", kUsage);
        return 0;
    } catch (const CLI::ParseError& e) {
        return usage(e.what());
    }
    // The command line names the exception while the search option names the rule, hence the
    // inversion.
    o.search.rejoin = !noRejoin;
    if (o.all)
        for (int r = kFirstRound; r <= kLastRound; ++r) o.rounds.push_back(r);
    if (o.rounds.empty()) return usage("name a round (--round N) or --all");
    if (!o.plot.empty() && !o.meter) return usage("--plot needs --meter");
    // unique drops only neighbouring duplicates, so the sort must come first: 9, 7, 9 becomes 7,
    // 9. This also covers --all given along with --round.
    std::sort(o.rounds.begin(), o.rounds.end());
    o.rounds.erase(std::unique(o.rounds.begin(), o.rounds.end()), o.rounds.end());
    // Later rounds are longer and take longest: starting them first keeps the jobs busy
    // to the end. The report lists the rounds in order all the same.
    std::vector<int> order(o.rounds.rbegin(), o.rounds.rend());

    // The game logs every line to standard error; keep the solver's own report readable.
    std::fflush(nullptr);
    // The duplicate has to be taken before descriptor 2 is redirected below; it is the only way
    // left to reach the original standard error.
    FILE* report = fdopen(dup(2), "w");
    if (!report) return 2;
    // Line buffering sends each line out as soon as it is complete, so progress from several
    // workers shows while they run.
    setvbuf(report, nullptr, _IOLBF, 0);
    if (FILE* quiet = std::fopen("/dev/null", "w")) {
        // Descriptor 2 now refers to /dev/null itself, so closing the stream afterwards does not
        // undo it. If /dev/null cannot be opened, the game's log simply stays visible.
        dup2(fileno(quiet), 2);
        std::fclose(quiet);
    }

    // One worker process per round, `jobs` at a time; each hands back its slot.
    auto started = std::chrono::steady_clock::now();
    // Entry k belongs to order[k]; the results are matched to rounds by that same index further
    // down.
    std::vector<ProcessPool::Work> works;
    for (int round : order)
        works.push_back([&o, round, report](int fd) {
            // Zeroed first, then sent as raw bytes. Slot must therefore stay free of pointers and
            // of members such as std::string, whose contents would not survive the trip between
            // processes.
            Slot slot{};
            slot.ok = work(o, round, slot, report) == 0;
            writeBytes(fd, &slot, sizeof slot);
        });
    ProcessPool pool;
    std::vector<ProcessPool::Result> results = pool.run(works, o.jobs);
    // Indexed by round number, which leaves entry 0 unused. Entries without a result stay zeroed
    // and so read as failed.
    std::vector<Slot> slots(std::size_t(kLastRound + 1), Slot{});
    int failures = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ProcessPool::Result& r = results[k];
        // A worker that died or sent only part of its slot is not copied at all, rather than
        // leaving a half-filled row.
        const bool whole = r.finished && r.bytes.size() == sizeof(Slot);
        if (whole) std::memcpy(&slots[std::size_t(order[k])], r.bytes.data(), sizeof(Slot));
        if (!whole || !slots[std::size_t(order[k])].ok) ++failures;
    }
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (o.meter) {
        std::printf("round");
        for (double s : o.meterOpt.sigmas) std::printf("  sigma %g (95 %% interval)", s);
        // The middle index is picked as in meterRow, so the sigma named here is the one whose
        // failures the rows list.
        std::printf("  lowest   secs  jumps that fail most at sigma %g (taps, what is hit, of failures)\n",
                    o.meterOpt.sigmas[o.meterOpt.sigmas.size() / 2]);
    } else {
        std::printf("round  taps    goal  time@goal  lowest  earlier  later  hits   nodes    runs    secs\n");
    }
    for (int r : o.rounds) {
        const Slot& slot = slots[std::size_t(r)];
        // Falls back to a text such as "12 failed" when the worker handed back no row.
        std::printf("%s\n", slot.row[0] ? slot.row : (std::to_string(r) + " failed").c_str());
    }
    std::printf("%zu rounds in %.1f s with %d jobs; %d not cleared\n", o.rounds.size(), total, o.jobs, failures);
    if (!o.plot.empty()) {
        MeterPlot plot(o.meterOpt.sigmas);
        for (int r : o.rounds) {
            const Slot& slot = slots[std::size_t(r)];
            // Rounds without a measurement are left out of the plot instead of being drawn with a
            // rate of zero.
            if (slot.done) plot.add(r, std::vector<double>(slot.rate, slot.rate + slot.spreads));
        }
        if (!plot.write(o.plot)) {
            // Goes to the saved stream because standard error itself leads to /dev/null by now.
            std::fprintf(report, "solver: cannot write %s\n", o.plot.c_str());
            return 2;
        }
        std::printf("wrote %s\n", o.plot.c_str());
    }
    return failures == 0 ? 0 : 1;
}
