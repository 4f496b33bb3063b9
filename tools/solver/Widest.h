// Widens the tightest taps of a replay that clears: the replay is cut into segments at its
// landings and spring throws, and for a segment around a tight tap every choice of its taps is
// played (no tap, one tap on every frame, two taps with every gap), with the rest of the replay
// kept. The choice whose taps can move farthest, as check() measures it, is taken when the whole
// replay gets wider by it. What was searched is reported, so a tap left tight is known to be the
// best within that neighbourhood.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Meter.h"
#include "Search.h"

class RoundPlay;

struct WidestOptions {
    /// Longest gap between the two taps of a double jump tried (frames).
    int maxGap = 45;
    /// Most first-tap frames tried in one segment.
    int maxRange = 200;
    /// Choices of a segment, best first, checked on the whole replay (once the taps around them
    /// keep their room) before it counts as not widened.
    int tries = 4;
    /// Segments searched jointly at most around a tap that one segment alone cannot widen:
    /// each way of landing of the earlier segment is followed by every choice of the later.
    int span = 2;
    /// Whether a choice that widens the tightest taps is taken even when the meter's trials
    /// then clear less often (above the tightest, they never are).
    bool meterFreeAtLowest = false;
    /// Taps searched: those whose tolerance is within this many frames above the smallest
    /// (1: only the tightest), tightest first.
    int levels = 2;
    /// Ways of landing of the earlier segment followed in a joint search.
    int landings = 8;
    /// Processes playing a segment's choices at once.
    int jobs = 1;
    /// Rounds of widening before stopping (each widens one segment), and the smallest tolerance
    /// after which it stops.
    int passes = 40;
    int target = 1 << 20;
    /// A wider replay takes no more creature hits than the one given, its countdown stays at or
    /// above the given replay's lowest less timeGiven, or at timeFloor (s) if that is lower, and
    /// it reaches the goal with no less than the given replay's time there less timeGiven.
    float timeGiven = 0.5f, timeFloor = 2.0f;
    /// Tolerance measured (frames; as SearchOptions::maxShift) and progress lines.
    SearchOptions search;
    /// The meter's trials a choice must clear no fewer of: trials of their own (not the meter's
    /// reported seed), so the choice does not fit the trials it is then reported by.
    MeterOptions meter{{2, 3}, 1000, 1016};
    /// Called with each wider replay as it is found (so a long run that is stopped keeps it).
    std::function<void(const Solution&)> onWider;
};

/// One segment's exhaustive search.
struct SegmentSearch {
    unsigned long tap = 0;          ///< the tight tap it was searched for
    int spanned = 1;                ///< segments searched jointly
    bool withNext = false;          ///< the second is the one after the tap's (else before)
    long firstFrom = 0, firstTo = 0;  ///< first-tap frames tried (of the later segment)
    long choices = 0;               ///< tap choices played
    int before = 0;                 ///< the tap's tolerance before
    /// The widest smallest tolerance of the segment's own taps: a bound from above over every
    /// choice played that keeps what a wider replay must keep, the same over every choice that
    /// clears at all, and the widest measured among those looked at closely.
    int bestLocal = 0, bestAny = 0, bestExact = 0;
    /// Ways of landing of the earlier segment with more room than the tap has, and those
    /// followed (a joint search).
    int waysFound = 0, ways = 0;
    bool widened = false;           ///< a choice was taken
};

struct WidestResult {
    Solution best;                       ///< the widest replay found, measured by check()
    int startTolerance = 0;              ///< smallest tolerance of the replay given
    std::vector<SegmentSearch> searches;  ///< in the order they were made
    /// Whether the search's quick measure of the best replay is check()'s.
    bool quickAgrees = true;
};

/// The frames at which the segments of a replay start: 0, and the frame after each landing or
/// spring throw.
std::vector<unsigned long> segmentStarts(RoundPlay& p, const std::vector<unsigned long>& taps);

/// The tolerance of a tap as the tightest of the two ways it can move.
int tolerance(const Solution& s, std::size_t tap);

/// What check() measures (how far each tap moves alone, either way, with the round still
/// cleared, up to the neighbouring taps and `cap`), with plays that stop once they stand where
/// the replay stands, `jobs` processes at once.
Solution measureFast(RoundPlay& p, const std::vector<unsigned long>& taps, int cap, int jobs);

/// Widens the replay `taps` (which must clear) as far as the searches can.
WidestResult widest(RoundPlay& p, const std::vector<unsigned long>& taps, const WidestOptions& opt);

/// Every choice of taps for the segment of the replay that holds frame `at`, played with the
/// rest of the replay kept: which clear. Exposed for tests.
struct SegmentGrid {
    long prevTap = -1, nextTap = -1;  ///< the kept taps around the segment (-1: none)
    long from = 0, to = 0;            ///< first-tap frames played
    int maxGap = 0;
    std::vector<unsigned long> before, after;  ///< the kept taps
    /// clears[(t1 - from) * (maxGap + 1) + gap]: gap 0 is one tap, else two taps gap apart;
    /// and the choice of no tap. Bit 1: the round is cleared; bit 2: and what a wider replay
    /// must keep is kept.
    std::vector<char> clears;
    bool noTapClears = false, noTapKept = false;
    long played = 0;
    /// Whether the choice clears (-1: not played).
    int at(long t1, long gap) const;
    /// Whether the choice clears and keeps what a wider replay must keep.
    bool kept(long t1, long gap) const;
};
SegmentGrid segmentGrid(RoundPlay& p, const std::vector<unsigned long>& taps, unsigned long at,
                        const WidestOptions& opt);
/// How far tap `which` (0 or 1) of the choice (t1, t1 + gap) can move alone with the round
/// still cleared, earlier and later, as check() counts it (capped at the neighbouring taps and at
/// the measured shift); choices outside the grid are played on `p`, or taken to clear when `p` is
/// null.
void gridReach(RoundPlay* p, const SegmentGrid& g, long t1, long gap, int which, int cap, int& earlier, int& later);
