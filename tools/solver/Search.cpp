#include "Search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "RoundPlay.h"

namespace {

enum Kind { kFail = 0, kLand = 1, kSpring = 2, kGoal = 3, kInvalid = 4 };

/// A tried choice at a search node and where it led.
struct Cand {
    long t1 = -1, t2 = -1;  ///< tap frames (-1: none)
    int kind = kInvalid;
    unsigned long eventFrame = 0;
    int surface = -1;
    unsigned long long digest = 0;
    float time = 0, minTime = 10;
    long walkOff = -1, firstHit = -1;  ///< frames (the no-tap probe reads these)
    int hits = 0;                      ///< creature hits so far, at the event
    /// Countdown plus elapsed seconds: equal for two states that differ only by running.
    float fuel() const { return time + float(eventFrame) / 60.0f; }
};

/// A segment between two choices never lasts longer than this (frames).
constexpr unsigned long kMaxSegment = 900;
/// Taps tried after walking off a surface (a jump while falling), frames.
constexpr long kFallTaps = 10;
/// Taps tried before the first creature hit on a surface (to hop over it), frames.
constexpr long kHopWindow = 60;
/// Choices tried per node before the node counts as a dead end.
constexpr int kTriesPerNode = 3;
/// A choice is robust when its taps can move this many frames either way to the same place.
constexpr int kRobustMargin = 3;
constexpr float kMinSafeTime = 0.5f;
constexpr unsigned long kRunLimit = 20000;
/// Seconds between progress lines.
constexpr double kProgressSeconds = 5;

/// One segment of play from a search node to the next event.
struct Segment {
    unsigned long startFrame = 0;
    int springs0 = 0, hits0 = 0;
    bool left = false, tapped = false;
    Cand c;
};

Segment beginSegment(const RoundPlay& p, float minTime) {
    RoundObs o = p.obs();
    Segment s;
    s.startFrame = o.frame;
    s.springs0 = o.springThrows;
    s.hits0 = o.hits;
    s.left = o.inAir;
    s.c.minTime = minTime;
    return s;
}

/// Runs one frame of a segment; true once the segment has ended (s.c.kind says how).
bool advance(RoundPlay& p, Segment& s, bool tap) {
    long f = long(p.frame());
    p.step(tap);
    if (tap) s.tapped = true;
    RoundObs o = p.obs();
    s.c.minTime = std::min(s.c.minTime, o.timeLeft);
    if (o.hits > s.hits0 && s.c.firstHit < 0) s.c.firstHit = f;
    if (o.inAir && !s.left) {
        s.left = true;
        if (!s.tapped) s.c.walkOff = f;
    }
    int kind = -1;
    if (o.state == 2)
        kind = kFail;
    else if (o.state == 3)
        kind = kGoal;
    else if (o.springThrows > s.springs0)
        kind = kSpring;
    else if (s.left && !o.inAir)
        kind = kLand;
    else if (o.frame - s.startFrame > kMaxSegment)
        kind = kInvalid;
    if (kind < 0) return false;
    s.c.kind = kind;
    s.c.eventFrame = o.frame;
    s.c.surface = o.surface;
    s.c.digest = kind == kGoal ? 0 : p.pickHitDigest();
    s.c.time = o.timeLeft;
    s.c.hits = o.hits;
    return true;
}

/// From the state `p` is in, taps at t1 and t2 (-1: none) and plays to the next event.
Cand runTaps(RoundPlay& p, long t1, long t2, float minTime) {
    Segment s = beginSegment(p, minTime);
    s.c.t1 = t1;
    s.c.t2 = t2;
    for (;;) {
        long f = long(p.frame());
        if (advance(p, s, f == t1 || f == t2)) return s.c;
    }
}

/// A state of the search: the taps that lead to it and the frame it is reached at.
struct Node {
    std::vector<unsigned long> taps;
    unsigned long frame = 0;
    float minTime = 10;
};

/// Prints a progress line every few seconds.
class Progress {
public:
    explicit Progress(const SearchOptions& o) : opt_(o), last_(std::chrono::steady_clock::now()) {}
    template <class F>
    void tick(F line) {
        if (!opt_.progress) return;
        auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - last_).count() < kProgressSeconds) return;
        last_ = now;
        std::fprintf(opt_.progress, "round %d: %s\n", opt_.round, line().c_str());
    }

