#include "Search.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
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

constexpr int kMaxCands = 8192;
constexpr int kMaxTaps = 4096;
/// A segment between two choices never lasts longer than this (frames).
constexpr unsigned long kMaxSegment = 900;
/// Taps tried after walking off a surface (a jump while falling), frames.
constexpr long kFallTaps = 10;
/// Taps tried before the first creature hit on a surface (to hop over it), frames.
constexpr long kHopWindow = 60;
/// Choices tried per node before the node counts as a dead end.
constexpr int kTriesPerNode = 3;
/// A choice is robust when its neighbours this many frames away lead to the same place.
constexpr int kRobustMargin = 3;
constexpr float kMinSafeTime = 0.5f;
constexpr unsigned long kRunLimit = 20000;

/// Memory shared by every process of one search (mapped before the first fork).
struct Shared {
    int nodes = 0;
    int found = 0;
    int bestHits = 0;   ///< creature hits of the way found (valid once found)
    int foundAt = 0;    ///< nodes searched when the first way was found
    int candCount = 0;
    Cand cands[kMaxCands];
    int tapCount = 0;
    unsigned long taps[kMaxTaps];
    ClearRun run;
    int earlier[kMaxTaps], later[kMaxTaps];
};

Shared* mapShared() {
    void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("mmap");
        std::exit(2);
    }
    return new (p) Shared();
}

/// Runs `body` in a forked copy of this process; returns its exit code (the copy never
/// returns: it ends with _exit, so no destructor of the game runs twice).
template <class F>
int inChild(F body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) _exit(body());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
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
    long f = long(p.obs().frame);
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

Cand runTaps(RoundPlay& p, long t1, long t2, float minTime) {
    Segment s = beginSegment(p, minTime);
    s.c.t1 = t1;
    s.c.t2 = t2;
    for (;;) {
        long f = long(p.obs().frame);
        if (advance(p, s, f == t1 || f == t2)) return s.c;
    }
}

struct Node {
    std::vector<unsigned long> taps;
    float minTime = 10;
};

class Searcher {
public:
    Searcher(RoundPlay& p, Shared* sh, const SearchOptions& o, int minMargin)
        : p_(p), sh_(sh), opt_(o), minMargin_(minMargin) {}

