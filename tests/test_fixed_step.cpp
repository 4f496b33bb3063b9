// The windowed run's step counting against a fake clock: one step per 1/60 s of wall time
// whatever drawing costs, a bounded catch-up after a stall, and waits that end when the next
// step is due (never a spin, never a late start).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "case_names.h"
#include "engine/FixedStepLoop.h"

using eng::FixedStepLoop;

namespace {

constexpr double kStep = 1.0 / 60.0;

/// A loop as the host runs it, on a fake clock: each turn runs the due steps (each costing
/// `stepCost`), draws once (costing `drawCost`, or `stallCost` on the turn `stallTurn`) and then
/// sleeps what the loop asks for. Stops once `steps` have run.
struct Sim {
    double stepCost = 0.0005, drawCost = 0.002;
    int stallTurn = -1;
    double stallCost = 0;
    struct Result {
        double wall = 0;
        int turns = 0, emptyTurns = 0, maxStepsInATurn = 0;
        double sleptTotal = 0;
    };
    Result run(int steps) const {
        FixedStepLoop loop;
        double now = 100.0;  // the clock need not start at zero
        loop.start(now);
        Result r;
        int done = 0;
        while (done < steps) {
            const int due = loop.stepsDue(now);
            if (due == 0) ++r.emptyTurns;
            r.maxStepsInATurn = std::max(r.maxStepsInATurn, due);
            done += due;
            now += due * stepCost;
            if (due > 0) now += (r.turns == stallTurn) ? stallCost : drawCost;
            ++r.turns;
            const double wait = loop.waitSeconds(now);
            r.sleptTotal += wait;
            now += wait;
        }
        r.wall = now - 100.0;
        return r;
    }
};

struct PaceCase {
    const char* what;
    double drawCost;
    double minSteps, maxSteps;  // steps per drawn turn
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

// 360 steps take 6 s of wall time however slow the drawing is, and the loop never turns
// without a step to run (no spin).
TEST_P(Pacing, GameTimeFollowsWallTime) {
    Sim sim;
    sim.drawCost = GetParam().drawCost;
    const Sim::Result r = sim.run(360);
    // The last step runs up to one turn late and is then drawn: two turns of slack.
    EXPECT_NEAR(r.wall, 6.0, 2 * (kStep + GetParam().drawCost)) << GetParam().what;
    EXPECT_EQ(r.emptyTurns, 0) << GetParam().what;
    const double perTurn = 360.0 / r.turns;
    EXPECT_GE(perTurn, GetParam().minSteps) << GetParam().what;
    EXPECT_LE(perTurn, GetParam().maxSteps) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, Pacing,
                         ::testing::Values(PaceCase{"fast drawing", 0.002, 1.0, 1.0},
                                           PaceCase{"drawing just under a step", 0.016, 1.0, 1.05},
                                           PaceCase{"14 frames a second", 0.070, 4.0, 5.0},
                                           PaceCase{"5 frames a second", 0.200, 11.0, 13.0}),
                         [](const auto& i) { return case_names::sanitise(i.param.what); });

TEST(FixedStep, AStallIsNotMadeUpBeyondAQuarterSecond) {
    Sim sim;
    sim.stallTurn = 60;
    sim.stallCost = 2.0;  // the window was dragged, the disk was busy...
    const Sim::Result r = sim.run(360);
    EXPECT_EQ(r.maxStepsInATurn, 15);
    // The round lost 1.75 s of wall time instead of fast-forwarding through it.
    EXPECT_NEAR(r.wall, 6.0 + 2.0 - 0.25, 0.05);
    EXPECT_EQ(r.emptyTurns, 0);
}

TEST(FixedStep, StepsDueAtGivenTimes) {
    struct Case {
        const char* what;
        std::vector<double> times;  // after start(0)
        std::vector<int> due;
        double dropped;
    };
    const Case cases[] = {
        // The first step is due at once.
        {"exactly on time", {0, kStep, 2 * kStep}, {1, 1, 1}, 0},
        {"early turns wait", {0, kStep / 2, kStep * 0.99, kStep * 1.01}, {1, 0, 0, 1}, 0},
        {"the remainder carries", {0, kStep * 1.5, kStep * 2.0, kStep * 2.9}, {1, 1, 1, 0}, 0},
        {"a late turn catches up", {0, kStep * 4.2}, {1, 4}, 0},
        {"a long stall is bounded", {10.0, 10.0 + kStep}, {15, 1}, 10.0 + kStep - 0.25},
        {"a clock going back gives nothing", {kStep * 3, kStep, kStep * 4}, {4, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        FixedStepLoop loop;
        loop.start(0);
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(loop.stepsDue(c.times[i]), c.due[i]) << c.what << ", turn " << i;
        EXPECT_NEAR(loop.droppedSeconds(), c.dropped, kStep) << c.what;
    }
}

TEST(FixedStep, WaitEndsWhenTheNextStepIsDue) {
    FixedStepLoop loop;
    loop.start(5.0);
    EXPECT_EQ(loop.waitSeconds(5.0), 0.0);
    EXPECT_EQ(loop.stepsDue(5.0), 1);
    EXPECT_NEAR(loop.waitSeconds(5.0), kStep, 1e-12);
    EXPECT_NEAR(loop.waitSeconds(5.0 + kStep / 4), kStep * 0.75, 1e-12);
    EXPECT_EQ(loop.waitSeconds(5.0 + 3 * kStep), 0.0);
    EXPECT_EQ(loop.stepsDue(5.0 + kStep * 1.25), 1);
    EXPECT_NEAR(loop.waitSeconds(5.0 + kStep * 1.25), kStep * 0.75, 1e-9);
}

}  // namespace
