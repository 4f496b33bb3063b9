// The countdown and what feeds or cuts it: ticks, fire items, creatures' hits, the gauge and
// the flame, and the jump button's flash.
#include <gtest/gtest.h>

#include <vector>

#include "Constants.h"
#include "Hurdle.h"
#include "Power.h"
#include "case_names.h"
#include "engine/Texture.h"
#include "game_support.h"
#include "scene_support.h"

using namespace gametest;

namespace {

// A long flat course: the round can only end by time.
void longFlat(Haikei& h, float& start) {
    start = 30;
    h.createJimen(3000, 30);
    h.createDelay(50);
    h.createGoal(30);
}

std::string picture(eng::Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }

}  // namespace

TEST(Countdown, The200thTickEndsTheRoundOnTimeWithTheTimeUpPose) {
    OffscreenRun run;
    run.launch();
    startCourse(run, longFlat);
    // Ticks come on the 18th frame and every 3rd after it: the 200th on frame 18 + 3 * 199.
    const int lastTickFrame = 18 + 3 * 199;
    run.step(17);
    EXPECT_FLOAT_EQ(hud()->getTime(), 10.0f);
    run.step(1);
    EXPECT_FLOAT_EQ(hud()->getTime(), 9.95f);
    run.step(lastTickFrame - 1 - 18);
    // After 199 ticks one tick's worth is left.
    EXPECT_EQ(course()->getState(), Haikei::kPlaying);
    EXPECT_NEAR(hud()->getTime(), 0.05f, 1e-4);
    EXPECT_TRUE(hud()->isCounting());
    run.clearTrace();
    run.step(1);
    EXPECT_EQ(course()->getState(), Haikei::kMissed);
    EXPECT_EQ(hud()->getTime(), 0.0f);
    EXPECT_FALSE(hud()->isCounting());
    EXPECT_EQ(picture(course()->getPlayerObj()), "player_timeUp.png");
    EXPECT_FALSE(course()->getPlayerObj()->getFireSprite()->isVisible());
    EXPECT_EQ(count(run, sound(SE_MISS)), 1);
    EXPECT_TRUE(hud()->getMissSprite()->isVisible());
    // The player stopped where it stood.
    const float x = playerPoints().x;
    run.step(20);
    EXPECT_NEAR(playerPoints().x, x, 0.01f);
    EXPECT_TRUE(scenetest::reach(run, "ResultLayer", 90 + 40));
}

TEST(Countdown, TimeUpInTheAirStopsThePlayerAndGravityPullsItDown) {
    OffscreenRun run;
    run.launch();
    startCourse(run, longFlat);
    run.step(18 + 3 * 199 - 10);
    run.tap(kTapX, kTapY);
    run.step(10);
    ASSERT_EQ(course()->getState(), Haikei::kMissed);
    ASSERT_TRUE(course()->getInAir());
    const float y = playerY();
    EXPECT_FLOAT_EQ(course()->getPlayerBody()->GetLinearVelocity().x, 0.0f);
    run.step(10);
    EXPECT_LT(playerY(), y);
}

struct FireCase {
    float before;
    int type;
    float after;
    const char* sound;
};

class FireItems : public ::testing::TestWithParam<FireCase> {};

