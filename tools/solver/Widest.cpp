#include "Widest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>

#include "Manager.h"
#include "Meter.h"
#include "Plays.h"
#include "RoundPlay.h"

namespace {

/// Taps on each side of a choice that must keep their room before the whole replay is checked.
constexpr std::size_t kNearTaps = 2;
/// Choices checked with the taps around them, per segment searched.
constexpr int kNearChecks = 300;

/// Restarts the round and plays `taps` frame by frame until frame `limit`, calling `after(f)`
/// after each frame f; stops when that returns true.
template <class F>
void playFrames(RoundPlay& p, const std::vector<unsigned long>& taps, unsigned long limit, F after) {
    p.restart();
    std::size_t next = 0;
    while (p.frame() < limit) {
        unsigned long f = p.frame();
        bool tap = false;
        while (next < taps.size() && taps[next] <= f) tap = tap || taps[next++] == f;
        p.step(tap);
        if (after(f)) return;
    }
}

/// A replay played once, frame by frame: the digests of its state, so other plays that differ
/// from it only before some frame can stop as soon as they have rejoined it.
struct Reference {
    std::vector<unsigned long> taps;
    std::vector<uint64_t> quick, full;  ///< after frame f (index f)
    std::vector<float> lowFrom;  ///< the lowest countdown from frame f to the end
    int hits = 0;                ///< creature hits at the end
    float end = 0;               ///< the countdown at the end
    bool cleared = false;
};

/// Outcome bits of a play.
constexpr char kCleared = 1, kKept = 2;

Reference reference(RoundPlay& p, const std::vector<unsigned long>& taps) {
    Reference r;
    r.taps = taps;
    playFrames(p, taps, kRunLimit, [&](unsigned long) {
        if (p.state() != 1) {
            r.cleared = p.state() == 3;
            r.hits = p.obs().hits;
            r.end = p.obs().timeLeft;
            return true;
        }
        r.quick.push_back(p.quickDigest());
        r.full.push_back(p.stateDigest());
        Manager* m = Manager::getInstance();
        r.lowFrom.push_back(m ? m->getTime() : 0);
        return false;
    });
    for (std::size_t f = r.lowFrom.size(); f-- > 1;) r.lowFrom[f - 1] = std::min(r.lowFrom[f - 1], r.lowFrom[f]);
    return r;
}

/// Whether `taps` clears the round (kCleared), and also keeps what `keep` asks (kKept); once past
/// frame `same` (after which its taps are the reference's) and in the reference's state, it ends
/// as the reference does.
char playsOut(RoundPlay& p, const std::vector<unsigned long>& taps, const Reference* ref, unsigned long same,
              const Keep& keep = Keep{}) {
    bool cleared = false;
    int hits = 0;
    float low = 10, end = 0;
    playFrames(p, taps, kRunLimit, [&](unsigned long f) {
        int st = p.state();
        if (Manager* m = Manager::getInstance()) low = std::min(low, end = m->getTime());
        if (st != 1) {
            cleared = st == 3;
            hits = p.obs().hits;
            return true;
        }
        if (!ref || f <= same || f >= ref->quick.size()) return false;
        if (p.quickDigest() != ref->quick[f] || p.stateDigest() != ref->full[f]) return false;
        cleared = ref->cleared;
        hits = ref->hits;
        low = std::min(low, ref->lowFrom[f]);
        end = ref->end;
        return true;
    });
    if (!cleared) return 0;
    return char(kCleared | (hits <= keep.hits && low >= keep.minTime && end >= keep.goalTime ? kKept : 0));
}

bool clears(RoundPlay& p, const std::vector<unsigned long>& taps, const Reference* ref, unsigned long same) {
    return playsOut(p, taps, ref, same) & kCleared;
}

/// Plays `count` jobs, in `jobs` processes at once (each a copy of this one, with its own copy of
/// the game, playing every jobs-th job), and gathers their results (plain values).
template <class T, class F>
std::vector<T> playAll(RoundPlay& p, long count, int jobs, F job) {
    static_assert(std::is_trivially_copyable_v<T>, "results come back as bytes");
    std::vector<T> out(std::size_t(std::max(0L, count)));
    if (count <= 0) return out;
    if (jobs <= 1) {
        for (long i = 0; i < count; ++i) out[std::size_t(i)] = job(i);
        return out;
    }
    std::vector<ProcessPool::Work> works;
    for (int j = 0; j < jobs; ++j)
        works.push_back([&, j](int fd) {
            for (long i = j; i < count; i += jobs) {
                const T v = job(i);
                writeBytes(fd, &v, sizeof v);
            }
        });
    std::vector<std::string> bytes;
    p.inCopies(works, bytes, jobs);
    for (long i = 0; i < count; ++i) {
        // A job a lost process did not play is played here.
        const std::string& b = bytes[std::size_t(i % jobs)];
        const std::size_t at = std::size_t(i / jobs) * sizeof(T);
        if (at + sizeof(T) <= b.size())
            std::memcpy(&out[std::size_t(i)], b.data() + at, sizeof(T));
        else
            out[std::size_t(i)] = job(i);
    }
    return out;
}

/// The taps of `taps` before frame `from`, then `mid`, then those from frame `to` on.
std::vector<unsigned long> splice(const std::vector<unsigned long>& taps, unsigned long from, unsigned long to,
                                  const std::vector<unsigned long>& mid) {
    std::vector<unsigned long> out;
    for (unsigned long t : taps)
        if (t < from) out.push_back(t);
    out.insert(out.end(), mid.begin(), mid.end());
    for (unsigned long t : taps)
        if (t >= to) out.push_back(t);
    return out;
}

std::vector<unsigned long> choiceTaps(long t1, long gap) {
    std::vector<unsigned long> mid;
    if (t1 >= 0) mid.push_back(static_cast<unsigned long>(t1));
    if (t1 >= 0 && gap > 0) mid.push_back(static_cast<unsigned long>(t1 + gap));
    return mid;
}

/// A replay's smallest tolerance, how many taps have it, and the sum of all: larger is wider.
std::tuple<int, int, long> widthOf(const Solution& s) {
    int low = 1 << 20, count = 0;
    long sum = 0;
    for (std::size_t i = 0; i < s.taps.size(); ++i) {
        int t = tolerance(s, i);
        sum += t;
        if (t < low) {
            low = t;
            count = 0;
        }
        if (t == low) ++count;
    }
    return {low, -count, sum};
}

/// The tolerances of a replay's taps, smallest first.
std::vector<int> sortedTolerances(const Solution& s) {
    std::vector<int> t;
    for (std::size_t i = 0; i < s.taps.size(); ++i) t.push_back(tolerance(s, i));
    std::sort(t.begin(), t.end());
    return t;
}

/// Whether `a` is wider than `b`: a larger smallest tolerance, or the same and a larger next
/// smallest, and so on.
bool wider(const Solution& a, const Solution& b) { return a.found && sortedTolerances(a) > sortedTolerances(b); }

/// A choice of a segment's taps with the tolerances its taps have within the segment.
struct Choice {
    long t1 = -1, gap = 0;
    int low = 0;  ///< smallest tolerance of its taps
    int sum = 0;
};

/// Segment [start, end) of a replay: the taps at frames in it are the ones replaced.
struct Span {
    unsigned long start = 0, end = 0;
};

Span spanOf(const std::vector<unsigned long>& starts, unsigned long at, int segments) {
    std::size_t k = std::size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    std::size_t first = k >= std::size_t(segments - 1) ? k - std::size_t(segments - 1) : 0;
    Span s;
    s.start = starts[first];
    s.end = k + 1 < starts.size() ? starts[k + 1] : kRunLimit;
    return s;
}

/// Plays every choice of the taps in [from, to) of `taps`, the rest kept.
SegmentGrid gridOver(RoundPlay& p, const std::vector<unsigned long>& taps, unsigned long from, unsigned long to,
                     const WidestOptions& opt, const Keep& keep) {
    SegmentGrid g;
    g.maxGap = opt.maxGap;
    for (unsigned long t : taps) {
        if (t < from) {
            g.before.push_back(t);
            g.prevTap = long(t);
        } else if (t >= to) {
            g.after.push_back(t);
            if (g.nextTap < 0) g.nextTap = long(t);
        }
    }
    const int cap = opt.search.maxShift;
    g.from = std::max(g.prevTap + 1, long(from) - cap);
    const long limit = g.nextTap >= 0 ? g.nextTap - 1 : long(to) + cap;
    // A long segment is searched around its own first tap.
    for (unsigned long t : taps)
        if (t >= from && t < to) {
            g.from = std::max(g.from, std::min(long(t) - opt.maxRange / 2, limit - opt.maxRange + 1));
            break;
        }
    g.to = std::min(limit, g.from + opt.maxRange - 1);
    Reference ref = reference(p, taps);
    // Past the later of the replaced taps and the choice's own, a play that stands where the
    // reference stands ends as it does.
    unsigned long lastOld = from;
    for (unsigned long t : taps)
        if (t >= from && t < to) lastOld = std::max(lastOld, t);
    const long width = long(g.maxGap) + 1;
    const long count = (g.to - g.from + 1) * width;
    Progress progress(opt.search.progress, opt.search.round);
    auto job = [&](long i) -> char {
        long t1 = g.from + i / width, gap = i % width;
        if (gap > 0 && t1 + gap > limit) return 0;
        std::vector<unsigned long> mid = choiceTaps(t1, gap);
        std::vector<unsigned long> all = g.before;
        all.insert(all.end(), mid.begin(), mid.end());
        all.insert(all.end(), g.after.begin(), g.after.end());
        progress.tick([&]() {
            return "choice " + std::to_string(i + 1) + " of " + std::to_string(count) + " (first tap " +
                   std::to_string(t1) + ")";
        });
        return playsOut(p, all, &ref, std::max(lastOld, mid.back()), keep);
    };
    g.clears = playAll<char>(p, count, opt.jobs, job);
    std::vector<unsigned long> none = g.before;
    none.insert(none.end(), g.after.begin(), g.after.end());
    const char noTap = playsOut(p, none, &ref, lastOld, keep);
    g.noTapClears = noTap & kCleared;
    g.noTapKept = noTap & kKept;
    g.played = count + 1;
    return g;
}

/// The tolerances of a choice's taps; choices outside the grid are played on `p`, or taken to
/// clear when `p` is null (a bound from above).
Choice measureChoice(RoundPlay* p, const SegmentGrid& g, long t1, long gap, int cap) {
    Choice c{t1, gap, cap, 0};
    if (t1 < 0) return c;
    for (int which = 0; which < (gap > 0 ? 2 : 1); ++which) {
        int e = 0, l = 0;
        gridReach(p, g, t1, gap, which, cap, e, l);
        c.low = std::min({c.low, e, l});
        c.sum += std::min(e, l);
    }
    return c;
}

bool roomier(const Choice& a, const Choice& b) { return a.low != b.low ? a.low > b.low : a.sum > b.sum; }

/// The choices that clear and keep what is asked, widest first by a bound from above on their taps' tolerances (the
/// grid alone, choices outside it taken to clear).
std::vector<Choice> boundChoices(const SegmentGrid& g, int cap, bool keptOnly = true) {
    std::vector<Choice> bound;
    if (keptOnly ? g.noTapKept : g.noTapClears) bound.push_back({-1, 0, cap, 0});
    for (long t1 = g.from; t1 <= g.to; ++t1)
        for (long gap = 0; gap <= g.maxGap; ++gap)
            if (keptOnly ? g.kept(t1, gap) : g.at(t1, gap) == 1) bound.push_back(measureChoice(nullptr, g, t1, gap, cap));
    std::stable_sort(bound.begin(), bound.end(), roomier);
    return bound;
}

/// Whether taps a..b of `taps` (a replay that clears) can each move `need(j)` frames either way
/// alone, not onto a neighbour, with the round still cleared.
template <class Need>
bool holds(RoundPlay& p, const std::vector<unsigned long>& taps, std::size_t a, std::size_t b, Need need) {
    Reference ref = reference(p, taps);
    if (!ref.cleared) return false;
    for (std::size_t j = a; j <= b && j < taps.size(); ++j)
        for (int d = 1; d <= need(j); ++d)
            for (int dir : {-1, 1}) {
                const long moved = long(taps[j]) + dir * d;
                if ((j > 0 && moved <= long(taps[j - 1])) || (j + 1 < taps.size() && moved >= long(taps[j + 1])) ||
                    moved < 0)
                    return false;
                std::vector<unsigned long> m = taps;
                m[j] = static_cast<unsigned long>(moved);
                if (!clears(p, m, &ref, std::max(taps[j], m[j]))) return false;
            }
    return true;
}

/// The ways of landing of the segment [from, to): for each place and frame the play first lands
/// on (or is thrown by a spring at) after a choice, the choice with the most room around it.
struct Landing {
    Choice choice;
    unsigned long frame = 0;
    int surface = -1;
};

std::vector<Landing> landingsOf(RoundPlay& p, const std::vector<unsigned long>& taps, unsigned long from,
                                unsigned long to, const WidestOptions& opt, long& played) {
    std::vector<unsigned long> before;
    long prevTap = -1;
    for (unsigned long t : taps)
        if (t < from) {
            before.push_back(t);
            prevTap = long(t);
        }
    const int cap = opt.search.maxShift;
    const long lo = std::max(prevTap + 1, long(from) - cap);
    const long hi = std::min(long(to) + cap, lo + opt.maxRange - 1);
    const long width = long(opt.maxGap) + 1;
    struct Where {
        unsigned long frame;
        int surface;  ///< -2: no landing after the choice's taps
        unsigned long long digest;
    };
    auto job = [&](long i) -> Where {
        Where none{0, -2, 0};
        const long t1 = lo + i / width, gap = i % width;
        const unsigned long last = static_cast<unsigned long>(t1 + gap);
        std::vector<unsigned long> all = before, mid = choiceTaps(t1, gap);
        all.insert(all.end(), mid.begin(), mid.end());
        int springs = 0;
        bool left = false;
        Where got = none;
        playFrames(p, all, last + kMaxSegment, [&](unsigned long f) {
            if (p.state() != 1) return true;
            RoundObs o = p.obs();
            if (f >= static_cast<unsigned long>(t1) && ((left && !o.inAir) || o.springThrows > springs)) {
                if (f >= last) got = {o.frame, o.springThrows > springs ? 1000 : o.surface, p.pickHitDigest()};
                return true;
            }
            springs = o.springThrows;
            left = o.inAir;
            return false;
        });
        return got;
    };
    std::vector<Where> where = playAll<Where>(p, (hi - lo + 1) * width, opt.jobs, job);
    played += long(where.size());
    auto sameAs = [&](long a, long ga, const Where& w) {
        if (a < lo || a > hi || ga < 0 || ga > opt.maxGap) return false;
        const Where& o = where[std::size_t((a - lo) * width + ga)];
        return o.surface == w.surface && o.digest == w.digest;
    };
    std::map<std::pair<int, unsigned long>, Landing> best;
    for (long i = 0; i < long(where.size()); ++i) {
        const Where& w = where[std::size_t(i)];
        if (w.surface < -1) continue;
        const long t1 = lo + i / width, gap = i % width;
        // Room of each tap: how far it moves alone and lands on the same piece.
        auto reach = [&](long d1, long dg, long limit) {
            int n = 0;
            while (n < cap && n + 1 <= limit && sameAs(t1 + d1 * (n + 1), gap + dg * (n + 1), w)) ++n;
            return n;
        };
        int low = 0, sum = 0;
        if (gap == 0) {
            low = std::min(reach(-1, 0, t1 - prevTap - 1), reach(1, 0, cap));
            sum = low;
        } else {
            int first = std::min(reach(-1, 1, t1 - prevTap - 1), reach(1, -1, gap - 1));
            int second = std::min(reach(0, -1, gap - 1), reach(0, 1, cap));
            low = std::min(first, second);
            sum = first + second;
        }
        auto key = std::make_pair(w.surface, w.frame);
        auto it = best.find(key);
        if (it == best.end() || low > it->second.choice.low ||
            (low == it->second.choice.low && sum > it->second.choice.sum))
            best[key] = {Choice{t1, gap, low, sum}, w.frame, w.surface};
    }
    std::vector<Landing> out;
    for (auto& kv : best) out.push_back(kv.second);
    std::stable_sort(out.begin(), out.end(), [](const Landing& a, const Landing& b) {
        return a.choice.low != b.choice.low ? a.choice.low > b.choice.low : a.frame < b.frame;
    });
    return out;
}

/// Trials cleared over all the meter's spreads, played `jobs` at once.
int meterScore(RoundPlay& p, const std::vector<unsigned long>& taps, const MeterOptions& mo, int jobs) {
    const long per = mo.trials, count = long(mo.sigmas.size()) * per;
    std::vector<char> ok = playAll<char>(p, count, jobs, [&](long i) -> char {
        const double sigma = mo.sigmas[std::size_t(i / per)];
        return clears(p, jitteredTaps(taps, sigma, mo.seed, p.round(), int(i % per)), nullptr, 0) ? 1 : 0;
    });
    return int(std::count(ok.begin(), ok.end(), 1));
}

}  // namespace

