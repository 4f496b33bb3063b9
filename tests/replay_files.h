// The replays of the rounds as kept in the source tree, for the tests that play or measure them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RoundPlay.h"

#ifndef BLAZE_SOURCE_DIR
#define BLAZE_SOURCE_DIR "."
#endif

inline std::string replayFile(int round) {
    char name[64];
    std::snprintf(name, sizeof name, "/replays/round%02d.script", round);
    return std::string(BLAZE_SOURCE_DIR) + name;
}

/// The taps of a round's replay (a failed check, and none, if it cannot be read).
inline std::vector<unsigned long> replayTaps(int round) {
    std::vector<unsigned long> taps;
    EXPECT_TRUE(readTaps(replayFile(round), taps));
    return taps;
}
