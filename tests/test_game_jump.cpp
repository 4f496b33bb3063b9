// Jumps as a player makes them: taps in the jump strip, the double-jump limit, running off an
// edge, and the height of every jump.
#include <gtest/gtest.h>

#include <cmath>

#include "Constants.h"
#include "case_names.h"
#include "game_support.h"

using namespace gametest;

namespace {

// One long flat block: the player just runs.
void flat(Haikei& h, float& start) {
    start = 30;
    h.createJimen(2000, 30);
    h.createDelay(50);
    h.createGoal(30);
}

// A short block, then a wide gap over a low block far below: running off the edge is a fall.
void edgeThenDrop(Haikei& h, float& start) {
    start = 30;
    h.createJimen(200, 30);
    h.createDelay(2000);
    h.createGoal(30);
}

struct Running {
    OffscreenRun run;
    explicit Running(CourseScript script = flat, int settle = 10) {
        run.launch();
        startCourse(run, script);
        run.step(settle);
    }
};

// Resting height of the body's centre on a block whose top is 30 (17 half-height + skin).
float restY() { return playerY(); }

}  // namespace

TEST(Jump, PlayerLandsOnTheFirstGroundAndRuns) {
    Running r;
    EXPECT_FALSE(course()->getInAir());
    EXPECT_EQ(course()->getJumpCount(), 0);
    EXPECT_FLOAT_EQ(course()->getPlayerBody()->GetLinearVelocity().x, Haikei::kRunSpeed);
    EXPECT_NEAR(playerY(), 30 + 17, 1.0);
    EXPECT_TRUE(course()->getPlayerObj()->isRunAnimating());
    EXPECT_TRUE(r.run.traced("Player run()"));
}

TEST(Jump, ATapsJumpStartsInThatFramesStep) {
    Running r;
    const float y0 = playerY();
    r.run.clearTrace();
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    // The force acted in this frame's world step: the body already moves up.
    EXPECT_GT(playerVy(), 13.0f);
    EXPECT_GT(playerY(), y0);
    EXPECT_EQ(course()->getJumpCount(), 1);
    EXPECT_TRUE(course()->getInAir());
    EXPECT_EQ(count(r.run, sound(SE_JUMP)), 1);
    EXPECT_EQ(count(r.run, sound(SE_JUMP2)), 0);
}

struct StripCase {
    float x, y;
    bool jumps;
};

class JumpStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(JumpStrip, OnlyTapsInTheStripJump) {
    const StripCase c = GetParam();
    Running r;
    r.run.tap(c.x, c.y);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), c.jumps ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(r.run.traced(sound(SE_JUMP)), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Table, JumpStrip,
                         ::testing::Values(StripCase{160, 50, true}, StripCase{160, 110, true},
                                           StripCase{160, 0, true}, StripCase{20.5f, 50, true},
                                           StripCase{299.5f, 50, true}, StripCase{160, 111, false},
                                           StripCase{160, 110.5f, false}, StripCase{20, 50, false},
                                           StripCase{300, 50, false}, StripCase{10, 50, false},
                                           StripCase{160, 300, false}),
                         [](const auto& i) {
                             return case_names::join(i.param.jumps ? "jumps" : "misses", "at", i.param.x, i.param.y);
                         });

TEST(Jump, AThirdTapInTheAirDoesNothingAndLandingGivesTwoAgain) {
    Running r;
    r.run.tap(kTapX, kTapY);
    r.run.step(8);
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), 2);
    const float vyAfterSecond = playerVy();
    r.run.step(7);
    const float vyBefore = playerVy();
    r.run.clearTrace();
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), 2);
    EXPECT_TRUE(r.run.trace().empty() || !r.run.traced("\"type\":\"sound\""));
    // No new force: gravity alone (50 m/s^2 over one step) changed the speed.
    EXPECT_NEAR(playerVy(), vyBefore - 50.0f / 60.0f, 1e-3);
    EXPECT_LT(playerVy(), vyAfterSecond);

    ASSERT_GT(stepUntil(r.run, [] { return !course()->getInAir(); }, 200), 0);
    EXPECT_EQ(course()->getJumpCount(), 0);
    r.run.tap(kTapX, kTapY);
    r.run.step(5);
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), 2);
}

TEST(Jump, BothJumpsReachTheSameHeight) {
    Running r;
    const float rest = restY();
    r.run.tap(kTapX, kTapY);
    const float apex1 = apexAfter(r.run);
    const float rise1 = apex1 - rest;
    // The second jump from the first one's apex rises as far again.
    r.run.tap(kTapX, kTapY);
    const float start2 = playerY();
    const float apex2 = apexAfter(r.run);
    const float rise2 = apex2 - start2;
    EXPECT_NEAR(rise1, 62.0f, 1.0f);
    EXPECT_NEAR(rise2, rise1, 1.0f);
    RecordProperty("jump_apex_points", std::to_string(rise1));
    std::printf("jump apex: %.2f points above the resting height; second jump: %.2f points\n", rise1, rise2);
}

TEST(Jump, ASecondJumpWhileFallingRisesAsHighAsAFirst) {
    Running r;
    r.run.tap(kTapX, kTapY);
    r.run.step(28);  // well past the apex, falling
    ASSERT_LT(playerVy(), -5.0f);
    ASSERT_TRUE(course()->getInAir());
    r.run.tap(kTapX, kTapY);
    const float from = playerY();
    const float apex = apexAfter(r.run);
    EXPECT_NEAR(apex - from, 62.0f, 1.5f);
}

TEST(Jump, RunningOffAnEdgeUsesUpTheFirstJump) {
    Running r(edgeThenDrop);
    // The body leaves the block once its left edge passes x = 200.
    ASSERT_GT(stepUntil(r.run, [] { return course()->getInAir(); }, 120), 0);
    EXPECT_EQ(course()->getJumpCount(), 1);
    EXPECT_GT(playerPoints().x, 200.0f);
    EXPECT_EQ(course()->getPlayerObj()->isRunAnimating(), false);
    r.run.clearTrace();
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    // The one jump left is the air jump, with its own sound.
    EXPECT_EQ(course()->getJumpCount(), 2);
    EXPECT_TRUE(r.run.traced(sound(SE_JUMP2)));
    EXPECT_FALSE(r.run.traced(sound(SE_JUMP)));
    r.run.step(3);
    r.run.clearTrace();
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), 2);
    EXPECT_FALSE(r.run.traced("\"type\":\"sound\""));
}

TEST(Jump, TapsAfterAMissDoNothing) {
    Running r(edgeThenDrop);
    ASSERT_GT(stepUntil(r.run, [] { return course()->getState() == Haikei::kMissed; }, 300), 0);
    const int jumps = course()->getJumpCount();
    r.run.clearTrace();
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), jumps);
    EXPECT_FALSE(r.run.traced(sound(SE_JUMP)));
    EXPECT_FALSE(r.run.traced(sound(SE_JUMP2)));
}

TEST(Jump, TapsAfterTheGoalDoNothing) {
    Running r([](Haikei& h, float& start) {
        start = 30;
        h.createJimen(40, 30);
        h.createGoal(30);
    });
    ASSERT_GT(stepUntil(r.run, [] { return course()->getState() == Haikei::kGoal; }, 200), 0);
    const int jumps = course()->getJumpCount();
    const float vy = playerVy();
    r.run.clearTrace();
    r.run.tap(kTapX, kTapY);
    r.run.step(1);
    EXPECT_EQ(course()->getJumpCount(), jumps);
    EXPECT_LE(playerVy(), vy);
    EXPECT_FALSE(r.run.traced(sound(SE_JUMP)));
}