private:
    const SearchOptions& opt_;
    std::chrono::steady_clock::time_point last_;
};

class Searcher {
public:
    Searcher(RoundPlay& p, const SearchOptions& o, int minMargin, long& runs)
        : p_(p), opt_(o), minMargin_(minMargin), runs_(runs), progress_(o) {}

    bool found = false;
    int bestHits = 0;    ///< creature hits of the way found (valid once found)
    int nodes = 0;
    std::vector<unsigned long> bestTaps;
    ClearRun run;

    /// Depth-first from `node`; true once a way without creature hits was found.
    bool expand(const Node& node, int depth) {
        if (++nodes > budget()) return false;
        p_.replay(node.taps, node.frame);
        ++runs_;
        RoundObs o = p_.obs();
        deepest_ = std::max(deepest_, o.frame);
        progress_.tick([&]() {
            char buf[200];
            std::snprintf(buf, sizeof buf, "%d nodes, %ld runs, deepest frame %lu, %s", nodes, runs_, deepest_,
                          found ? ("a way with " + std::to_string(bestHits) + " hits").c_str() : "no way yet");
            return std::string(buf);
        });
        // A way with hits is kept while the search goes on for one with fewer.
        if (found && o.hits >= bestHits) return false;
        if (o.state == 3) return record(node, o);
        if (o.state != 1) return false;
        const long F = long(o.frame);
        const bool ground = !o.inAir;
        const int jumpsLeft = ground ? 2 : (o.jumpCount <= 1 ? 1 : 0);

        Cand probe = eval(node, -1, -1);
        std::vector<Cand> cands;
        long start = F, end = F - 1;
        if (jumpsLeft > 0) {
            end = ground ? (probe.walkOff >= 0 ? probe.walkOff + kFallTaps : long(probe.eventFrame) - 1)
                         : std::min(long(probe.eventFrame) - 1, F + 2 * opt_.window);
            start = ground ? std::max(F, end - opt_.window) : F;
            std::vector<long> firsts;
            if (probe.firstHit >= 0 && probe.firstHit < start)
                for (long t = std::max(F, probe.firstHit - kHopWindow); t <= probe.firstHit; t += opt_.step)
                    firsts.push_back(t);
            for (long t = start; t <= end; t += opt_.step) firsts.push_back(t);
            for (long t : firsts) cands.push_back(eval(node, t, -1));
        }
        if (probe.kind == kLand || probe.kind == kSpring || probe.kind == kGoal) cands.push_back(probe);
        // Double jumps cost most of the tries: they are looked at only when no single jump
        // leads on with room to spare, or when every single jump ended in a dead end. A second
        // jump only while the first was made from the surface (not after falling off it): that
        // is when two jumps are left.
        auto addDoubles = [&]() {
            for (long t = end; t >= start; t -= opt_.doubleStep) {
                if (probe.walkOff >= 0 && t > probe.walkOff) continue;
                for (long dt = opt_.secondStep; dt <= opt_.maxSecondTap; dt += opt_.secondStep)
                    cands.push_back(eval(node, t, t + dt));
            }
        };
        bool doubles = jumpsLeft < 2;  // true once there are none left to add
        std::set<std::pair<long, long>> tried;
        for (;;) {
            std::vector<Choice> best = rank(node, cands);
            if (!doubles && !hasRoomyChoice(best)) {
                addDoubles();
                doubles = true;
                best = rank(node, cands);
            }
            if (opt_.log) {
                std::fprintf(opt_.log, "%*s[%d] frame %ld x %.0f %s: %zu tried, %zu ways", depth % 40, "", depth, F,
                             o.x, ground ? "ground" : "air", cands.size(), best.size());
                for (std::size_t k = 0; k < best.size() && k < 3; ++k) {
                    const Cand& c = best[k].c;
                    std::fprintf(opt_.log, " | %ld,%ld k%d s%d m%d/%d h%d fuel %.1f min %.1f", c.t1, c.t2, c.kind,
                                 c.surface, best[k].margin, best[k].exact, c.hits, c.fuel(), c.minTime);
                }
                std::fprintf(opt_.log, "\n");
            }
            int tries = 0;
            for (const Choice& ch : best) {
                if (tries >= kTriesPerNode) break;
                // Only choices whose taps were measured to move far enough, when that is asked.
                if (minMargin_ > 0 && ch.exact < minMargin_) continue;
                const Cand& chosen = ch.c;
                if (found && chosen.hits >= bestHits) continue;
                if (!tried.insert({chosen.t1, chosen.t2}).second) continue;
                ++tries;
                Node next = node;
                if (chosen.t1 >= 0) next.taps.push_back(static_cast<unsigned long>(chosen.t1));
                if (chosen.t2 >= 0) next.taps.push_back(static_cast<unsigned long>(chosen.t2));
                next.frame = chosen.eventFrame;
                next.minTime = chosen.minTime;
                if (expand(next, depth + 1)) return true;
                if (nodes > budget()) return false;
            }
            if (doubles) break;
            addDoubles();
            doubles = true;
        }
        return false;
    }

private:
    struct Choice {
        Cand c;
        int group = -1;
        int margin = -1;  ///< on the coarse grid (frames)
        int exact = -1;   ///< measured frame by frame, after centring (-1: not measured)
    };