int SegmentGrid::at(long t1, long gap) const {
    if (t1 < from || t1 > to || gap < 0 || gap > maxGap) return -1;
    return clears[std::size_t((t1 - from) * (maxGap + 1) + gap)] & kCleared;
}

bool SegmentGrid::kept(long t1, long gap) const {
    if (t1 < from || t1 > to || gap < 0 || gap > maxGap) return false;
    return clears[std::size_t((t1 - from) * (maxGap + 1) + gap)] & kKept;
}

int tolerance(const Solution& s, std::size_t tap) { return std::min(s.earlier[tap], s.later[tap]); }

Solution measureFast(RoundPlay& p, const std::vector<unsigned long>& taps, int cap, int jobs) {
    Solution s;
    s.taps = taps;
    s.run = playOut(p, taps);
    s.found = s.run.cleared;
    s.earlier.assign(taps.size(), 0);
    s.later.assign(taps.size(), 0);
    if (!s.found) return s;
    Reference ref = reference(p, taps);
    auto job = [&](long k) -> char {
        const std::size_t i = std::size_t(k / 2);
        const int dir = k % 2 ? 1 : -1;
        const long t = long(taps[i]);
        const long room = dir < 0 ? t - (i > 0 ? long(taps[i - 1]) : -1) - 1
                                  : (i + 1 < taps.size() ? long(taps[i + 1]) - t - 1 : 1L << 40);
        const int limit = int(std::min<long>(cap, room));
        std::vector<unsigned long> moved = taps;
        int ok = 0;
        while (ok < limit) {
            moved[i] = static_cast<unsigned long>(t + dir * (ok + 1));
            if (!clears(p, moved, &ref, std::max(taps[i], moved[i]))) break;
            ++ok;
        }
        return char(ok);
    };
    std::vector<char> reach = playAll<char>(p, long(taps.size()) * 2, jobs, job);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        s.earlier[i] = reach[2 * i];
        s.later[i] = reach[2 * i + 1];
    }
    return s;
}


