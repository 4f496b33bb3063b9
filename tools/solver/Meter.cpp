/*
 * Measures how well a replay still clears its round when its taps are badly timed. meter first
 * plays the taps unchanged, to group them into jumps and to see whether the replay clears at all.
 * For each sigma it then plays many copies whose taps are moved by normally distributed offsets,
 * charges each miss to a jump of the replay, and sorts the jumps by misses. The plays share the
 * one RoundPlay passed in, one after another, and the offsets come from a seeded generator, so a
 * trial can be repeated.
 */
#include "Meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "RoundPlay.h"
#include "Search.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// SplitMix64: a small generator with the same output everywhere (the standard library's
/// distributions may differ between implementations).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state just advances by a fixed step; the mixing after it makes seeds that differ in a
    // few low bits, like those of neighbouring trials, give unlike numbers.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// Uniform in (0, 1].
    double uniform() { return (double(next() >> 11) + 1.0) / 9007199254740992.0; }
    /// Standard normal (Box-Muller).
    double normal() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(kTwoPi * uniform()); }

private:
    std::uint64_t state_;
};

}  // namespace

std::vector<unsigned long> jitteredTaps(const std::vector<unsigned long>& taps, double sigma, std::uint64_t seed,
                                        int round, int trial) {
    // Round, sigma in hundredths and trial go into different bits of the seed, so each combination
    // draws its own offsets whatever was played before. Sigma 1.5 enters as 150; sigmas that round
    // to the same hundredth share their draws.
    Random r(seed ^ (std::uint64_t(round) << 48) ^ (std::uint64_t(std::lround(sigma * 100)) << 32) ^
             std::uint64_t(trial));
    std::vector<unsigned long> out;
    out.reserve(taps.size());
    for (unsigned long t : taps) {
        // Signed, so that a tap moved to before the start shows as negative: frame 2 with an
        // offset of -3.4 gives -1 and is held at 0.
        long moved = long(t) + std::lround(sigma * r.normal());
        out.push_back(moved < 0 ? 0 : static_cast<unsigned long>(moved));
    }
    // Offsets can swap neighbours or put two taps on one frame, and a frame takes one tap at most.
    // unique removes only adjacent equals, so the sort comes first. The result can therefore be
    // shorter than `taps`.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The 95 % Wilson score interval for a share of cleared trials. 8 of 10 gives about 0.49 to 0.94.
// 10 of 10 still gives a low end of about 0.72, where the simple normal interval would shrink to a
// point. Without trials the result keeps its default values.
RateInterval wilson(int cleared, int trials) {
    RateInterval r;
    if (trials <= 0) return r;
    constexpr double z = 1.959963984540054;  // the normal's 97.5 % point
    const double n = trials, phat = cleared / n, z2 = z * z;
    const double centre = (phat + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(phat * (1 - phat) / n + z2 / (4 * n * n));
    r.low = std::max(0.0, centre - half);
    r.high = std::min(1.0, centre + half);
    return r;
}

std::string SpreadResult::rateText() const {
    const RateInterval i = interval();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f%% [%.1f-%.1f]", 100 * rate(), 100 * i.low, 100 * i.high);
    return buf;
}

// A jump of several taps shows its first and last frame, as in "120+135 fall", and a single tap
// just "120 fall". Text beyond 95 characters is cut off.
std::string TapFailure::describe() const {
    char buf[96];
    if (firstIndex != index)
        std::snprintf(buf, sizeof buf, "%lu+%lu %s", firstTap, tap, what.c_str());
    else
        std::snprintf(buf, sizeof buf, "%lu %s", tap, what.c_str());
    return buf;
}

// Plays the taps once and gives for each tap the index of the first tap of its jump. Taps belong
// to one jump when neither a landing nor a spring throw came between them. `taps` must be in
// ascending order.
std::vector<std::size_t> jumpStarts(RoundPlay& p, const std::vector<unsigned long>& taps) {
    std::vector<std::size_t> first(taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i) first[i] = i;
    p.restart();
    std::size_t next = 0;
    long segment = 0;  // landings and spring throws so far
    // -1 marks a tap that was not played, for instance because the round ended before it; it stays
    // a jump of its own.
    std::vector<long> segmentOf(taps.size(), -1);
    bool wasInAir = false;
    int throws = 0;
    while (next < taps.size() && p.state() == 1) {
        const unsigned long f = p.frame();
        bool tap = false;
        // A tap whose frame has already passed is skipped, not played late; left in place it would
        // hold up all those behind it.
        while (next < taps.size() && taps[next] <= f) {
            if (taps[next] == f) {
                tap = true;
                segmentOf[next] = segment;
            }
            ++next;
        }
        p.step(tap);
        const RoundObs o = p.obs();
        // The tap was given its segment before this step, so one made in the very frame of a
        // landing still counts to the jump that lands.
        if ((wasInAir && !o.inAir) || o.springThrows != throws) ++segment;
        wasInAir = o.inAir;
        throws = o.springThrows;
    }
    for (std::size_t i = 1; i < taps.size(); ++i)
        if (segmentOf[i] >= 0 && segmentOf[i] == segmentOf[i - 1]) first[i] = first[i - 1];
    return first;
}

MeterResult meter(RoundPlay& p, const std::vector<unsigned long>& taps, const MeterOptions& opt) {
    MeterResult m;
    m.round = p.round();
    const std::vector<std::size_t> starts = jumpStarts(p, taps);
    ClearRun plain = playOut(p, taps);
    m.replayClears = plain.cleared;
    m.replayLowestTime = plain.minTime;
    for (double sigma : opt.sigmas) {
        SpreadResult s;
        s.sigma = sigma;
        // Per jump (its first tap), how often each kind of miss followed it.
        std::map<std::size_t, std::map<std::string, int>> blame;
        for (int k = 0; k < opt.trials; ++k) {
            std::vector<unsigned long> moved = jitteredTaps(taps, sigma, opt.seed, m.round, k);
            ClearRun t = playOut(p, moved);
            ++s.trials;
            s.outcome.push_back(t.cleared);
            if (t.cleared) {
                ++s.cleared;
                // Only cleared trials count here; a miss leaves the lowest time as it is.
                s.lowestTime = std::min(s.lowestTime, t.minTime);
                continue;
            }
            // The jump that went wrong: the one of the replay's last tap before the miss (with
            // its first tap, for a double jump).
            std::size_t i = std::size_t(std::upper_bound(taps.begin(), taps.end(), t.missFrame) - taps.begin());
            // upper_bound finds the first tap after the miss, so the one before it is the last tap
            // made by then. With taps at 10, 50 and 90 and a miss at frame 60, i is 2 and last is
            // 1. A miss before the first tap is charged to tap 0.
            const std::size_t last = i == 0 ? 0 : i - 1;
            ++blame[last < starts.size() ? starts[last] : last][t.missedOn];
        }
        for (const auto& kv : blame) {
            TapFailure f;
            // The jump's last tap: the latest tap that begins with this one.
            f.index = kv.first;
            while (f.index + 1 < starts.size() && starts[f.index + 1] == kv.first) ++f.index;
            // With no taps in the replay, misses are still collected under index 0, which has no
            // frame to look up.
            f.tap = taps.empty() ? 0 : taps[f.index];
            f.firstIndex = kv.first;
            f.firstTap = taps.empty() ? 0 : taps[f.firstIndex];
            // What was hit, most often first ("fall/block").
            std::vector<std::pair<int, std::string>> kinds;
            for (const auto& w : kv.second) {
                kinds.push_back({w.second, w.first});
                f.count += w.second;
            }
            // The map delivers the kinds in alphabetical order and a stable sort keeps it for
            // equal counts, so the text does not vary between runs.
            std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& k : kinds) f.what += (f.what.empty() ? "" : "/") + k.second;
            s.failures.push_back(f);
        }
        // Jumps with equally many misses stay in replay order, because blame is sorted by tap
        // index.
        std::stable_sort(s.failures.begin(), s.failures.end(),
                         [](const TapFailure& a, const TapFailure& b) { return a.count > b.count; });
        m.spreads.push_back(s);
    }
    return m;
}