    /// The choices of a node: the candidates grouped by where they lead, the member farthest
    /// from its group's edges on the coarse grid kept, best first; the first few centred.
    std::vector<Choice> rank(const Node& node, const std::vector<Cand>& cands) {
        std::map<std::pair<long, long>, int> grid;  // (first tap, gap to the second or -1)
        std::vector<int> idOf(cands.size(), -1);
        for (std::size_t i = 0; i < cands.size(); ++i) {
            idOf[i] = groupOf(cands[i]);
            if (cands[i].t1 >= 0) grid[{cands[i].t1, gapOf(cands[i])}] = idOf[i];
        }
        std::vector<Choice> best(ids_.size());
        for (std::size_t i = 0; i < cands.size(); ++i) {
            if (idOf[i] < 0) continue;
            int m = coarseMargin(cands[i], idOf[i], grid);
            Choice& b = best[std::size_t(idOf[i])];
            if (m > b.margin) b = {cands[i], idOf[i], m, -1};
        }
        best.erase(std::remove_if(best.begin(), best.end(), [](const Choice& c) { return c.group < 0; }),
                   best.end());
        std::sort(best.begin(), best.end(), [&](const Choice& a, const Choice& b) { return better(a, b, false); });
        // Once a way is known, only choices with fewer hits are worth measuring.
        if (found)
            std::stable_partition(best.begin(), best.end(), [&](const Choice& c) { return c.c.hits < bestHits; });
        // Centre the taps of the first few in their windows and put them in order by slack.
        std::size_t refined = std::min<std::size_t>(best.size(), std::size_t(opt_.refine));
        for (std::size_t k = 0; k < refined; ++k) centre(node, best[k]);
        std::sort(best.begin(), best.begin() + long(refined),
                  [&](const Choice& a, const Choice& b) { return better(a, b, true); });
        return best;
    }

    /// Whether the best choice leads on safely with taps that can move two grid steps.
    bool hasRoomyChoice(const std::vector<Choice>& best) const {
        return !best.empty() && best[0].c.minTime >= kMinSafeTime && best[0].margin >= 2 * opt_.step &&
               (!found || best[0].c.hits < bestHits);
    }

    Cand eval(const Node& n, long t1, long t2) {
        p_.replay(n.taps, n.frame);
        ++runs_;
        return runTaps(p_, t1, t2, n.minTime);
    }

    static long gapOf(const Cand& c) { return c.t2 < 0 ? -1 : c.t2 - c.t1; }

    int groupOf(const Cand& c) {
        if (c.kind != kLand && c.kind != kSpring && c.kind != kGoal) return -1;
        auto key = std::make_tuple(c.kind, c.kind == kGoal ? 0 : c.surface, c.digest);
        return ids_.emplace(key, int(ids_.size())).first->second;
    }

