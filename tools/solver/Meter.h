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
    int trials = 200;                         ///< per spread
    std::uint64_t seed = 16;
};

/// Where the trials of one spread went wrong: the replay's tap before the miss, and what the
/// player touched when it missed ("block", "doll", "spring", "fall" or "time").
struct TapFailure {
    unsigned long tap = 0;  ///< frame of the replay's tap
    std::size_t index = 0;  ///< which tap of the replay (0 first)
    std::string what;
    int count = 0;
};

struct SpreadResult {
    double sigma = 0;
    int trials = 0, cleared = 0;
    std::vector<bool> outcome;        ///< per trial: cleared
    std::vector<TapFailure> failures;  ///< most frequent first
    float lowestTime = 10;            ///< lowest countdown in any cleared trial (s)
    double rate() const { return trials ? double(cleared) / trials : 0; }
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

/// Plays every trial of every spread of `taps` on the round `p` plays.
MeterResult meter(RoundPlay& p, const std::vector<unsigned long>& taps, const MeterOptions& opt);
