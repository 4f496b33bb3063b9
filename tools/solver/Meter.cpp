/*
 * Estimates how forgiving a round's taps are by replaying them many times with random timing
 * errors. meter first plays the taps unchanged, then for each spread plays a set of trials on taps
 * from jitteredTaps, counting clears and blaming each miss on a tap of the unmoved replay. Each
 * trial seeds its own generator, so its offsets do not depend on which trials ran before.
 */
#include "Meter.h"

#include <algorithm>
#include <cmath>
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
    // The trial number sits in the low bits, sigma in hundredths from bit 32 (2.5 becomes 250) and
    // the round from bit 48, so the three stay apart while sigma is below about 655.
    Random r(seed ^ (std::uint64_t(round) << 48) ^ (std::uint64_t(std::lround(sigma * 100)) << 32) ^
             std::uint64_t(trial));
    std::vector<unsigned long> out;
    out.reserve(taps.size());
    for (unsigned long t : taps) {
        // The sum is signed because an early tap can move below frame 0; it is clamped before
        // going back to unsigned.
        long moved = long(t) + std::lround(sigma * r.normal());
        out.push_back(moved < 0 ? 0 : static_cast<unsigned long>(moved));
    }
    // Offsets can swap neighbouring taps, and unique drops only adjacent equals, so the sort has
    // to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

MeterResult meter(RoundPlay& p, const std::vector<unsigned long>& taps, const MeterOptions& opt) {
    MeterResult m;
    m.round = p.round();
    ClearRun plain = playOut(p, taps);
    m.replayClears = plain.cleared;
    m.replayLowestTime = plain.minTime;
    for (double sigma : opt.sigmas) {
        SpreadResult s;
        s.sigma = sigma;
        std::map<std::pair<std::size_t, std::string>, int> blame;
        for (int k = 0; k < opt.trials; ++k) {
            std::vector<unsigned long> moved = jitteredTaps(taps, sigma, opt.seed, m.round, k);
            ClearRun t = playOut(p, moved);
            ++s.trials;
            s.outcome.push_back(t.cleared);
            if (t.cleared) {
                ++s.cleared;
                s.lowestTime = std::min(s.lowestTime, t.minTime);
                continue;
            }
            // The jump that went wrong: the last tap of the replay before the miss.
            std::size_t i = std::size_t(std::upper_bound(taps.begin(), taps.end(), t.missFrame) - taps.begin());
            // With taps at 10, 50 and 90 and a miss at frame 60, upper_bound gives 2, so tap 1
            // (frame 50) is blamed. A miss before the first tap goes to index 0.
            ++blame[{i == 0 ? 0 : i - 1, t.missedOn}];
        }
        for (const auto& kv : blame) {
            TapFailure f;
            f.index = kv.first.first;
            f.tap = taps.empty() ? 0 : taps[f.index];
            f.what = kv.first.second;
            f.count = kv.second;
            s.failures.push_back(f);
        }
        // The map yields failures by tap index and then by cause; the stable sort keeps that order
        // among equal counts.
        std::stable_sort(s.failures.begin(), s.failures.end(),
                         [](const TapFailure& a, const TapFailure& b) { return a.count > b.count; });
        m.spreads.push_back(s);
    }
    return m;
}
