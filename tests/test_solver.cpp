// The solver's shortcuts must not change what it finds: a try made on a copy of the game kept
// at the state it branches off, and a play of a moved tap stopped once it is back in the state
// of the unmoved play, give exactly what playing every try from the start of the round gives.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ProcessPool.h"
#include "RoundPlay.h"
#include "Search.h"
#include "replay_files.h"

namespace {

/// The ways the solver may make its tries: every one played from the start of the round, on
/// copies kept at the state branched off, stopped at a rejoin, or both.
struct Way {
    const char* name;
    long forkFrom;
    bool rejoin;
};
constexpr long kNever = 1L << 30;
const Way kWays[] = {{"from the start", kNever, false},
                     {"on copies", 0, false},
                     {"stopped where rejoined", kNever, true},
                     {"on copies, stopped where rejoined", 0, true}};

SearchOptions optionsFor(const Way& w, int maxShift) {
    SearchOptions o;
    o.forkFrom = w.forkFrom;
    o.rejoin = w.rejoin;
    o.maxShift = maxShift;
    return o;
}

void expectSame(const Solution& a, const Solution& b) {
    EXPECT_EQ(a.found, b.found);
    EXPECT_EQ(a.taps, b.taps);
    EXPECT_EQ(a.earlier, b.earlier);
    EXPECT_EQ(a.later, b.later);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.run.cleared, b.run.cleared);
    EXPECT_EQ(a.run.goalFrame, b.run.goalFrame);
    EXPECT_EQ(a.run.hits, b.run.hits);
    EXPECT_EQ(a.run.minTime, b.run.minTime);
}

// Measuring a replay's tolerances: rounds with creature hits (13) and without, early and late
// taps (the copies are made from frame 0 on here, so every tap is measured from one).
TEST(Solver, MeasuresTheSameWhicheverWayTriesAreMade) {
    for (int round : {3, 13}) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<unsigned long> taps = replayTaps(round);
        RoundPlay play(round);
        const Solution first = check(play, taps, optionsFor(kWays[0], 6));
        ASSERT_TRUE(first.found);
        for (const Way& w : kWays) {
            if (&w == &kWays[0]) continue;
            SCOPED_TRACE(w.name);
            expectSame(check(play, taps, optionsFor(w, 6)), first);
        }
        // A copy that fails has its try played here instead: right, but slow.
        EXPECT_EQ(play.failedCopies(), 0);
    }
}

// Centring moves taps as it goes, so the unmoved play a try may rejoin changes under it; a
// replay pushed off the middles of its windows (every tap 5 frames late) has many to move.
TEST(Solver, CentresTheSameWhicheverWayTriesAreMade) {
    const int round = 1;
    std::vector<unsigned long> taps = replayTaps(round);
    RoundPlay play(round);
    std::vector<unsigned long> late = taps;
    for (unsigned long& t : late) t += 5;
    ASSERT_TRUE(playOut(play, late).cleared) << "the fixture must clear to be centred";
    const Solution first = centre(play, late, optionsFor(kWays[0], 10), 1);
    ASSERT_TRUE(first.found);
    EXPECT_NE(first.taps, late) << "nothing moved: the case shows nothing";
    for (const Way& w : kWays) {
        if (&w == &kWays[0]) continue;
        SCOPED_TRACE(w.name);
        expectSame(centre(play, late, optionsFor(w, 10), 1), first);
    }
}

// The search itself: the same way through the first round, node for node.
TEST(Solver, SearchesTheSameWhicheverWayTriesAreMade) {
    RoundPlay play(1);
    const Solution first = solve(play, optionsFor(kWays[0], 4));
    ASSERT_TRUE(first.found);
    expectSame(solve(play, optionsFor(kWays[3], 4)), first);
}

// A search that ran short of time looks for fire items first: a finer grid of taps, double
// jumps always, and where a spring's throw comes down (an item may hang in its flight, past the
// landing a choice is judged by). That search must find a way with room to spare too; round 7
// has springs and fire items between them.
TEST(Solver, FindsAWayLookingForFireItemsFirst) {
    RoundPlay play(7);
    SearchOptions o;
    o.itemsFirst = true;
    const Solution s = solve(play, o);
    ASSERT_TRUE(s.found);
    EXPECT_GE(s.run.minTime, 0.5f);
    EXPECT_GE(*std::min_element(s.earlier.begin(), s.earlier.end()), 2);
    EXPECT_GE(*std::min_element(s.later.begin(), s.later.end()), 2);
    EXPECT_TRUE(playOut(play, s.taps).cleared);
}

// A copy hands back what it wrote only when it finished its work; the game here is never moved.
TEST(Solver, ACopyOfTheGameLeavesTheGameAsItWas) {
    RoundPlay play(1);
    play.replay({}, 40);
    const RoundObs before = play.obs();
    const uint64_t digest = play.stateDigest();
    struct Case {
        const char* name;
        std::function<void(int)> work;
        bool ok;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plays on and writes", [&](int fd) {
             for (int k = 0; k < 200; ++k) play.step(k % 50 == 0);
             writeBytes(fd, "done", 4);
         }, true, "done"},
        {"writes nothing", [](int) {}, true, ""},
        {"fails", [](int fd) {
             writeBytes(fd, "half", 4);
             _exit(3);
         }, false, "half"},
        {"is killed", [](int) { std::raise(SIGKILL); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(play.inCopy(c.work, out), c.ok);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(play.frame(), before.frame);
        EXPECT_EQ(play.stateDigest(), digest);
    }
    // And it plays on from there as it would have.
    play.step(true);
    for (int k = 0; k < 30; ++k) play.step();
    const uint64_t after = play.stateDigest();
    play.replay({40}, 71);
    EXPECT_EQ(play.stateDigest(), after);
}

// The pool starts the next work as soon as any copy ends, not only the oldest: here the first
// work waits for a byte that only the third sends, with two copies at a time. Results come back
// in the order of the works, a copy that dies is not finished, and what it wrote is kept.
TEST(ProcessPool, StartsTheNextWorkWhenAnyCopyEnds) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    constexpr int kWaitMs = 20000;
    const std::vector<ProcessPool::Work> works = {
        [&](int fd) {
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            const bool got = poll(&p, 1, kWaitMs) == 1 && read(fds[0], &c, 1) == 1;
            writeBytes(fd, got ? "woken" : "left waiting", got ? 5 : 12);
        },
        [](int fd) { writeBytes(fd, "quick", 5); },
        [&](int fd) {
            writeBytes(fds[1], "!", 1);
            writeBytes(fd, "sent", 4);
        },
        [](int fd) {
            writeBytes(fd, "half", 4);
            std::raise(SIGKILL);
        },
    };
    ProcessPool pool;
    const std::vector<ProcessPool::Result> r = pool.run(works, 2);
    close(fds[0]);
    close(fds[1]);
    ASSERT_EQ(r.size(), works.size());
    const std::vector<std::string> bytes = {"woken", "quick", "sent", "half"};
    for (std::size_t k = 0; k < r.size(); ++k) {
        EXPECT_EQ(r[k].bytes, bytes[k]) << "work " << k;
        EXPECT_EQ(r[k].finished, k != 3) << "work " << k;
    }
    EXPECT_EQ(pool.failed(), 1);
}

}  // namespace