    bool better(const Choice& a, const Choice& b, bool fine) const {
        const Cand &ca = a.c, &cb = b.c;
        if ((ca.kind == kGoal) != (cb.kind == kGoal)) return ca.kind == kGoal;
        int ta = tier(a, fine), tb = tier(b, fine);
        // A hop over a creature beats running into it once both are robust enough.
        int ra = robustEnough(a, fine), rb = robustEnough(b, fine);
        if (ra != rb) return ra > rb;
        if (ca.hits != cb.hits) return ca.hits < cb.hits;
        if (ta != tb) return ta > tb;
        if (std::abs(ca.fuel() - cb.fuel()) > 0.2f) return ca.fuel() > cb.fuel();
        int ma = fine ? a.exact : a.margin, mb = fine ? b.exact : b.margin;
        if (ma != mb) return ma > mb;
        return ca.eventFrame > cb.eventFrame;
    }

    int tier(const Choice& ch, bool fine) const {
        if (ch.c.minTime < kMinSafeTime) return 0;
        int m = fine && ch.exact >= 0 ? ch.exact : ch.margin;
        if (!fine || ch.exact < 0) return m >= kRobustMargin ? 2 : (m > 0 ? 1 : 0);
        return m >= kRobustMargin ? 3 : (m >= 2 ? 2 : (m >= 1 ? 1 : 0));
    }

    /// Whether a choice has the tolerance after which hits count before slack.
    int robustEnough(const Choice& ch, bool fine) const {
        if (ch.c.minTime < kMinSafeTime) return 0;
        int m = fine && ch.exact >= 0 ? ch.exact : ch.margin;
        return m >= opt_.hitSlack ? 1 : 0;
    }

    /// Nodes the search may use: after a way is found, a few more to look for one with fewer hits.
    int budget() const { return found ? std::min(opt_.nodeBudget, foundAt_ + opt_.hitBudget) : opt_.nodeBudget; }

    /// Keeps a way to the goal; true (stop searching) once it has no hits.
    bool record(const Node& node, const RoundObs& o) {
        if (!found) foundAt_ = nodes;
        found = true;
        bestHits = o.hits;
        if (opt_.log) std::fprintf(opt_.log, "way found: %d hits, %d nodes\n", o.hits, nodes);
        bestTaps = node.taps;
        run.cleared = true;
        run.goalFrame = o.frame;
        run.goalTime = o.timeLeft;
        run.minTime = node.minTime;
        run.hits = o.hits;
        return o.hits == 0;
    }

    /// Frames a choice can move on the coarse grid (first tap with the gap kept, or the gap)
    /// and still lead to the same group.
    int coarseMargin(const Cand& c, int id, const std::map<std::pair<long, long>, int>& grid) const {
        if (c.t1 < 0) return 99;
        const long dt = gapOf(c);
        auto same = [&](long a, long d) {
            auto it = grid.find({a, d});
            return it != grid.end() && it->second == id;
        };
        const int firstStep = dt < 0 ? opt_.step : opt_.doubleStep;
        auto reach = [&](int da, int dd) {
            int n = 0;
            while (n < 8 && same(c.t1 + da * (n + 1), dt < 0 ? -1 : dt + dd * (n + 1))) ++n;
            return n * (da ? firstStep : opt_.secondStep);
        };
        int m = std::min(reach(-firstStep, 0), reach(firstStep, 0));
        if (dt >= 0) m = std::min({m, reach(0, -opt_.secondStep), reach(0, opt_.secondStep)});
        return m;
    }