TEST_P(FireItems, AddTimeUpToTen) {
    const FireCase c = GetParam();
    OffscreenRun run;
    run.launch();
    // One item on the player's way, at the height a running player passes through.
    startCourse(run, [&](Haikei& h, float& start) {
        start = 30;
        if (c.type == 2) {
            h.power2(40, 60);
        } else {
            h.power1(40, 60);
        }
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    // The item is taken in the first frames, before the first tick.
    hud()->setTime(c.before);
    auto* item = static_cast<Power*>(course()->getPowers().at(0));
    ASSERT_GT(stepUntil(run, [&] { return item->getIsGet(); }, 17), 0);
    EXPECT_NEAR(hud()->getTime(), c.after, 1e-4);
    EXPECT_EQ(count(run, sound(c.sound)), 1);
    // It rises 30 points and fades out over 0.2 s (12 frames from the next), and stays there.
    const float y = item->getPositionY();
    run.step(12);
    EXPECT_NEAR(item->getPositionY(), y + 30, 0.01f);
    EXPECT_EQ(item->getOpacity(), 0);
    run.step(60);
    EXPECT_EQ(count(run, sound(c.sound)), 1);
    EXPECT_EQ(item->getParent(), course());
}

INSTANTIATE_TEST_SUITE_P(Table, FireItems,
                         ::testing::Values(FireCase{5.0f, 2, 10.0f, SE_POWER_LARGE},
                                           FireCase{8.0f, 2, 10.0f, SE_POWER_LARGE},
                                           FireCase{2.0f, 2, 9.0f, SE_POWER_LARGE},
                                           FireCase{4.0f, 1, 7.0f, SE_POWER_SMALL},
                                           FireCase{8.5f, 1, 10.0f, SE_POWER_SMALL}),
                         [](const auto& i) {
                             return case_names::join(i.param.type == 2 ? "large" : "small", "at", i.param.before);
                         });

TEST(FireItems, AnItemOutOfReachIsNotTaken) {
    OffscreenRun run;
    run.launch();
    // Over a running player's head and below its feet.
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.power1(100, 81);
        h.power1(150, 20);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    run.step(120);
    for (eng::Sprite* s : course()->getPowers()) EXPECT_FALSE(static_cast<Power*>(s)->getIsGet());
}

TEST(Creatures, AHitCostsTwoSecondsOnceAndBlinksThePlayer) {
    OffscreenRun run;
    run.launch();
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createChame(200, 30);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Hurdle* chame = course()->getHurdles().at(0);
    EXPECT_EQ(chame->getOpacity(), 0);
    ASSERT_GT(stepUntil(run, [&] { return chame->getIsHit(); }, 200), 0);
    const float t = hud()->getTime();
    // 2 s less than the ticks alone would leave (ticks so far: frames 18, 21, ...).
    const int frames = int(course()->getFrames());
    const int ticks = frames >= 18 ? 1 + (frames - 18) / 3 : 0;
    EXPECT_NEAR(t, 10.0f - 0.05f * float(ticks) - 2.0f, 1e-3);
    EXPECT_EQ(count(run, sound(SE_DAMAGE)), 1);
    Player* p = course()->getPlayerObj();
    int hiddenFrames = 0;
    int lastChange = -1;
    bool wasVisible = p->isVisible();
    for (int i = 1; i <= 40; ++i) {
        run.step(1);
        if (!p->isVisible()) ++hiddenFrames;
        if (p->isVisible() != wasVisible) lastChange = i;
        wasVisible = p->isVisible();
    }
    EXPECT_GT(hiddenFrames, 5);
    EXPECT_TRUE(p->isVisible());
    // Made visible again 0.35 s after the hit: 21 frames, counted from the one after it.
    EXPECT_EQ(lastChange, 21);
    // The creature stays behind the player and never hits again.
    run.step(60);
    EXPECT_EQ(count(run, sound(SE_DAMAGE)), 1);
}

TEST(Creatures, TwoHitsEachCostTwoSecondsAndTheSecondRestartsTheBlink) {
    OffscreenRun run;
    run.launch();
    // Two chameleons 10 points apart: their hits are 4 frames apart.
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createChame(200, 30);
        h.createChame(210, 30);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Hurdle* first = course()->getHurdles().at(0);
    Hurdle* second = course()->getHurdles().at(1);
    ASSERT_GT(stepUntil(run, [&] { return first->getIsHit(); }, 200), 0);
    const int hit1 = int(course()->getFrames());
    ASSERT_GT(stepUntil(run, [&] { return second->getIsHit(); }, 20), 0);
    const int hit2 = int(course()->getFrames());
    EXPECT_GT(hit2, hit1);
    EXPECT_LT(hit2 - hit1, 21);
    EXPECT_EQ(count(run, sound(SE_DAMAGE)), 2);
    Player* p = course()->getPlayerObj();
    // Count, after the second hit, the frames until the player is visible for good.
    std::vector<bool> visible;
    for (int i = 0; i < 40; ++i) {
        run.step(1);
        visible.push_back(p->isVisible());
    }
    int shownFrom = int(visible.size());
    while (shownFrom > 0 && visible[std::size_t(shownFrom) - 1]) --shownFrom;
    // Steps after the second hit at which the player became visible for good: the end of the
    // second blink (0.35 s), not of the first (which would be hit2 - hit1 frames earlier).
    EXPECT_EQ(shownFrom + 1, 21);
}

TEST(Creatures, AHitWithLessThanTwoSecondsLeftEndsTheRoundAtOnce) {
    OffscreenRun run;
    run.launch();
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createChame(200, 30);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Hurdle* chame = course()->getHurdles().at(0);
    ASSERT_GT(stepUntil(run, [] { return playerPoints().x > 170; }, 200), 0);
    ASSERT_FALSE(chame->getIsHit());
    hud()->setTime(1.5f);
    ASSERT_GT(stepUntil(run, [&] { return chame->getIsHit(); }, 30), 0);
    EXPECT_EQ(hud()->getTime(), 0.0f);
    EXPECT_EQ(course()->getState(), Haikei::kMissed);
    EXPECT_FALSE(hud()->isCounting());
    EXPECT_FLOAT_EQ(hud()->getBlackSprite()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(course()->getPlayerObj()->getFireSprite()->getScale(), 0.1f);
    EXPECT_EQ(picture(course()->getPlayerObj()), "player_timeUp.png");
    EXPECT_EQ(count(run, sound(SE_DAMAGE)), 1);
    EXPECT_EQ(count(run, sound(SE_MISS)), 1);
}

struct GaugeCase {
    float time, cover, flame;
};

class Gauge : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(Gauge, CoverAndFlameFollowTheTime) {
    const GaugeCase c = GetParam();
    OffscreenRun run;
    run.launch();
    run.startRound(1);
    run.step(1);
    hud()->setTime(c.time);
    hud()->dispTime();
    EXPECT_NEAR(hud()->getBlackSprite()->getScaleX(), c.cover, 1e-6);
    EXPECT_NEAR(course()->getPlayerObj()->getFireSprite()->getScale(), c.flame, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, Gauge,
                         ::testing::Values(GaugeCase{5.0f, 0.5f, 0.6f}, GaugeCase{9.5f, 0.05f, 1.0f},
                                           GaugeCase{9.0f, 0.1f, 1.0f}, GaugeCase{0.0f, 1.0f, 0.1f},
                                           GaugeCase{10.0f, 0.0f, 1.0f}),
                         [](const auto& i) { return case_names::join("time", i.param.time); });

TEST(Hud, StartsFullWithHiddenMessagesAndTheGaugeEmpty) {
    OffscreenRun run;
    run.launch();
    run.startRound(1);
    run.step(1);
    EXPECT_FALSE(hud()->getGoalSprite()->isVisible());
    EXPECT_FALSE(hud()->getMissSprite()->isVisible());
    EXPECT_EQ(hud()->getJumpSprite()->getOpacity(), 0);
    EXPECT_EQ(hud()->getBlackSprite()->getScaleX(), 0.0f);
    EXPECT_EQ(hud()->getBlackSprite()->getPosition(), eng::Vec2(177, 480));
}

TEST(Hud, TheJumpButtonFlashesForATenthOfASecond) {
    OffscreenRun run;
    run.launch();
    startCourse(run, longFlat);
    run.step(5);
    run.tap(kTapX, kTapY);
    eng::Sprite* flash = hud()->getJumpSprite();
    int shown = 0;
    for (int i = 0; i < 12; ++i) {
        run.step(1);
        if (flash->getOpacity() == 255) ++shown;
    }
    // The tap's own frame, then 0.1 s (6 frames) of waiting; the 0.01 s fade ends in the next.
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(flash->getOpacity(), 0);
}

TEST(Hud, GoalAndMissMessagesGrowToTheirSizeAndStopTheCountdown) {
    OffscreenRun run;
    run.launch();
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createJimen(40, 30);
        h.createGoal(30);
    });
    ASSERT_GT(stepUntil(run, [] { return course()->getState() == Haikei::kGoal; }, 200), 0);
    EXPECT_TRUE(hud()->getGoalSprite()->isVisible());
    EXPECT_FALSE(hud()->isCounting());
    const float t = hud()->getTime();
    run.step(24);
    EXPECT_NEAR(hud()->getGoalSprite()->getScale(), 1.2f, 1e-4);
    EXPECT_EQ(hud()->getTime(), t);
}
