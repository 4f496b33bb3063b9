#include "Search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>

#include "Plays.h"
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

/// Taps tried after walking off a surface (a jump while falling), frames.
constexpr long kFallTaps = 10;
/// Taps tried before the first creature hit on a surface (to hop over it), frames.
constexpr long kHopWindow = 60;
/// Choices tried per node before the node counts as a dead end.
constexpr int kTriesPerNode = 3;
/// A choice is robust when its taps can move this many frames either way to the same place.
constexpr int kRobustMargin = 3;
constexpr float kMinSafeTime = 0.5f;
/// A difference in countdown plus elapsed time that means a fire item more or less (s): an
/// item gives three seconds at least.
constexpr float kItemFuel = 1.5f;

/// Runs `work` on a copy of the game as `p` stands now and hands back its result; false if no
/// copy could be made (the caller then plays the try here).
template <class T>
bool runInCopy(RoundPlay& p, T& out, const std::function<T()>& work) {
    static_assert(std::is_trivially_copyable_v<T>, "results come back as bytes");
    std::string bytes;
    bool ok = p.inCopy(
        [&](int fd) {
            T v = work();
            writeBytes(fd, &v, sizeof v);
        },
        bytes);
    if (!ok || bytes.size() != sizeof(T)) return false;
    std::memcpy(&out, bytes.data(), sizeof(T));
    return true;
}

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

class Searcher {
public:
    Searcher(RoundPlay& p, const SearchOptions& o, int minMargin, int nodeBudget, bool fuelFirst, long& runs)
        : p_(p), opt_(o), minMargin_(minMargin), nodeBudget_(nodeBudget), fuelFirst_(fuelFirst), runs_(runs),
          progress_(o.progress, o.round) {}

    /// Whether the search got farthest on a way whose countdown ran almost out: a way with
    /// more fire items early on is what it lacked.
    bool ranShort() const { return deepestLowTime_ < kMinSafeTime; }

    bool found = false;
    int bestHits = 0;    ///< creature hits of the way found (valid once found)
    int nodes = 0;
    std::vector<unsigned long> bestTaps;
    ClearRun run;