    /// Moves the taps of a choice to the middle of the frames that lead to the same place
    /// (first the first tap with the gap kept, then the gap), and sets its exact margin: the
    /// frames each tap can then move either way (up to maxShift).
    void centre(const Node& node, Choice& ch) {
        Cand& c = ch.c;
        if (c.t1 < 0) {
            ch.exact = 99;
            return;
        }
        const long now = long(node.frame);
        auto sameWith = [&](long t1, long t2) {
            if (t1 < now || (t2 >= 0 && t2 <= t1)) return false;
            Cand got = eval(node, t1, t2);
            return groupOf(got) == ch.group;
        };
        // The frames either way a tap can move; `at(d)` is the choice with the tap moved by d.
        auto reach = [&](auto at, int dir) {
            int d = 0;
            while (d < opt_.maxShift && at(dir * (d + 1))) ++d;
            return d;
        };
        const long gap = gapOf(c);
        auto moveFirst = [&](long d) { return sameWith(c.t1 + d, gap < 0 ? -1 : c.t2 + d); };
        int lo = reach(moveFirst, -1), hi = reach(moveFirst, 1);
        long shift = (hi - lo) / 2;
        int m = std::min(lo + int(shift), hi - int(shift));
        if (shift != 0) {
            c = eval(node, c.t1 + shift, gap < 0 ? -1 : c.t2 + shift);
            if (groupOf(c) != ch.group) {  // the middle is elsewhere: stay where it was
                c = eval(node, c.t1 - shift, gap < 0 ? -1 : c.t2 - shift);
                m = std::min(lo, hi);
            }
        }
        if (gap >= 0) {
            auto moveSecond = [&](long d) { return sameWith(c.t1, c.t2 + d); };
            int lo2 = reach(moveSecond, -1), hi2 = reach(moveSecond, 1);
            long shift2 = (hi2 - lo2) / 2;
            int m2 = std::min(lo2 + int(shift2), hi2 - int(shift2));
            if (shift2 != 0) {
                Cand moved = eval(node, c.t1, c.t2 + shift2);
                if (groupOf(moved) == ch.group)
                    c = moved;
                else
                    m2 = std::min(lo2, hi2);
            }
            m = std::min(m, m2);
        }
        ch.exact = m;
    }

    RoundPlay& p_;
    SearchOptions opt_;
    int minMargin_;
    long& runs_;
    Progress progress_;
    int foundAt_ = 0;  ///< nodes searched when the first way was found
    unsigned long deepest_ = 0;
    std::map<std::tuple<int, int, unsigned long long>, int> ids_;
};

/// The frames a tap may move to: not onto or past its neighbours, and at most maxShift.
void shiftCaps(const std::vector<unsigned long>& taps, std::size_t i, int maxShift, int& earlier, int& later) {
    const long t = long(taps[i]);
    const long prev = i > 0 ? long(taps[i - 1]) : -1;
    const long nextTap = i + 1 < taps.size() ? long(taps[i + 1]) : 1L << 40;
    earlier = int(std::min<long>(maxShift, std::max(0L, t - prev - 1)));
    later = int(std::min<long>(maxShift, nextTap - t - 1));
}

/// What a moved tap must keep: no more creature hits, and no lower a countdown on the way.
struct Keep {
    int hits = 1 << 20;
    float minTime = -1;
};

/// What centring a replay like `run` keeps: its hits, and its lowest time left but for half a
/// second (never asking for more than 2 s), so the path keeps its fire items.
Keep keepOf(const ClearRun& run) { return {run.hits, std::min(run.minTime - 0.5f, 2.0f)}; }

/// How many frames tap i can move alone towards `dir` with the round still cleared and what
/// `keep` asks kept (up to `cap`).
int reachOf(RoundPlay& p, const std::vector<unsigned long>& taps, std::size_t i, int dir, int cap, Keep keep,
            long& runs) {
    int ok = 0;
    std::vector<unsigned long> moved = taps;
    for (int d = 1; d <= cap; ++d) {
        moved[i] = static_cast<unsigned long>(long(taps[i]) + dir * d);
        ++runs;
        ClearRun r = playOut(p, moved);
        if (!r.cleared || r.hits > keep.hits || r.minTime < keep.minTime) break;
        ok = d;
    }
    return ok;
}

/// How far each tap of `taps` can move alone, either way, with the round still cleared.
void measure(RoundPlay& p, const std::vector<unsigned long>& taps, const SearchOptions& opt, Solution& s) {
    Progress progress(opt);
    s.earlier.assign(taps.size(), 0);
    s.later.assign(taps.size(), 0);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        progress.tick([&]() { return "measuring tap " + std::to_string(i + 1) + " of " + std::to_string(taps.size()); });
        int capEarlier = 0, capLater = 0;
        shiftCaps(taps, i, opt.maxShift, capEarlier, capLater);
        s.earlier[i] = reachOf(p, taps, i, -1, capEarlier, Keep{}, s.runs);
        s.later[i] = reachOf(p, taps, i, +1, capLater, Keep{}, s.runs);
    }
}