    /// Depth-first from the state this process is in; true once a descendant reached the goal.
    bool expand(const Node& node, int depth) {
        if (++sh_->nodes > budget()) return false;
        RoundObs o = p_.obs();
        // A way with hits is kept while the search goes on for one with fewer.
        if (sh_->found && o.hits >= sh_->bestHits) return false;
        if (o.state == 3) return record(node, o);
        if (o.state != 1) return false;
        const long F = long(o.frame);
        const bool ground = !o.inAir;
        const int jumpsLeft = ground ? 2 : (o.jumpCount <= 1 ? 1 : 0);

        Cand probe = probeRun(node.minTime);
        std::vector<std::pair<long, long>> ranges;
        if (jumpsLeft > 0) {
            long end = ground ? (probe.walkOff >= 0 ? probe.walkOff + kFallTaps : long(probe.eventFrame) - 1)
                              : std::min(long(probe.eventFrame) - 1, F + 2 * opt_.window);
            long start = ground ? std::max(F, end - opt_.window) : F;
            if (probe.firstHit >= 0 && probe.firstHit < start)
                ranges.push_back({std::max(F, probe.firstHit - kHopWindow), probe.firstHit});
            ranges.push_back({start, end});
        }
        std::vector<Cand> cands = scan(ranges, jumpsLeft, node.minTime);
        if (probe.kind == kLand || probe.kind == kSpring || probe.kind == kGoal) cands.push_back(probe);

        // Group the choices by where they lead; in each group take the member farthest from
        // the group's edges on the coarse grid.
        std::map<std::tuple<int, int, unsigned long long>, int> ids;
        std::map<std::pair<long, long>, int> grid;  // (first tap, gap to the second or -1)
        std::vector<int> idOf(cands.size(), -1);
        for (std::size_t i = 0; i < cands.size(); ++i) {
            const Cand& c = cands[i];
            idOf[i] = groupOf(c, ids);
            if (c.t1 >= 0) grid[{c.t1, c.t2 < 0 ? -1 : c.t2 - c.t1}] = idOf[i];
        }
        std::vector<Choice> best(ids.size());
        for (std::size_t i = 0; i < cands.size(); ++i) {
            if (idOf[i] < 0) continue;
            int m = coarseMargin(cands[i], idOf[i], grid);
            Choice& b = best[idOf[i]];
            if (m > b.margin) b = {int(i), m, -1};
        }
        auto better = [&](const Choice& a, const Choice& b, bool fine) {
            const Cand &ca = cands[a.cand], &cb = cands[b.cand];
            if ((ca.kind == kGoal) != (cb.kind == kGoal)) return ca.kind == kGoal;
            int ta = tier(a, ca, fine), tb = tier(b, cb, fine);
            // A hop over a creature beats running into it once both are robust enough.
            int ra = robustEnough(a, ca, fine), rb = robustEnough(b, cb, fine);
            if (ra != rb) return ra > rb;
            if (ca.hits != cb.hits) return ca.hits < cb.hits;
            if (ta != tb) return ta > tb;
            if (std::abs(ca.fuel() - cb.fuel()) > 0.2f) return ca.fuel() > cb.fuel();
            int ma = fine ? a.exact : a.margin, mb = fine ? b.exact : b.margin;
            if (ma != mb) return ma > mb;
            return ca.eventFrame > cb.eventFrame;
        };
        std::sort(best.begin(), best.end(), [&](const Choice& a, const Choice& b) { return better(a, b, false); });
        // Once a way is known, only choices with fewer hits are worth measuring.
        if (sh_->found)
            std::stable_partition(best.begin(), best.end(),
                                  [&](const Choice& c) { return cands[c.cand].hits < sh_->bestHits; });
        // Measure the exact tolerance of the first few and put them in order by it.
        std::size_t refined = std::min<std::size_t>(best.size(), std::size_t(opt_.refine));
        for (std::size_t k = 0; k < refined; ++k) best[k].exact = exactMargin(cands[best[k].cand], ids, node.minTime);
        std::sort(best.begin(), best.begin() + long(refined),
                  [&](const Choice& a, const Choice& b) { return better(a, b, true); });
        if (opt_.log) {
            std::fprintf(opt_.log, "%*s[%d] frame %ld x %.0f %s: %zu tried, %zu ways", depth % 40, "", depth, F,
                         o.x, ground ? "ground" : "air", cands.size(), best.size());
            for (std::size_t k = 0; k < best.size() && k < 3; ++k) {
                const Cand& c = cands[best[k].cand];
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
            const Cand chosen = cands[ch.cand];
            if (sh_->found && chosen.hits >= sh_->bestHits) continue;
            ++tries;
            int rc = inChild([&]() {
                Cand again = runTaps(p_, chosen.t1, chosen.t2, node.minTime);
                if (again.kind != chosen.kind || again.eventFrame != chosen.eventFrame) return 3;
                Node next = node;
                if (chosen.t1 >= 0) next.taps.push_back(static_cast<unsigned long>(chosen.t1));
                if (chosen.t2 >= 0) next.taps.push_back(static_cast<unsigned long>(chosen.t2));
                next.minTime = again.minTime;
                return expand(next, depth + 1) ? 0 : 1;
            });
            if (rc == 0) return true;
            if (sh_->nodes > budget()) return false;
        }
        return false;
    }

private:
    struct Choice {
        int cand = -1;
        int margin = -1;  ///< on the coarse grid (frames)
        int exact = -1;   ///< measured frame by frame (-1: not measured)
    };

    static int groupOf(const Cand& c, std::map<std::tuple<int, int, unsigned long long>, int>& ids) {
        if (c.kind != kLand && c.kind != kSpring && c.kind != kGoal) return -1;
        auto key = std::make_tuple(c.kind, c.kind == kGoal ? 0 : c.surface, c.digest);
        return ids.emplace(key, int(ids.size())).first->second;
    }

    int tier(const Choice& ch, const Cand& c, bool fine) const {
        if (c.minTime < kMinSafeTime) return 0;
        int m = fine && ch.exact >= 0 ? ch.exact : ch.margin;
        if (!fine || ch.exact < 0) return m >= kRobustMargin ? 2 : (m > 0 ? 1 : 0);
        return m >= kRobustMargin ? 3 : (m >= 2 ? 2 : (m >= 1 ? 1 : 0));
    }

    /// Whether a choice has the tolerance after which hits count before slack.
    int robustEnough(const Choice& ch, const Cand& c, bool fine) const {
        if (c.minTime < kMinSafeTime) return 0;
        int m = fine && ch.exact >= 0 ? ch.exact : ch.margin;
        return m >= opt_.hitSlack ? 1 : 0;
    }

    /// Nodes the search may use: after a way is found, a few more to look for one with fewer hits.
    int budget() const {
        return sh_->found ? std::min(opt_.nodeBudget, sh_->foundAt + opt_.hitBudget) : opt_.nodeBudget;
    }

    /// Keeps a way to the goal; true (stop searching) once it has no hits.
    bool record(const Node& node, const RoundObs& o) {
        if (!sh_->found) sh_->foundAt = sh_->nodes;
        sh_->found = 1;
        sh_->bestHits = o.hits;
        if (opt_.log) std::fprintf(opt_.log, "way found: %d hits, %d nodes\n", o.hits, sh_->nodes);
        sh_->tapCount = int(std::min<std::size_t>(node.taps.size(), kMaxTaps));
        for (int i = 0; i < sh_->tapCount; ++i) sh_->taps[i] = node.taps[i];
        sh_->run.cleared = true;
        sh_->run.goalFrame = o.frame;
        sh_->run.goalTime = o.timeLeft;
        sh_->run.minTime = node.minTime;
        sh_->run.hits = o.hits;
        return o.hits == 0;
    }

    Cand probeRun(float minTime) {
        sh_->candCount = 0;
        inChild([&]() {
            sh_->cands[0] = runTaps(p_, -1, -1, minTime);
            sh_->candCount = 1;
            return 0;
        });
        Cand c = sh_->cands[0];
        c.t1 = c.t2 = -1;
        return c;
    }

    static bool inRanges(long f, const std::vector<std::pair<long, long>>& ranges) {
        for (auto& r : ranges)
            if (f >= r.first && f <= r.second) return true;
        return false;
    }

    /// Tries every first tap in `ranges` (and, with two jumps left, second taps after it),
    /// sharing the frames before each tap between the tries.
    std::vector<Cand> scan(const std::vector<std::pair<long, long>>& ranges, int jumpsLeft, float minTime) {
        sh_->candCount = 0;
        if (ranges.empty()) return {};
        long last = 0;
        for (auto& r : ranges) last = std::max(last, r.second);
        inChild([&]() {
            Segment run = beginSegment(p_, minTime);
            long first = ranges.front().first;
            for (;;) {
                long f = long(p_.obs().frame);
                if (f > last) break;
                if (inRanges(f, ranges) && (f - first) % opt_.step == 0) tryFirstTap(run, f, jumpsLeft);
                if (advance(p_, run, false)) break;
            }
            return 0;
        });
        return std::vector<Cand>(sh_->cands, sh_->cands + sh_->candCount);
    }

    void push(const Cand& c) {
        if (sh_->candCount < kMaxCands) sh_->cands[sh_->candCount++] = c;
    }

    void tryFirstTap(const Segment& before, long f, int jumpsLeft) {
        inChild([&]() {
            Segment s = before;
            s.c.t1 = f;
            s.c.walkOff = -1;
            bool second = jumpsLeft >= 2 && before.c.walkOff < 0;
            bool ended = advance(p_, s, true);
            for (long dt = 1; !ended; ++dt) {
                if (second && dt % opt_.secondStep == 0 && dt <= opt_.maxSecondTap) {
                    inChild([&]() {
                        Segment s2 = s;
                        s2.c.t2 = f + dt;
                        while (!advance(p_, s2, long(p_.obs().frame) == f + dt)) {
                        }
                        push(s2.c);
                        return 0;
                    });
                }
                ended = advance(p_, s, false);
            }
            push(s.c);
            return 0;
        });
    }

    /// Frames a choice can move on the coarse grid (first tap with the gap kept, or the gap)
    /// and still lead to the same group.
    int coarseMargin(const Cand& c, int id, const std::map<std::pair<long, long>, int>& grid) const {
        if (c.t1 < 0) return 99;
        const long dt = c.t2 < 0 ? -1 : c.t2 - c.t1;
        auto same = [&](long a, long d) {
            auto it = grid.find({a, d});
            return it != grid.end() && it->second == id;
        };
        auto run = [&](int da, int dd) {
            int n = 0;
            while (n < 8 && same(c.t1 + da * (n + 1), dt < 0 ? -1 : dt + dd * (n + 1))) ++n;
            return n * (da ? opt_.step : opt_.secondStep);
        };
        int m = std::min(run(-opt_.step, 0), run(opt_.step, 0));
        if (dt >= 0) m = std::min({m, run(0, -opt_.secondStep), run(0, opt_.secondStep)});
        return m;
    }

    /// How many frames each tap of a choice can move alone, either way, leading to the same
    /// group (up to kRobustMargin).
    int exactMargin(const Cand& c, std::map<std::tuple<int, int, unsigned long long>, int>& ids, float minTime) {
        if (c.t1 < 0) return 99;
        auto key = groupOf(c, ids);
        const long now = long(p_.obs().frame);
        auto sameWith = [&](long t1, long t2) {
            if (t1 < now || (t2 >= 0 && t2 <= t1)) return false;
            sh_->candCount = 0;
            inChild([&]() {
                sh_->cands[0] = runTaps(p_, t1, t2, minTime);
                sh_->candCount = 1;
                return 0;
            });
            return sh_->candCount == 1 && groupOf(sh_->cands[0], ids) == key;
        };
        int m = kRobustMargin;
        for (int dir : {-1, 1}) {
            for (int d = 1; d <= m; ++d)
                if (!sameWith(c.t1 + dir * d, c.t2)) m = d - 1;
            if (c.t2 >= 0)
                for (int d = 1; d <= m; ++d)
                    if (!sameWith(c.t1, c.t2 + dir * d)) m = d - 1;
        }
        return m;
    }

    RoundPlay& p_;
    Shared* sh_;
    SearchOptions opt_;
    int minMargin_;
};

/// Plays taps to the end of the round from the state this process is in.
ClearRun playOut(RoundPlay& p, const std::vector<unsigned long>& taps, std::size_t from) {
    ClearRun r;
    std::size_t next = from;
    while (p.obs().frame < kRunLimit) {
        unsigned long f = p.obs().frame;
        bool tap = false;
        while (next < taps.size() && taps[next] <= f) {
            tap = tap || taps[next] == f;
            ++next;
        }
        p.step(tap);
        RoundObs o = p.obs();
        r.minTime = std::min(r.minTime, o.timeLeft);
        r.hits = o.hits;
        if (o.state == 3) {
            r.cleared = true;
            r.goalFrame = o.frame;
            r.goalTime = o.timeLeft;
            return r;
        }
        if (o.state != 1) return r;
    }
    return r;
}

void measure(RoundPlay& p, Shared* sh, const std::vector<unsigned long>& taps, const SearchOptions& opt) {
    inChild([&]() {
        sh->run = playOut(p, taps, 0);
        return 0;
    });
    // A walker plays the taps; before each one it leaves a copy that tries that tap moved.
    inChild([&]() {
        std::size_t applied = 0;
        for (std::size_t i = 0; i < taps.size() && i < std::size_t(kMaxTaps); ++i) {
            long t = long(taps[i]);
            long prev = i > 0 ? long(taps[i - 1]) : -1;
            long nextTap = i + 1 < taps.size() ? long(taps[i + 1]) : 1L << 40;
            int capEarlier = int(std::min<long>(opt.maxShift, std::max(0L, t - prev - 1)));
            int capLater = int(std::min<long>(opt.maxShift, nextTap - t - 1));
            long forkAt = t - capEarlier;
            while (long(p.obs().frame) < forkAt) {
                unsigned long f = p.obs().frame;
                bool tap = applied < taps.size() && taps[applied] == f;
                if (tap) ++applied;
                p.step(tap);
            }
            inChild([&]() {
                auto tries = [&](int dir, int cap) {
                    int ok = 0;
                    for (int d = 1; d <= cap; ++d) {
                        std::vector<unsigned long> moved = taps;
                        moved[i] = static_cast<unsigned long>(t + dir * d);
                        int rc = inChild([&]() { return playOut(p, moved, i).cleared ? 0 : 1; });
                        if (rc != 0) break;
                        ok = d;
                    }
                    return ok;
                };
                sh->earlier[i] = tries(-1, capEarlier);
                sh->later[i] = tries(+1, capLater);
                return 0;
            });
        }
        return 0;
    });
}

}  // namespace