    /// Depth-first from `node`; true once a way without creature hits was found.
    bool expand(const Node& node, int depth) {
        if (++nodes > budget()) return false;
        // The tries of this node are kept while its children are searched, and no longer.
        struct Forget {
            std::map<std::pair<std::vector<unsigned long>, unsigned long>, std::map<std::pair<long, long>, Cand>>& m;
            const Node& n;
            ~Forget() { m.erase({n.taps, n.frame}); }
        } forget{tried_, node};
        goTo(node);
        ++runs_;
        RoundObs o = p_.obs();
        if (o.frame >= deepest_) {
            deepest_ = o.frame;
            deepestLowTime_ = node.minTime;
        }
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
            std::vector<std::pair<long, long>> singles;
            for (long t : firsts) singles.push_back({t, -1});
            for (const Cand& c : evalAll(node, singles)) cands.push_back(c);
        }
        if (probe.kind == kLand || probe.kind == kSpring || probe.kind == kGoal) cands.push_back(probe);
        // Double jumps cost most of the tries: they are looked at only when no single jump
        // leads on with room to spare, or when every single jump ended in a dead end. A second
        // jump only while the first was made from the surface (not after falling off it): that
        // is when two jumps are left.
        auto addDoubles = [&]() {
            std::vector<std::pair<long, long>> pairs;
            for (long t = end; t >= start; t -= opt_.doubleStep) {
                if (probe.walkOff >= 0 && t > probe.walkOff) continue;
                for (long dt = opt_.secondStep; dt <= opt_.maxSecondTap; dt += opt_.secondStep)
                    pairs.push_back({t, t + dt});
            }
            for (const Cand& c : evalAll(node, pairs)) cands.push_back(c);
        };
        bool doubles = jumpsLeft < 2;  // true once there are none left to add
        std::set<std::pair<long, long>> tried;
        for (;;) {
            std::vector<Choice> best = rank(node, cands);
            // Fire items out of a single jump's reach are looked for too when items come first.
            if (!doubles && (fuelFirst_ || !hasRoomyChoice(best))) {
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
                if (expand(childOf(node, chosen), depth + 1)) return true;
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
        /// Countdown plus elapsed time where a spring's throw comes down (fire items picked in
        /// its flight count); -1: not looked at.
        float ahead = -1;
        float fuel() const { return std::max(c.fuel(), ahead); }
    };

    /// The node a choice leads to.
    static Node childOf(const Node& node, const Cand& c) {
        Node next = node;
        if (c.t1 >= 0) next.taps.push_back(static_cast<unsigned long>(c.t1));
        if (c.t2 >= 0) next.taps.push_back(static_cast<unsigned long>(c.t2));
        next.frame = c.eventFrame;
        next.minTime = c.minTime;
        return next;
    }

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
        // A spring throws the player up past fire items a landing would not reach: when items
        // come first, look where its throw comes down.
        if (fuelFirst_)
            for (Choice& ch : best) {
                if (ch.c.kind != kSpring) continue;
                Cand flight = eval(childOf(node, ch.c), -1, -1);
                if (flight.kind == kLand || flight.kind == kSpring || flight.kind == kGoal) ch.ahead = flight.fuel();
            }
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

    /// Where taps at t1 and t2 (-1: none) lead from node `n`; each try is made once.
    Cand eval(const Node& n, long t1, long t2) {
        auto& known = tried_[{n.taps, n.frame}];
        auto hit = known.find({t1, t2});
        if (hit != known.end()) return hit->second;
        ++runs_;
        Cand c;
        if (long(n.frame) < opt_.forkFrom || !(goTo(n), runInCopy<Cand>(p_, c, [&]() {
                                                     return runTaps(p_, t1, t2, n.minTime);
                                                 }))) {
            p_.replay(n.taps, n.frame);
            atValid_ = false;
            c = runTaps(p_, t1, t2, n.minTime);
        }
        known.emplace(std::make_pair(t1, t2), c);
        return c;
    }

    /// eval() for each of `taps` (t1, t2), the copies of the game made several at a time.
    std::vector<Cand> evalAll(const Node& n, const std::vector<std::pair<long, long>>& taps) {
        if (long(n.frame) >= opt_.forkFrom && opt_.copiesAtOnce > 1) {
            auto& known = tried_[{n.taps, n.frame}];
            std::set<std::pair<long, long>> asked;
            std::vector<std::pair<long, long>> missing;
            std::vector<std::function<void(int)>> works;
            for (const auto& t : taps) {
                if (known.count(t) || !asked.insert(t).second) continue;
                missing.push_back(t);
                works.push_back([this, &n, t](int fd) {
                    Cand c = runTaps(p_, t.first, t.second, n.minTime);
                    writeBytes(fd, &c, sizeof c);
                });
            }
            if (!works.empty()) {
                goTo(n);
                std::vector<std::string> outs;
                std::vector<bool> ok = p_.inCopies(works, outs, opt_.copiesAtOnce);
                for (std::size_t k = 0; k < missing.size(); ++k) {
                    if (!ok[k] || outs[k].size() != sizeof(Cand)) continue;  // made below instead
                    Cand c;
                    std::memcpy(&c, outs[k].data(), sizeof c);
                    known.emplace(missing[k], c);
                    ++runs_;
                }
            }
        }
        std::vector<Cand> out;
        for (const auto& t : taps) out.push_back(eval(n, t.first, t.second));
        return out;
    }

    /// Brings the game to the state of node `n` (unless it is there already).
    void goTo(const Node& n) {
        if (atValid_ && at_.frame == n.frame && at_.taps == n.taps) return;
        p_.replay(n.taps, n.frame);
        at_ = n;
        atValid_ = true;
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
        // When the way runs short of time, a fire item more comes before all else.
        if (fuelFirst_ && std::abs(a.fuel() - b.fuel()) > kItemFuel) return a.fuel() > b.fuel();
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
    int budget() const { return found ? std::min(nodeBudget_, foundAt_ + opt_.hitBudget) : nodeBudget_; }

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
    int nodeBudget_;
    bool fuelFirst_;
    long& runs_;
    Progress progress_;
    int foundAt_ = 0;  ///< nodes searched when the first way was found
    unsigned long deepest_ = 0;
    float deepestLowTime_ = 10;  ///< the lowest countdown on the way to the deepest node

    std::map<std::tuple<int, int, unsigned long long>, int> ids_;
    /// The node whose state the game is in, when atValid_.
    Node at_;
    bool atValid_ = false;
    /// Tries made from the nodes being searched: (node taps, frame) -> (t1, t2) -> result.
    std::map<std::pair<std::vector<unsigned long>, unsigned long>, std::map<std::pair<long, long>, Cand>> tried_;
};

/// The frames a tap may move to: not onto or past its neighbours, and at most maxShift.
void shiftCaps(const std::vector<unsigned long>& taps, std::size_t i, int maxShift, int& earlier, int& later) {
    const long t = long(taps[i]);
    const long prev = i > 0 ? long(taps[i - 1]) : -1;
    const long nextTap = i + 1 < taps.size() ? long(taps[i + 1]) : 1L << 40;
    earlier = int(std::min<long>(maxShift, std::max(0L, t - prev - 1)));
    later = int(std::min<long>(maxShift, nextTap - t - 1));
}

/// What centring a replay like `run` keeps: its hits, and its lowest time left but for half a
/// second (never asking for more than 2 s), so the path keeps its fire items.
Keep keepOf(const ClearRun& run) { return {run.hits, std::min(run.minTime - 0.5f, 2.0f)}; }

/// Where a play of the round from its start has got to, with what playOut reports of it.
struct PlayState {
    ClearRun r;
    std::size_t next = 0;  ///< the next tap to make
    bool wasInAir = false, done = false;
    long lastTap = -1;
    float seenUpTo = 0;  ///< the screen's right edge at the last tap
    float timeLeft = 10;  ///< the countdown after the last frame
};

/// Plays the next frame of `taps`; true once the round has ended (s.r says how).
bool playFrame(RoundPlay& p, const std::vector<unsigned long>& taps, PlayState& s) {
    if (s.done) return true;
    ClearRun& r = s.r;
    if (p.frame() >= kRunLimit) {
        r.missedOn = "time";
        return s.done = true;
    }
    unsigned long f = p.frame();
    bool tap = false;
    while (s.next < taps.size() && taps[s.next] <= f) tap = tap || taps[s.next++] == f;
    if (tap) {
        s.lastTap = long(f);
        s.seenUpTo = p.obs().screenRight;
    }
    p.step(tap);
    RoundObs o = p.obs();
    if (s.wasInAir && !o.inAir && o.state == 1 && s.lastTap >= 0 && o.surface >= 0 && o.surfaceLeft > s.seenUpTo)
        r.blindTaps.push_back(static_cast<unsigned long>(s.lastTap));
    if (!o.inAir) s.lastTap = -1;
    s.wasInAir = o.inAir;
    s.timeLeft = o.timeLeft;
    r.minTime = std::min(r.minTime, o.timeLeft);
    r.hits = o.hits;
    if (o.state == 3) {
        r.cleared = true;
        r.goalFrame = o.frame;
        r.goalTime = o.timeLeft;
        return s.done = true;
    }
    if (o.state != 1) {
        r.missFrame = f;
        r.missedOn = o.timeLeft <= 0 ? "time" : p.touching();
        if (r.missedOn.empty()) r.missedOn = "fall";
        return s.done = true;
    }
    return false;
}

/// What moving a tap asks of the play's end.
struct Ending {
    bool cleared = false;
    int hits = 0;
    float minTime = 10;
};

Ending endingOf(const PlayState& s) { return {s.r.cleared, s.r.hits, s.r.minTime}; }

/// Measures how far single taps of a replay can move, trying each move from a state kept just
/// before the tap (so the round is not played up to it again for every try) and stopping a try
/// once it is back in the state of the unmoved play.
class Shifter {
public:
    Shifter(RoundPlay& p, const SearchOptions& opt, long& runs) : p_(p), opt_(opt), runs_(runs) {}

    /// How many frames tap i of `taps` can move alone towards `dir` (up to `cap`) with the round
    /// still cleared and what `keep` asks kept. The tries branch off at frame `from`: after the
    /// tap before, at or before every frame tap i is moved to.
    int reach(const std::vector<unsigned long>& taps, std::size_t i, int dir, int cap, Keep keep, unsigned long from) {
        int ok = 0;
        std::vector<unsigned long> moved = taps;
        for (int d = 1; d <= cap; ++d) {
            moved[i] = static_cast<unsigned long>(long(taps[i]) + dir * d);
            ++runs_;
            Ending r = tryMove(taps, moved, i, from);
            if (!r.cleared || r.hits > keep.hits || r.minTime < keep.minTime) break;
            ok = d;
        }
        return ok;
    }

    /// reach() both ways, the tries of the two ways made on copies side by side.
    std::pair<int, int> reachBoth(const std::vector<unsigned long>& taps, std::size_t i, int capEarlier, int capLater,
                                  Keep keep, unsigned long from) {
        if (long(from) < opt_.forkFrom || opt_.copiesAtOnce < 2)
            return {reach(taps, i, -1, capEarlier, keep, from), reach(taps, i, +1, capLater, keep, from)};
        const Base* base = nullptr;
        if (opt_.rejoin) {
            baseFor(taps, from);
            base = base_.valid ? &base_ : nullptr;
        }
        const int cap[2] = {capEarlier, capLater};
        int reached[2] = {0, 0};
        bool going[2] = {capEarlier > 0, capLater > 0};
        for (int d = 1; going[0] || going[1]; ++d) {
            std::vector<int> ways;
            std::vector<std::vector<unsigned long>> moves;
            for (int w = 0; w < 2; ++w) {
                if (!going[w]) continue;
                ways.push_back(w);
                moves.push_back(taps);
                moves.back()[i] = static_cast<unsigned long>(long(taps[i]) + (w ? d : -d));
            }
            auto play = [&](std::size_t k) { return finish(moves[k], std::max(taps[i], moves[k][i]) + 1, base); };
            std::vector<std::function<void(int)>> works;
            for (std::size_t k = 0; k < moves.size(); ++k)
                works.push_back([&, k](int fd) {
                    Ending e = play(k);
                    writeBytes(fd, &e, sizeof e);
                });
            goTo(taps, from);
            std::vector<std::string> outs;
            std::vector<bool> ok = p_.inCopies(works, outs, opt_.copiesAtOnce);
            for (std::size_t k = 0; k < moves.size(); ++k) {
                Ending e;
                if (ok[k] && outs[k].size() == sizeof e) {
                    std::memcpy(&e, outs[k].data(), sizeof e);
                } else {
                    startAt(taps, from);
                    atValid_ = false;
                    e = play(k);
                }
                ++runs_;
                const int w = ways[k];
                if (!e.cleared || e.hits > keep.hits || e.minTime < keep.minTime) {
                    going[w] = false;
                } else {
                    reached[w] = d;
                    going[w] = d < cap[w];
                }
            }
        }
        return {reached[0], reached[1]};
    }

private:
    /// The unmoved play from `from` on: after each frame its digest, and the lowest countdown
    /// from that frame to the end.
    struct Base {
        std::vector<unsigned long> taps;
        unsigned long from = 0;
        bool valid = false;
        std::vector<uint64_t> digest, quick;
        std::vector<float> lowestFrom;
        Ending end;
    };

    /// The end of the play of `moved` (which differs from `taps` in tap i only).
    Ending tryMove(const std::vector<unsigned long>& taps, const std::vector<unsigned long>& moved, std::size_t i,
                   unsigned long from) {
        const Base* base = nullptr;
        if (opt_.rejoin) {
            baseFor(taps, from);
            base = base_.valid ? &base_ : nullptr;
        }
        // Both plays have made tap i (moved or not) after this frame; from there on their taps agree.
        const unsigned long joinAfter = std::max(taps[i], moved[i]) + 1;
        Ending e;
        if (fromKept(from, taps, e, [&]() { return finish(moved, joinAfter, base); })) return e;
        return finish(moved, joinAfter, base);
    }

    /// Plays `moved` on from the state the game is in to the end, or until it is back in the
    /// base's state.
    Ending finish(const std::vector<unsigned long>& moved, unsigned long joinAfter, const Base* base) {
        PlayState s = play_;
        while (!playFrame(p_, moved, s)) {
            const unsigned long f = p_.frame();
            if (!base || f < joinAfter || f < base->from) continue;
            const std::size_t k = f - base->from;
            if (k >= base->digest.size() || p_.quickDigest() != base->quick[k]) continue;
            if (p_.stateDigest() == base->digest[k])
                return {base->end.cleared, base->end.hits, std::min(s.r.minTime, base->lowestFrom[k])};
        }
        return endingOf(s);
    }

    /// Makes base_ the play of `taps` from `from` (or earlier) on.
    void baseFor(const std::vector<unsigned long>& taps, unsigned long from) {
        if (base_.valid && base_.taps == taps && base_.from <= from + 1) return;
        base_.valid = false;
        std::string bytes;
        auto record = [&](int fd) {
            std::vector<uint64_t> digest, quick;
            std::vector<float> time;
            Ending end = playBase(taps, digest, quick, time);
            std::size_t n = digest.size();
            writeBytes(fd, &end, sizeof end);
            writeBytes(fd, &n, sizeof n);
            writeBytes(fd, digest.data(), n * sizeof(uint64_t));
            writeBytes(fd, quick.data(), n * sizeof(uint64_t));
            writeBytes(fd, time.data(), n * sizeof(float));
        };
        if (long(from) >= opt_.forkFrom) {
            goTo(taps, from);
            if (!p_.inCopy(record, bytes)) bytes.clear();
        }
        if (bytes.empty()) {
            // Early in the round: played here, up to `from` again.
            startAt(taps, from);
            std::vector<float> time;
            base_.end = playBase(taps, base_.digest, base_.quick, time);
            setLowest(time);
            atValid_ = false;
        } else {
            std::size_t n = 0;
            if (bytes.size() < sizeof(Ending) + sizeof n) return;
            std::memcpy(&base_.end, bytes.data(), sizeof(Ending));
            std::memcpy(&n, bytes.data() + sizeof(Ending), sizeof n);
            const std::size_t at = sizeof(Ending) + sizeof n;
            if (bytes.size() != at + n * (2 * sizeof(uint64_t) + sizeof(float))) return;
            base_.digest.resize(n);
            base_.quick.resize(n);
            std::vector<float> time(n);
            std::memcpy(base_.digest.data(), bytes.data() + at, n * sizeof(uint64_t));
            std::memcpy(base_.quick.data(), bytes.data() + at + n * sizeof(uint64_t), n * sizeof(uint64_t));
            std::memcpy(time.data(), bytes.data() + at + 2 * n * sizeof(uint64_t), n * sizeof(float));
            setLowest(time);
        }
        // Entry k is the state after the play's frame from + k.
        base_.from = from + 1;
        base_.taps = taps;
        base_.valid = true;
    }

    /// Plays `taps` on from the state the game is in to the end, keeping after each frame the
    /// digests and the countdown.
    Ending playBase(const std::vector<unsigned long>& taps, std::vector<uint64_t>& digest,
                    std::vector<uint64_t>& quick, std::vector<float>& time) {
        PlayState s = play_;
        digest.clear();
        quick.clear();
        time.clear();
        while (!playFrame(p_, taps, s)) {
            digest.push_back(p_.stateDigest());
            quick.push_back(p_.quickDigest());
            time.push_back(s.timeLeft);
        }
        return endingOf(s);
    }

    void setLowest(const std::vector<float>& time) {
        base_.lowestFrom.assign(time.size(), 10);
        float low = 1e9f;
        for (std::size_t k = time.size(); k-- > 0;) base_.lowestFrom[k] = low = std::min(low, time[k]);
    }

    /// Runs `work` from the state of `taps` played up to frame `from`: on a copy of the game kept
    /// there when that is cheaper than playing up to it. False if it was not run (the game is
    /// then in that state, for the caller to run it here).
    template <class T, class F>
    bool fromKept(unsigned long from, const std::vector<unsigned long>& taps, T& out, F work) {
        if (long(from) >= opt_.forkFrom) {
            goTo(taps, from);
            if (runInCopy<T>(p_, out, work)) return true;
        }
        startAt(taps, from);
        atValid_ = false;
        return false;
    }

    /// Brings the kept state to `taps` played up to frame `from`, going on from where it is if
    /// it got there with the same taps.
    void goTo(const std::vector<unsigned long>& taps, unsigned long from) {
        if (!(atValid_ && p_.frame() <= from && samePast(taps))) startAt(taps, {});
        while (p_.frame() < from && !playFrame(p_, taps, play_)) {
        }
        atTaps_ = taps;
        atValid_ = true;
    }

    /// Whether `taps` has the taps the kept state made (those before its frame), and no other.
    bool samePast(const std::vector<unsigned long>& taps) const {
        const std::size_t n = play_.next;
        if (taps.size() < n || !std::equal(atTaps_.begin(), atTaps_.begin() + long(n), taps.begin())) return false;
        return n == taps.size() || taps[n] >= p_.frame();
    }

    /// Restarts the round and plays `taps` up to frame `from` (no frame: only restarts).
    void startAt(const std::vector<unsigned long>& taps, std::optional<unsigned long> from) {
        p_.restart();
        play_ = PlayState{};
        if (from)
            while (p_.frame() < *from && !playFrame(p_, taps, play_)) {
            }
    }

    RoundPlay& p_;
    const SearchOptions& opt_;
    long& runs_;
    PlayState play_;  ///< the play that brought the game to its state
    std::vector<unsigned long> atTaps_;
    bool atValid_ = false;
    Base base_;
};

/// How far each tap of `taps` can move alone, either way, with the round still cleared.
void measure(RoundPlay& p, const std::vector<unsigned long>& taps, const SearchOptions& opt, Solution& s) {
    Progress progress(opt.progress, opt.round);
    Shifter shifter(p, opt, s.runs);
    s.earlier.assign(taps.size(), 0);
    s.later.assign(taps.size(), 0);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        progress.tick([&]() { return "measuring tap " + std::to_string(i + 1) + " of " + std::to_string(taps.size()); });
        int capEarlier = 0, capLater = 0;
        shiftCaps(taps, i, opt.maxShift, capEarlier, capLater);
        const unsigned long from = taps[i] - static_cast<unsigned long>(capEarlier);
        std::tie(s.earlier[i], s.later[i]) = shifter.reachBoth(taps, i, capEarlier, capLater, Keep{}, from);
    }
}

/// Moves every tap, first to last, to the middle of the frames it can move to with the round
/// still cleared (and what `keep` asks kept): a person's tap may come early or late alike.
/// Whether any tap moved.
bool centreTaps(RoundPlay& p, std::vector<unsigned long>& taps, const SearchOptions& opt, Keep keep, long& runs) {
    Progress progress(opt.progress, opt.round);
    Shifter shifter(p, opt, runs);
    bool moved = false;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        progress.tick([&]() { return "centring tap " + std::to_string(i + 1) + " of " + std::to_string(taps.size()); });
        int capEarlier = 0, capLater = 0;
        shiftCaps(taps, i, opt.maxShift, capEarlier, capLater);
        const unsigned long from = taps[i] - static_cast<unsigned long>(capEarlier);
        auto [lo, hi] = shifter.reachBoth(taps, i, capEarlier, capLater, keep, from);
        taps[i] = static_cast<unsigned long>(long(taps[i]) + (hi - lo) / 2);
        moved = moved || hi - lo >= 2 || lo - hi >= 2;
    }
    return moved;
}

}  // namespace