/// Moves every tap, first to last, to the middle of the frames it can move to with the round
/// still cleared (and what `keep` asks kept): a person's tap may come early or late alike.
/// Whether any tap moved.
bool centreTaps(RoundPlay& p, std::vector<unsigned long>& taps, const SearchOptions& opt, Keep keep, long& runs) {
    Progress progress(opt);
    bool moved = false;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        progress.tick([&]() { return "centring tap " + std::to_string(i + 1) + " of " + std::to_string(taps.size()); });
        int capEarlier = 0, capLater = 0;
        shiftCaps(taps, i, opt.maxShift, capEarlier, capLater);
        int lo = reachOf(p, taps, i, -1, capEarlier, keep, runs);
        int hi = reachOf(p, taps, i, +1, capLater, keep, runs);
        taps[i] = static_cast<unsigned long>(long(taps[i]) + (hi - lo) / 2);
        moved = moved || hi - lo >= 2 || lo - hi >= 2;
    }
    return moved;
}

}  // namespace

ClearRun playOut(RoundPlay& p, const std::vector<unsigned long>& taps) {
    ClearRun r;
    p.restart();
    std::size_t next = 0;
    bool wasInAir = false;
    long lastTap = -1;
    float seenUpTo = 0;  // the screen's right edge at the last tap
    while (p.frame() < kRunLimit) {
        unsigned long f = p.frame();
        bool tap = false;
        while (next < taps.size() && taps[next] <= f) tap = tap || taps[next++] == f;
        if (tap) {
            lastTap = long(f);
            seenUpTo = p.obs().screenRight;
        }
        p.step(tap);
        RoundObs o = p.obs();
        if (wasInAir && !o.inAir && o.state == 1 && lastTap >= 0 && o.surface >= 0 && o.surfaceLeft > seenUpTo)
            r.blindTaps.push_back(static_cast<unsigned long>(lastTap));
        if (!o.inAir) lastTap = -1;
        wasInAir = o.inAir;
        r.minTime = std::min(r.minTime, o.timeLeft);
        r.hits = o.hits;
        if (o.state == 3) {
            r.cleared = true;
            r.goalFrame = o.frame;
            r.goalTime = o.timeLeft;
            return r;
        }
        if (o.state != 1) {
            r.missFrame = f;
            r.missedOn = o.timeLeft <= 0 ? "time" : p.touching();
            if (r.missedOn.empty()) r.missedOn = "fall";
            return r;
        }
    }
    r.missedOn = "time";
    return r;
}

Solution check(RoundPlay& p, const std::vector<unsigned long>& taps, const SearchOptions& opt) {
    Solution s;
    s.taps = taps;
    s.run = playOut(p, taps);
    s.found = s.run.cleared;
    s.runs = 1;
    measure(p, taps, opt, s);
    return s;
}

Solution centre(RoundPlay& p, const std::vector<unsigned long>& taps, const SearchOptions& opt, int passes) {
    Solution s;
    s.taps = taps;
    ClearRun first = playOut(p, taps);
    s.runs = 1;
    if (first.cleared)
        for (int k = 0; k < passes && centreTaps(p, s.taps, opt, keepOf(first), s.runs); ++k) {
        }
    s.run = playOut(p, s.taps);
    s.found = s.run.cleared;
    measure(p, s.taps, opt, s);
    return s;
}

Solution solve(RoundPlay& p, const SearchOptions& opt) {
    Solution s;
    for (int margin : opt.margins) {
        Searcher searcher(p, opt, margin, s.runs);
        searcher.expand(Node{}, 0);
        s.nodes += searcher.nodes;
        if (searcher.found) {
            s.taps = searcher.bestTaps;
            break;
        }
        if (opt.log) std::fprintf(opt.log, "no way with margin %d; trying a looser one\n", margin);
    }
    if (!s.taps.empty()) {
        centreTaps(p, s.taps, opt, keepOf(playOut(p, s.taps)), s.runs);
        s.run = playOut(p, s.taps);
        s.found = s.run.cleared;
        measure(p, s.taps, opt, s);
    }
    return s;
}
