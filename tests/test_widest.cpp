// The widest-slack search plays every tap choice of a segment of a replay on the real game
// offscreen. What it reads off its table of choices must be what a full play finds, and from a
// replay pushed to the edge of a tap's window it must find room again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "RoundPlay.h"
#include "Search.h"
#include "Widest.h"
#include "replay_files.h"

namespace {

WidestOptions smallSearch() {
    WidestOptions o;
    o.maxGap = 24;
    o.maxRange = 60;
    o.span = 1;
    o.meterFreeAtLowest = true;  // round 1 clears under the meter anyway
    o.search.maxShift = 6;
    return o;
}

std::size_t indexOf(const std::vector<unsigned long>& taps, unsigned long t) {
    return std::size_t(std::find(taps.begin(), taps.end(), t) - taps.begin());
}

// The earlier/later room the search's quick measure gives each tap, and the room its table gives
// each tap of a segment's own choice, are the room check() measures by playing the whole round
// with that tap moved: for a single jump and for both taps of a double jump.
TEST(Widest, SegmentTableAgreesWithFullPlays) {
    const std::vector<unsigned long> taps = replayTaps(1);
    RoundPlay play(1);
    WidestOptions opt = smallSearch();
    Solution measured = check(play, taps, opt.search);
    ASSERT_TRUE(measured.found);
    // The search's own measure, whose plays stop once they have rejoined the replay.
    for (int jobs : {1, 2}) {
        Solution quick = measureFast(play, taps, opt.search.maxShift, jobs);
        EXPECT_EQ(quick.earlier, measured.earlier) << jobs << " jobs";
        EXPECT_EQ(quick.later, measured.later) << jobs << " jobs";
    }
    struct Case {
        unsigned long tap;  ///< a tap of the segment
        long gap;           ///< gap to the segment's second tap (0: a single jump)
    };
    for (Case c : {Case{746, 0}, Case{212, 18}, Case{663, 10}}) {
        SCOPED_TRACE("tap " + std::to_string(c.tap));
        SegmentGrid g = segmentGrid(play, taps, c.tap, opt);
        ASSERT_LE(g.from, long(c.tap));
        ASSERT_GE(g.to, long(c.tap));
        EXPECT_EQ(g.at(long(c.tap), c.gap), 1) << "the replay's own choice clears";
        for (int which = 0; which < (c.gap > 0 ? 2 : 1); ++which) {
            const std::size_t i = indexOf(taps, c.tap + (which ? static_cast<unsigned long>(c.gap) : 0));
            ASSERT_LT(i, taps.size());
            int e = -1, l = -1;
            gridReach(&play, g, long(c.tap), c.gap, which, opt.search.maxShift, e, l);
            EXPECT_EQ(e, measured.earlier[i]) << "tap " << taps[i] << " earlier";
            EXPECT_EQ(l, measured.later[i]) << "tap " << taps[i] << " later";
        }
    }
}

// A tap moved to the last frame that still clears has no room later; the search plays the
// choices of its segment and takes one with room on both sides, and the replay it returns
// clears and is measured as wider.
TEST(Widest, FindsRoomForATapAtTheEdgeOfItsWindow) {
    std::vector<unsigned long> taps = replayTaps(1);
    RoundPlay play(1);
    const std::size_t i = indexOf(taps, 746);
    ASSERT_LT(i, taps.size());
    // Push the tap later while the round still clears.
    for (;;) {
        std::vector<unsigned long> moved = taps;
        ++moved[i];
        if (moved[i] + 1 >= taps[i + 1] || !playOut(play, moved).cleared) break;
        taps = moved;
    }
    WidestOptions opt = smallSearch();
    opt.target = 3;
    WidestResult w = widest(play, taps, opt);
    EXPECT_EQ(w.startTolerance, 0);
    ASSERT_TRUE(w.best.found);
    ASSERT_FALSE(w.searches.empty());
    EXPECT_TRUE(w.searches[0].widened);
    EXPECT_EQ(w.searches[0].before, 0);
    int low = opt.search.maxShift;
    for (std::size_t k = 0; k < w.best.taps.size(); ++k) low = std::min(low, tolerance(w.best, k));
    EXPECT_GE(low, 3);
    // What a wider replay must keep: no more creature hits, no less time at the goal than half
    // a second under the given one's.
    const ClearRun given = playOut(play, taps), found = playOut(play, w.best.taps);
    EXPECT_TRUE(found.cleared);
    EXPECT_LE(found.hits, given.hits);
    EXPECT_GE(found.goalTime, given.goalTime - opt.timeGiven);
}

// A replay that does not clear is not searched.
TEST(Widest, LeavesAReplayThatFailsAlone) {
    RoundPlay play(1);
    WidestResult w = widest(play, {5}, smallSearch());
    EXPECT_FALSE(w.best.found);
    EXPECT_TRUE(w.searches.empty());
}

}  // namespace