ClearRun playOut(RoundPlay& p, const std::vector<unsigned long>& taps) {
    p.restart();
    PlayState s;
    while (!playFrame(p, taps, s)) {
    }
    return s.r;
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
    bool fuelFirst = opt.itemsFirst;
    for (std::size_t k = 0; k < opt.margins.size(); ++k) {
        const int margin = opt.margins[k];
        const bool last = k + 1 == opt.margins.size();
        // Looking for fire items, the taps are tried on a finer grid: an item is often in reach
        // of a few frames only.
        SearchOptions o = opt;
        if (fuelFirst) {
            o.step = std::max(1, opt.step / 2);
            o.doubleStep = std::max(1, opt.doubleStep / 2);
            o.secondStep = std::max(1, opt.secondStep / 2);
        }
        Searcher searcher(p, o, margin, last ? opt.nodeBudget : std::min(opt.nodeBudget, opt.strictBudget),
                          fuelFirst, s.runs);
        searcher.expand(Node{}, 0);
        s.nodes += searcher.nodes;
        if (searcher.found) {
            s.taps = searcher.bestTaps;
            break;
        }
        // A search that ran out of time on the way tries next for the fire items first.
        fuelFirst = fuelFirst || searcher.ranShort();
        if (opt.log)
            std::fprintf(opt.log, "no way with margin %d; trying a looser one%s\n", margin,
                         fuelFirst ? ", fire items first" : "");
    }
    if (!s.taps.empty()) {
        centreTaps(p, s.taps, opt, keepOf(playOut(p, s.taps)), s.runs);
        s.run = playOut(p, s.taps);
        s.found = s.run.cleared;
        measure(p, s.taps, opt, s);
    }
    return s;
}