std::vector<unsigned long> segmentStarts(RoundPlay& p, const std::vector<unsigned long>& taps) {
    std::vector<unsigned long> starts = {0};
    bool wasInAir = false;
    int springs = 0;
    playFrames(p, taps, kRunLimit, [&](unsigned long) {
        if (p.state() != 1) return true;
        RoundObs o = p.obs();
        if ((wasInAir && !o.inAir) || o.springThrows > springs) starts.push_back(o.frame);
        wasInAir = o.inAir;
        springs = o.springThrows;
        return false;
    });
    return starts;
}

SegmentGrid segmentGrid(RoundPlay& p, const std::vector<unsigned long>& taps, unsigned long at,
                        const WidestOptions& opt) {
    Span s = spanOf(segmentStarts(p, taps), at, 1);
    return gridOver(p, taps, s.start, s.end, opt, Keep{});
}

void gridReach(RoundPlay* p, const SegmentGrid& g, long t1, long gap, int which, int cap, int& earlier, int& later) {
    const long t = which == 0 ? t1 : t1 + gap;
    const long prev = which == 1 ? t1 : g.prevTap;
    const long next = which == 0 && gap > 0 ? t1 + gap : (g.nextTap >= 0 ? g.nextTap : 1L << 40);
    auto ok = [&](long d) {
        long a = which == 0 ? t1 + d : t1, ga = which == 0 ? gap - (gap > 0 ? d : 0) : gap + d;
        int known = g.at(a, ga);
        if (known >= 0) return known == 1;
        if (!p) return true;
        std::vector<unsigned long> all = g.before, mid = choiceTaps(a, ga);
        all.insert(all.end(), mid.begin(), mid.end());
        all.insert(all.end(), g.after.begin(), g.after.end());
        return clears(*p, all, nullptr, 0);
    };
    const int capE = int(std::min<long>(cap, std::max(0L, t - prev - 1)));
    const int capL = int(std::min<long>(cap, next - t - 1));
    earlier = 0;
    while (earlier < capE && ok(-(earlier + 1))) ++earlier;
    later = 0;
    while (later < capL && ok(later + 1)) ++later;
}

