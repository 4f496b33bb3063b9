// Every round's replay (replays/roundNN.script), played through the host's script runner on
// the real game offscreen, reaches the goal and then leads on to the next scene: the round
// select scene, or the clear scene after round 20.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OffscreenRun.h"
#include "Rounds.h"
#include "engine/Host.h"

#ifndef BLAZE_SOURCE_DIR
#define BLAZE_SOURCE_DIR "."
#endif

namespace {

constexpr int kRounds = kRoundCount;

std::string replayFile(int round) {
    char name[64];
    std::snprintf(name, sizeof name, "/replays/round%02d.script", round);
    return std::string(BLAZE_SOURCE_DIR) + name;
}

/// Index of the first trace line at or after `from` that contains `needle`, or -1.
long find(const std::vector<std::string>& trace, const std::string& needle, long from = 0) {
    for (long i = from; i < long(trace.size()); ++i)
        if (trace[std::size_t(i)].find(needle) != std::string::npos) return i;
    return -1;
}

class Replay : public ::testing::TestWithParam<int> {};

TEST_P(Replay, ClearsTheRoundAndMovesOn) {
    const int round = GetParam();
    std::ifstream in(replayFile(round));
    ASSERT_TRUE(in) << "no replay " << replayFile(round);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<eng::ScriptCommand> script;
    std::string error;
    ASSERT_TRUE(eng::parseScript(text.str(), replayFile(round), script, error)) << error;
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.back().command, "quit") << "a replay ends by itself";

    OffscreenRun run;
    run.launch();
    run.startRound(round);
    // No frame limit: the script's own quit ends the run, as with `blaze --script`.
    eng::Host::get().run(-1, script);

    const auto& trace = run.trace();
    long goal = find(trace, "\"power32.wav\"");
    ASSERT_GE(goal, 0) << "round " << round << " not cleared";
    EXPECT_LT(find(trace, "\"fm007.wav\""), 0) << "the player missed on the way";
    const std::string next = round == kRounds ? "\"layer\":\"ClearLayer\"" : "\"layer\":\"SelectLayer\"";
    long scene = find(trace, next, goal);
    EXPECT_GE(scene, 0) << "no " << next << " after the goal";
    EXPECT_LT(find(trace, "\"layer\":\"ResultLayer\""), 0);
}

INSTANTIATE_TEST_SUITE_P(AllRounds, Replay, ::testing::Range(1, kRounds + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "Round" + std::to_string(i.param); });

}  // namespace