Solution check(int round, const std::vector<unsigned long>& taps, const SearchOptions& opt) {
    RoundPlay play(round);
    Shared* sh = mapShared();
    measure(play, sh, taps, opt);
    Solution s;
    s.found = sh->run.cleared;
    s.taps = taps;
    s.run = sh->run;
    for (std::size_t i = 0; i < taps.size() && i < std::size_t(kMaxTaps); ++i) {
        s.earlier.push_back(sh->earlier[i]);
        s.later.push_back(sh->later[i]);
    }
    munmap(sh, sizeof(Shared));
    return s;
}

Solution solve(int round, const SearchOptions& opt) {
    Solution s;
    {
        RoundPlay play(round);
        Shared* sh = mapShared();
        for (int margin : opt.margins) {
            sh->nodes = 0;
            Searcher searcher(play, sh, opt, margin);
            inChild([&]() { return searcher.expand(Node{}, 0) ? 0 : 1; });
            s.nodes += sh->nodes;
            if (sh->found) break;
            if (opt.log) std::fprintf(opt.log, "no way with margin %d; trying a looser one\n", margin);
        }
        if (sh->found) {
            s.taps.assign(sh->taps, sh->taps + sh->tapCount);
            measure(play, sh, s.taps, opt);
            s.found = sh->run.cleared;
            s.run = sh->run;
            for (int i = 0; i < sh->tapCount; ++i) {
                s.earlier.push_back(sh->earlier[i]);
                s.later.push_back(sh->later[i]);
            }
        }
        munmap(sh, sizeof(Shared));
    }
    return s;
}
