// The difficulty meter: how often a round's replay still clears when a person plays it, modelled
// as every tap moved on its own by a normal random offset of sigma frames. The offsets come
// from a fixed seed, so the figures are the same on every run and machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RoundPlay;

struct MeterOptions {
    std::vector<double> sigmas = {2, 3, 4};  ///< spreads of a tap (frames)
    int trials = 1000;                        ///< per spread
    std::uint64_t seed = 16;
};

/// Where the trials of one spread went wrong: the jump of the replay that failed (its last tap
/// before the miss and, for a double jump, the tap that began it), and what the player touched
/// when it missed ("block", "doll", "spring", "fall" or "time").
struct TapFailure {
    unsigned long tap = 0;        ///< frame of the replay's last tap before the miss
    std::size_t index = 0;        ///< which tap of the replay (0 first)
    unsigned long firstTap = 0;   ///< frame of the jump's first tap (tap itself for a single jump)
    std::size_t firstIndex = 0;
    std::string what;  ///< what was hit, most often first: "fall/block"
    int count = 0;
    /// "1542+1573 fall/block" for a double jump, "363 block" for a single one.
    std::string describe() const;
};

/// A 95 % interval of a clear rate (Wilson's score interval), as fractions.
struct RateInterval {
    double low = 0, high = 0;
};
RateInterval wilson(int cleared, int trials);

struct SpreadResult {
    double sigma = 0;
    int trials = 0, cleared = 0;
    std::vector<bool> outcome;        ///< per trial: cleared
    std::vector<TapFailure> failures;  ///< most frequent first
    float lowestTime = 10;            ///< lowest countdown in any cleared trial (s)
    double rate() const { return trials ? double(cleared) / trials : 0; }
    RateInterval interval() const { return wilson(cleared, trials); }
    /// "88.5% [86.4-90.3]": the rate and its 95 % interval, in percent.
    std::string rateText() const;
};

struct MeterResult {
    int round = 0;
    bool replayClears = false;
    float replayLowestTime = 10;  ///< lowest countdown of the replay as written (s)
    std::vector<SpreadResult> spreads;
};

/// The taps of trial `trial` at spread `sigma`: each tap moved by a rounded normal offset, kept
/// at frame 0 or later, in order, one tap a frame (two landing on one frame are one tap).
std::vector<unsigned long> jitteredTaps(const std::vector<unsigned long>& taps, double sigma, std::uint64_t seed,
                                        int round, int trial);

/// For each tap of `taps` as the round `p` plays them, the index of the first tap of its jump:
/// a tap made in the air after another tap with no landing or spring throw between them is the
/// second tap of that one's double jump.
std::vector<std::size_t> jumpStarts(RoundPlay& p, const std::vector<unsigned long>& taps);

/// Plays every trial of every spread of `taps` on the round `p` plays.
MeterResult meter(RoundPlay& p, const std::vector<unsigned long>& taps, const MeterOptions& opt);