WidestResult widest(RoundPlay& p, const std::vector<unsigned long>& taps, const WidestOptions& opt) {
    WidestResult res;
    const int cap = opt.search.maxShift;
    Progress progress(opt.search.progress, opt.search.round);
    res.best = measureFast(p, taps, cap, opt.jobs);
    if (!res.best.found) return res;
    res.startTolerance = std::get<0>(widthOf(res.best));
    // A wider replay must not take more creature hits nor run the countdown much lower: a
    // person who taps a little off would run out of time.
    Keep keep{res.best.run.hits, std::min(res.best.run.minTime - opt.timeGiven, opt.timeFloor),
              res.best.run.goalTime - opt.timeGiven};
    // Taps whose segments were searched without widening, per way of searching: not again.
    std::map<std::pair<unsigned long, int>, bool> tried;
    for (int pass = 0; pass < opt.passes; ++pass) {
        const Solution& cur = res.best;
        std::vector<unsigned long> starts = segmentStarts(p, cur.taps);
        const int lowest = std::get<0>(widthOf(cur));
        int curScore = -1;  // the meter's trials cleared by the replay, once asked for
        bool widened = false;
        // The tightest taps first, then those a frame wider, and so on. Ways of searching: the
        // tap's segment alone (0), with the segment before it (1), with the one after it (2).
        for (int low = lowest; low < lowest + opt.levels && !widened; ++low)
        for (int way = 0; way <= (opt.span > 1 ? 2 : 0) && !widened; ++way) {
            for (std::size_t i = 0; i < cur.taps.size() && !widened; ++i) {
                if (tolerance(cur, i) != low) continue;
                const unsigned long tap = cur.taps[i];
                if (tried.count({tap, way})) continue;
                tried[{tap, way}] = true;
                const int spanned = way == 0 ? 1 : 2;
                Span own = spanOf(starts, tap, 1);
                Span sp = way == 1 ? spanOf(starts, tap, 2) : own;
                Span inner = own;
                if (way == 2) {
                    if (own.end >= kRunLimit) continue;
                    inner = spanOf(starts, own.end, 1);
                    sp.end = inner.end;
                }
                SegmentSearch rec;
                rec.tap = tap;
                rec.spanned = spanned;
                rec.withNext = way == 2;
                rec.before = low;
                progress.line("widening the tap at %lu (tolerance %d), %d segment(s) from frame %lu\n", tap, low, spanned, sp.start);
                // The replays to try: one per way of landing of the earlier segments (just the
                // replay itself when one segment is searched alone).
                std::vector<std::vector<unsigned long>> heads = {cur.taps};
                std::vector<unsigned long> innerStart = {inner.start};
                if (spanned > 1) {
                    heads.clear();
                    innerStart.clear();
                    std::vector<Landing> ways = landingsOf(p, cur.taps, sp.start, inner.start, opt, rec.choices);
                    // First the roomiest landing on each piece (another piece may be a way
                    // round), then those nearest the replay's own: the same piece a little
                    // earlier or later is what gives the next taps room.
                    auto off = [&](const Landing& l) { return std::labs(long(l.frame) - long(inner.start)); };
                    std::stable_sort(ways.begin(), ways.end(),
                                     [&](const Landing& a, const Landing& b) { return off(a) < off(b); });
                    std::map<int, std::size_t> onPiece;
                    for (std::size_t w = 0; w < ways.size(); ++w)
                        if (ways[w].choice.low > low) {
                            auto it = onPiece.find(ways[w].surface);
                            if (it == onPiece.end() || ways[w].choice.low > ways[it->second].choice.low)
                                onPiece[ways[w].surface] = w;
                        }
                    rec.waysFound = int(std::count_if(ways.begin(), ways.end(),
                                                      [&](const Landing& l) { return l.choice.low > low; }));
                    std::vector<Landing> order;
                    for (auto& kv : onPiece) order.push_back(ways[kv.second]);
                    for (std::size_t w = 0; w < ways.size(); ++w) {
                        auto it = onPiece.find(ways[w].surface);
                        if (it == onPiece.end() || it->second != w) order.push_back(ways[w]);
                    }
                    ways = order;
                    for (std::size_t w = 0; w < ways.size() && int(heads.size()) < opt.landings; ++w) {
                        if (ways[w].choice.low <= low) continue;
                        // Drop the later segment's taps: the inner grid chooses them afresh.
                        std::vector<unsigned long> mid = choiceTaps(ways[w].choice.t1, ways[w].choice.gap);
                        heads.push_back(splice(cur.taps, sp.start, inner.end, mid));
                        innerStart.push_back(ways[w].frame);
                        ++rec.ways;
                    }
                }
                for (std::size_t h = 0; h < heads.size() && !widened; ++h) {
                    SegmentGrid g = gridOver(p, heads[h], innerStart[h], inner.end, opt, keep);
                    rec.choices += g.played;
                    rec.firstFrom = g.from;
                    rec.firstTo = g.to;
                    std::vector<Choice> bound = boundChoices(g, cap);
                    if (!bound.empty()) rec.bestLocal = std::max(rec.bestLocal, bound[0].low);
                    std::vector<Choice> any = boundChoices(g, cap, false);
                    if (!any.empty()) rec.bestAny = std::max(rec.bestAny, any[0].low);
                    // Choices that may be wider, best first: measured exactly, then with the taps
                    // around them, then on the whole replay.
                    int near = 0, whole = 0;
                    for (const Choice& c : bound) {
                        if (c.low <= low || near >= kNearChecks || whole >= opt.tries) break;
                        Choice e = measureChoice(&p, g, c.t1, c.gap, cap);
                        if (e.low <= low) continue;
                        rec.bestExact = std::max(rec.bestExact, e.low);
                        std::vector<unsigned long> mid = choiceTaps(c.t1, c.gap);
                        std::vector<unsigned long> next = g.before;
                        next.insert(next.end(), mid.begin(), mid.end());
                        next.insert(next.end(), g.after.begin(), g.after.end());
                        const std::size_t at = g.before.size();
                        ++near;
                        // The choice's taps must be wider than the replay's tightest; the kept taps
                        // around them need only keep their room up to that.
                        auto need = [&](std::size_t j) {
                            if (j >= at && j < at + mid.size()) return low + 1;
                            auto it = std::find(cur.taps.begin(), cur.taps.end(), next[j]);
                            return it == cur.taps.end() ? low + 1
                                                        : std::min(low + 1, tolerance(cur, std::size_t(it - cur.taps.begin())));
                        };
                        if (!holds(p, next, at >= kNearTaps ? at - kNearTaps : 0, at + mid.size() + kNearTaps - 1, need))
                            continue;
                        Solution s = measureFast(p, next, cap, opt.jobs);
                        ++whole;
                        progress.line("  choice %ld+%ld: smallest tolerance %d (%d taps), was %d\n", c.t1, c.gap, std::get<0>(widthOf(s)),
                                      -std::get<1>(widthOf(s)), low);
                        if (!wider(s, cur) || s.run.hits > keep.hits || s.run.minTime < keep.minTime ||
                            s.run.goalTime < keep.goalTime)
                            continue;
                        // Taps widened alone may still fail together (a fire item a little off
                        // the path is missed when several taps are): a choice must not lower the
                        // meter's clear rate, except for the tightest taps when that is allowed.
                        if (low > lowest || !opt.meterFreeAtLowest) {
                            if (curScore < 0) curScore = meterScore(p, cur.taps, opt.meter, opt.jobs);
                            const int sc = meterScore(p, next, opt.meter, opt.jobs);
                            progress.line("  meter: %d trials cleared, was %d\n", sc,
                                          curScore);
                            if (sc < curScore) continue;
                        }
                        {
                            res.best = s;
                            if (opt.onWider) opt.onWider(s);
                            widened = rec.widened = true;
                            break;
                        }
                    }
                }
                res.searches.push_back(rec);
            }
        }
        if (!widened || std::get<0>(widthOf(res.best)) >= opt.target) break;
    }
    // The figures reported are check()'s own; the quick measure the search went by should agree.
    Solution quick = measureFast(p, res.best.taps, cap, opt.jobs);
    res.best = check(p, res.best.taps, opt.search);
    res.quickAgrees = quick.earlier == res.best.earlier && quick.later == res.best.later;
    return res;
}
