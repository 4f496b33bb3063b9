// Taps that come together: several in one frame, or one on a spring around its throw. Whatever
// the taps, the player never rises higher than one jump (or one throw and one air jump) takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Constants.h"
#include "case_names.h"
#include "RoundPlay.h"
#include "game_support.h"
#include "replay_files.h"
#include "json_check.h"

using namespace gametest;

namespace {

// One jump's rise from a standstill (points), as the jump tests measure it, and the slack of
// the comparisons.
constexpr float kJumpRise = 62.0f;
constexpr float kSlack = 1.0f;

void flat(Haikei& h, float& start) {
    start = 30;
    h.createJimen(3000, 30);
    h.createDelay(50);
    h.createGoal(30);
}

enum class Moment { Ground, Rising, Apex, Falling };

const char* momentName(Moment m) {
    switch (m) {
        case Moment::Ground: return "on the ground";
        case Moment::Rising: return "rising";
        case Moment::Apex: return "at the apex";
        case Moment::Falling: return "falling";
    }
    return "";
}

struct SameFrameCase {
    Moment when;
    int taps;        // taps delivered in the one frame
    int jumpsAfter;  // jumps made since the landing, after that frame
};

class SameFrameTaps : public ::testing::TestWithParam<SameFrameCase> {};

TEST_P(SameFrameTaps, AreOneJump) {
    const SameFrameCase c = GetParam();
    OffscreenRun run;
    run.launch();
    startCourse(run, flat);
    run.step(10);
    if (c.when != Moment::Ground) {
        run.tap(kTapX, kTapY);
        run.step(c.when == Moment::Rising ? 5 : c.when == Moment::Apex ? 17 : 28);
    }
    const int before = course()->getJumpCount();
    const float from = playerY();
    run.clearTrace();
    for (int i = 0; i < c.taps; ++i) run.tap(kTapX, kTapY);
    run.step(1);
    EXPECT_EQ(course()->getJumpCount(), c.jumpsAfter);
    EXPECT_EQ(count(run, "\"type\":\"sound\",\"file\":\"swing00.wav\"") +
                  count(run, "\"type\":\"sound\",\"file\":\"fm015_c.wav\""),
              c.jumpsAfter > before ? 1 : 0);
    const float rise = apexAfter(run, 200) - from;
    EXPECT_LE(rise, kJumpRise + kSlack) << c.taps << " taps in one frame";
    EXPECT_GE(rise, kJumpRise - kSlack);
    if (c.jumpsAfter == 1) {
        // The taps were one press: the air jump is still there.
        run.tap(kTapX, kTapY);
        run.step(1);
        EXPECT_EQ(course()->getJumpCount(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SameFrameTaps,
                         ::testing::Values(SameFrameCase{Moment::Ground, 2, 1}, SameFrameCase{Moment::Ground, 3, 1},
                                           SameFrameCase{Moment::Rising, 2, 2}, SameFrameCase{Moment::Apex, 2, 2},
                                           SameFrameCase{Moment::Falling, 2, 2},
                                           SameFrameCase{Moment::Falling, 3, 2}),
                         [](const auto& i) { return case_names::join(i.param.taps, "taps", momentName(i.param.when)); });

// --- a tap around a spring's throw -----------------------------------------------------------

// Plays a round's replay up to its first spring landing, then one tap at `tapFrame` (or none
// with 0) and no other; returns the highest centre y from the window's start on, up to the
// first landing after the throw or a lost round.
struct SpringPlay {
    unsigned long landing = 0;  // frame of the world step the player lands on the spring in
    unsigned long thrown = 0;   // frame of the world step the throw acts in
};

SpringPlay findSpring(RoundPlay& p, const std::vector<unsigned long>& taps) {
    SpringPlay s;
    p.restart();
    std::size_t next = 0;
    while (p.state() == Haikei::kPlaying && p.frame() < 60 * 60) {
        const unsigned long f = p.frame();
        const bool tap = next < taps.size() && taps[next] == f;
        if (tap) ++next;
        p.step(tap);
        if (!s.landing && p.course()->getSpringHold()) s.landing = f;
        if (s.landing && !p.course()->getSpringHold()) {
            s.thrown = f;
            break;
        }
    }
    return s;
}

float peakWith(RoundPlay& p, const std::vector<unsigned long>& taps, unsigned long windowStart, unsigned long tapFrame,
               unsigned long thrown) {
    p.restart();
    std::size_t next = 0;
    float peak = -1e9f;
    while (p.state() == Haikei::kPlaying && p.frame() < thrown + 150) {
        const unsigned long f = p.frame();
        bool tap = false;
        if (f < windowStart) {
            tap = next < taps.size() && taps[next] == f;
            if (tap) ++next;
        } else {
            tap = f == tapFrame;
        }
        p.step(tap);
        if (f >= windowStart) peak = std::max(peak, p.obs().y);
        // Back on something after the throw: the throw and its air jump are over.
        if (f > thrown + 5 && !p.course()->getInAir()) break;
    }
    return peak;
}

class SpringSweep : public ::testing::TestWithParam<int> {};

TEST_P(SpringSweep, ATapGivesTheThrowOrTheThrowAndAnAirJumpNeverMore) {
    const int round = GetParam();
    const std::vector<unsigned long> taps = replayTaps(round);
    RoundPlay p(round);
    const SpringPlay s = findSpring(p, taps);
    ASSERT_GT(s.landing, 5u) << "no spring landing in round " << round << "'s replay";
    ASSERT_GT(s.thrown, s.landing);
    const unsigned long from = s.landing - 5, to = s.thrown + 5;
    const float throwOnly = peakWith(p, taps, from, 0, s.thrown);
    std::printf("round %d: landing at %lu, throw at %lu, throw alone peaks at %.1f\n", round, s.landing, s.thrown,
                throwOnly);
    std::vector<float> peaks;
    for (unsigned long f = from; f <= to; ++f) {
        const float peak = peakWith(p, taps, from, f, s.thrown);
        peaks.push_back(peak);
        std::printf("  tap at landing %+3ld: peak %.1f (%+.1f over the throw alone)\n", long(f) - long(s.landing), peak,
                    peak - throwOnly);
        EXPECT_LE(peak, throwOnly + kJumpRise + kSlack) << "tap at frame " << f;
    }
    // On the spring, from the landing to the throw's step, a tap is dropped: the throw alone.
    for (unsigned long f = s.landing + 1; f <= s.thrown; ++f)
        EXPECT_NEAR(peaks[f - from], throwOnly, 0.01f) << "tap at frame " << f;
    // After it, an ordinary air jump from the throw: the later, the higher, by at most one
    // frame of the throw's rise from one frame to the next.
    const float riseInAFrame = 26.0f / 60.0f * Haikei::kPtm;
    for (unsigned long f = s.thrown + 1; f < to; ++f) {
        const float step = peaks[f + 1 - from] - peaks[f - from];
        EXPECT_GE(step, 0.0f) << "taps at frames " << f << " and " << f + 1;
        EXPECT_LE(step, riseInAFrame) << "taps at frames " << f << " and " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Rounds, SpringSweep, ::testing::Values(7, 13),
                         [](const auto& i) { return case_names::join("round", i.param); });

// A spring landed on with the air jump still to spare: a tap in the landing frame or just before
// is that air jump, never added to the throw.
const CourseScript springAfterOneJump = springOnFirstBlock(100);

// Jumps at frame 5, then one more tap at `tapAt` frames from the start (none with -1); the
// highest centre y reached within 150 frames, and the frame of the spring landing.
float peakOnTestSpring(int tapAt, int& landing) {
    OffscreenRun run;
    run.launch();
    startCourse(run, springAfterOneJump);
    float peak = -1e9f;
    landing = -1;
    for (int f = 0; f < 150; ++f) {
        if (f == 5 || f == tapAt) run.tap(kTapX, kTapY);
        run.step(1);
        if (landing < 0 && course()->getSpringHold()) landing = f;
        if (f > 5) peak = std::max(peak, playerY());
    }
    return peak;
}

TEST(SpringSweep, WithTheAirJumpLeftATapIsTheAirJumpOrAfterTheThrowNeverBoth) {
    int landing = -1;
    const float throwOnly = peakOnTestSpring(-1, landing);
    ASSERT_GT(landing, 5) << "the jump does not come down on the spring";
    for (int f = landing - 5; f <= landing + 7; ++f) {
        int l = -1;
        const float peak = peakOnTestSpring(f, l);
        EXPECT_LE(peak, throwOnly + kJumpRise + kSlack) << "tap at landing " << f - landing;
        if (f == landing + 1 || f == landing + 2) {
            EXPECT_NEAR(peak, throwOnly, 0.01f) << "tap on the spring";
        }
    }
}

// --- what the landing frames draw ------------------------------------------------------------

// The picture of every node of class `cls` in a scene dump, in drawing order.
void picturesOf(const nlohmann::json& node, const std::string& cls, std::vector<std::string>& out) {
    if (node.value("class", "") == cls) out.push_back(node.value("picture", ""));
    if (node.contains("children"))
        for (const nlohmann::json& c : node["children"]) picturesOf(c, cls, out);
}

std::vector<std::string> picturesNow(RoundPlay& p, const std::string& cls) {
    std::vector<std::string> out;
    picturesOf(nlohmann::json::parse(p.run().dump()), cls, out);
    return out;
}

TEST(LandingPictures, TheSpringShowsItsFourPicturesAndTheRunItsFirstFromTheLandingFrame) {
    const std::vector<unsigned long> taps = replayTaps(7);
    RoundPlay p(7);
    const SpringPlay s = findSpring(p, taps);
    ASSERT_GT(s.landing, 0u);
    // Frame by frame from the one before the landing: the drawn picture of the spring landed on.
    p.replay(taps, s.landing - 1);
    std::vector<std::string> before = picturesNow(p, "Bane");
    std::size_t spring = before.size();
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        p.step(false);
        const std::vector<std::string> now = picturesNow(p, "Bane");
        ASSERT_EQ(now.size(), before.size());
        if (spring == before.size())
            for (std::size_t k = 0; k < now.size(); ++k)
                if (now[k] != "bane_1.png") spring = k;
        shown.push_back(spring < now.size() ? now[spring] : "bane_1.png");
    }
    const std::vector<std::string> expected = {"bane_1.png", "bane_2.png", "bane_3.png", "bane_4.png", "bane_4.png"};
    EXPECT_EQ(shown, expected);

    // The first landing after a jump: the run's first picture in that very frame.
    p.restart();
    std::size_t next = 0;
    bool wasInAir = false, landed = false;
    while (!landed && p.frame() < 600) {
        const bool tap = next < taps.size() && taps[next] == p.frame();
        if (tap) ++next;
        p.step(tap);
        const bool inAir = p.course()->getInAir();
        if (wasInAir && !inAir) {
            EXPECT_EQ(picturesNow(p, "Player"), std::vector<std::string>{"player_run_1.png"}) << p.frame();
            landed = true;
        }
        wasInAir = inAir;
    }
    EXPECT_TRUE(landed);
}

}  // namespace
