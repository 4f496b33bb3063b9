// Every round's replay (replays/roundNN.script), played through the host's script runner on
// the real game offscreen, reaches the goal and then leads on to the next scene (the round
// select scene, or the clear scene after round 20), and the saved progress opens the next round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Meter.h"
#include "db_support.h"
#include "OffscreenRun.h"
#include "RoundPlay.h"
#include "Rounds.h"
#include "engine/Host.h"
#include "replay_files.h"

namespace {

constexpr int kRounds = kRoundCount;

/// Index of the first trace line at or after `from` that contains `needle`, or -1.
long find(const std::vector<std::string>& trace, const std::string& needle, long from = 0) {
    for (long i = from; i < long(trace.size()); ++i)
        if (trace[std::size_t(i)].find(needle) != std::string::npos) return i;
    return -1;
}

/// Plays a script of taps from a fresh launch, as `blaze --script` does; whether the round was
/// cleared without a miss.
bool clearsThroughTheHost(int round, const std::vector<unsigned long>& taps, unsigned long quitAt) {
    std::string text;
    for (unsigned long t : taps) text += std::to_string(t) + " touch 160 50\n";
    text += std::to_string(quitAt) + " quit\n";
    std::vector<eng::ScriptCommand> script;
    std::string error;
    EXPECT_TRUE(eng::parseScript(text, "trial", script, error)) << error;
    OffscreenRun run;
    run.launch();
    run.startRound(round);
    eng::Host::get().run(-1, script);
    const long goal = find(run.trace(), "\"power32.wav\"");
    const long miss = find(run.trace(), "\"fm007.wav\"");
    return goal >= 0 && (miss < 0 || miss > goal);
}

// The meter's model of a person (every tap of a replay moved by its own random offset) is only
// worth its figures if each trial ends as the game itself would end it: play the meter's trials
// of two rounds through the script runner of a fresh game and compare them one by one.
TEST(Meter, EveryTrialEndsAsInTheGame) {
    for (int round : {6, 14}) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<unsigned long> taps;
        ASSERT_TRUE(readTaps(replayFile(round), taps));
        MeterOptions opt;
        opt.sigmas = {4};
        opt.trials = 16;
        MeterResult m;
        {
            RoundPlay play(round);
            m = meter(play, taps, opt);
        }
        ASSERT_TRUE(m.replayClears);
        ASSERT_EQ(m.spreads.size(), 1u);
        const SpreadResult& s = m.spreads[0];
        ASSERT_EQ(s.outcome.size(), std::size_t(opt.trials));
        EXPECT_GT(s.cleared, 0);
        EXPECT_LT(s.cleared, opt.trials) << "no trial fails: the case shows nothing";
        for (int k = 0; k < opt.trials; ++k) {
            std::vector<unsigned long> moved = jitteredTaps(taps, 4, opt.seed, round, k);
            EXPECT_EQ(clearsThroughTheHost(round, moved, moved.back() + 2000), bool(s.outcome[std::size_t(k)]))
                << "trial " << k;
        }
    }
}

TEST(Meter, TrialsAreTheSameOnEveryRun) {
    const std::vector<unsigned long> taps = {10, 40, 41, 90, 300};
    EXPECT_EQ(jitteredTaps(taps, 3, 16, 6, 5), jitteredTaps(taps, 3, 16, 6, 5));
    EXPECT_NE(jitteredTaps(taps, 3, 16, 6, 5), jitteredTaps(taps, 3, 16, 6, 6));
    EXPECT_EQ(jitteredTaps(taps, 0, 16, 6, 5), (std::vector<unsigned long>{10, 40, 41, 90, 300}));
    for (int k = 0; k < 50; ++k) {
        std::vector<unsigned long> moved = jitteredTaps(taps, 4, 16, 6, k);
        EXPECT_TRUE(std::is_sorted(moved.begin(), moved.end()));
        EXPECT_TRUE(std::adjacent_find(moved.begin(), moved.end()) == moved.end()) << "two taps on one frame";
    }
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

    // Progress as a player who cleared every round before this one (visited five times).
    dbtest::TempDir data;
    const std::string db = data.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, round, 5));
    std::vector<std::string> trace;
    {
        OffscreenRun::Options o;
        o.dataDir = data.path();
        OffscreenRun run(o);
        run.launch();
        run.startRound(round);
        // No frame limit: the script's own quit ends the run, as with `blaze --script`.
        eng::Host::get().run(-1, script);
        trace = run.trace();
    }

    long goal = find(trace, "\"power32.wav\"");
    ASSERT_GE(goal, 0) << "round " << round << " not cleared";
    EXPECT_LT(find(trace, "\"fm007.wav\""), 0) << "the player missed on the way";
    const std::string next = round == kRounds ? "\"layer\":\"ClearLayer\"" : "\"layer\":\"SelectLayer\"";
    long scene = find(trace, next, goal);
    EXPECT_GE(scene, 0) << "no " << next << " after the goal";
    EXPECT_LT(find(trace, "\"layer\":\"ResultLayer\""), 0);
    // The clear opens the next round (after the last, the count stands past it) and the
    // launch was counted.
    EXPECT_EQ(dbtest::readRow(db), (dbtest::Row{1, round + 1, 6}));
}

INSTANTIATE_TEST_SUITE_P(AllRounds, Replay, ::testing::Range(1, kRounds + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "Round" + std::to_string(i.param); });

}  // namespace
