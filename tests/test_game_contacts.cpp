// What touching things does: landing on springs, clashing with the side of a block or a doll,
// and stopping dead after a miss.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Bane.h"
#include "Constants.h"
#include "Hurdle.h"
#include "engine/Texture.h"
#include "game_support.h"
#include "scene_support.h"

using namespace gametest;

namespace {

// A spring on the long first block, where a jump from the start comes down; further on, where
// a double jump from the start comes down.
const CourseScript springAhead = springOnFirstBlock(80);
const CourseScript springFurther = springOnFirstBlock(125);

// A higher block right after a gap: running into its side is a clash.
void wallAhead(Haikei& h, float& start) {
    start = 30;
    h.createJimen(200, 30);
    h.createDelay(10);
    h.createJimen(1000, 200);
    h.createDelay(50);
    h.createGoal(30);
}

// A spring stands in the way on the first block: its side is as deadly as a doll's.
void springInTheWay(Haikei& h, float& start) {
    start = 30;
    h.createBane(200, 30);
    h.createJimen(2000, 30);
    h.createDelay(50);
    h.createGoal(30);
}

// The goal line first, then a doll on the goal's own block.
void dollAfterGoal(Haikei& h, float& start) {
    start = 30;
    h.createJimen(100, 30);
    h.createDelay(0);
    h.createGoal(30);             // goal line at 220, the goal block 100..420
    h.createDaruma(-320 + 200, 30);  // on the goal block at x 300
}

// The first three blocks of round 6 as it was when the back face of a passed doll still
// counted as a clash: a jump over the doll on the third block came down just past its back.
void dollsOfRoundSix(Haikei& h, float& start) {
    start = 200;
    h.createDaruma(180, 200);
    h.createJimen(320, 200);
    h.createDelay(45);
    h.createDaruma(160, 170);
    h.createJimen(200, 170);
    h.createDelay(45);
    h.createDaruma(140, 140);
    h.power1(160, 220);
    h.createDaruma(380, 140);
    h.power1(540, 170);
    h.createJimen(640, 140);
    h.createDelay(45);
    h.createGoal(140);
}

/// Plays a course from its first frame with taps at the given frames (counted from 0, as a
/// replay counts them) until frame `until`; returns the frame of a miss, or -1.
long playTaps(OffscreenRun& run, const std::vector<long>& taps, long until) {
    std::size_t next = 0;
    for (long f = 0; f < until; ++f) {
        if (next < taps.size() && taps[next] == f) {
            run.tap(kTapX, kTapY);
            ++next;
        }
        run.step(1);
        if (course() && course()->getState() == Haikei::kMissed) return f;
    }
    return -1;
}

std::string picture(eng::Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }

}  // namespace

TEST(Spring, LandingPlaysTheSpringAndThrowsThePlayerWithOneJumpLeft) {
    OffscreenRun run;
    run.launch();
    startCourse(run, springAhead);
    run.step(2);
    run.tap(kTapX, kTapY);
    ASSERT_EQ(course()->getSpringBodies().size(), 1u);
    auto* bane = reinterpret_cast<Bane*>(course()->getSpringBodies()[0]->GetUserData().pointer);
    ASSERT_NE(bane, nullptr);
    // Down on the spring in the world step of frame L: the animation and the throw's one-shot
    // start then, so both first run in frame L + 1, and the throw's force acts in the world
    // step of frame L + 2.
    b2Body* spring = course()->getSpringBodies()[0];
    const auto onSpring = [&] {
        for (b2ContactEdge* e = course()->getPlayerBody()->GetContactList(); e; e = e->next)
            if (e->other == spring && e->contact->IsTouching()) return true;
        return false;
    };
    ASSERT_GT(stepUntil(run, onSpring, 60), 0);
    const float rest = playerY();
    EXPECT_NEAR(rest, 30 + 11 + 17, 1.0f);
    // The animation shows its first picture in the landing frame itself, then one a frame.
    EXPECT_EQ(picture(bane), "bane_2.png");
    EXPECT_EQ(count(run, sound(SE_SPRING)), 0);
    run.step(1);
    EXPECT_EQ(picture(bane), "bane_3.png");
    EXPECT_EQ(count(run, sound(SE_SPRING)), 1);
    EXPECT_LE(playerVy(), 0.0f);  // the force waits for the next step
    run.step(1);
    EXPECT_GT(playerVy(), 0.0f);
    EXPECT_EQ(picture(bane), "bane_4.png");
    EXPECT_TRUE(course()->getInAir());
    EXPECT_EQ(course()->getJumpCount(), 1);
    EXPECT_EQ(count(run, sound(SE_SPRING)), 1);
    const float apex = apexAfter(run, 200);
    const float rise = apex - rest;
    EXPECT_NEAR(rise, 200.6f, 3.0f);
    std::printf("spring throw apex: %.2f points above the spring's top\n", rise);
    RecordProperty("spring_apex_points", std::to_string(rise));
    EXPECT_EQ(picture(bane), "bane_4.png");  // the animation ends on its last picture

    // One more jump is allowed in the air, and it is the air jump.
    run.clearTrace();
    run.tap(kTapX, kTapY);
    run.step(1);
    EXPECT_EQ(course()->getJumpCount(), 2);
    EXPECT_TRUE(run.traced(sound(SE_JUMP2)));
    run.step(2);
    run.clearTrace();
    run.tap(kTapX, kTapY);
    run.step(1);
    EXPECT_EQ(course()->getJumpCount(), 2);
    EXPECT_FALSE(run.traced("\"type\":\"sound\""));
}

TEST(Spring, ALandingOnASpringKeepsTheJumpCountUntilTheThrow) {
    OffscreenRun run;
    run.launch();
    startCourse(run, springFurther);
    run.step(2);
    run.tap(kTapX, kTapY);
    run.step(8);
    run.tap(kTapX, kTapY);
    run.step(1);
    ASSERT_EQ(course()->getJumpCount(), 2);
    auto* bane = reinterpret_cast<Bane*>(course()->getSpringBodies()[0]->GetUserData().pointer);
    // The landing itself leaves the count alone; the throw in the next frame sets it to 1.
    ASSERT_GT(stepUntil(run, [&] { return course()->getJumpCount() != 2; }, 90), 0);
    EXPECT_NE(picture(bane), "bane_1.png");
    EXPECT_EQ(count(run, sound(SE_SPRING)), 1);
    EXPECT_EQ(course()->getJumpCount(), 1);
    EXPECT_TRUE(course()->getInAir());
    EXPECT_EQ(course()->getState(), Haikei::kPlaying);
    // The throw is as high as from a single jump's landing.
    EXPECT_GT(apexAfter(run, 200) - (30 + 11 + 17), 190.0f);
}

TEST(Clash, RunningIntoADollKnocksBackAndLosesTheRound) {
    OffscreenRun run;
    run.launch();
    startCourse(run, dollAhead);
    ASSERT_GT(stepUntil(run, [] { return course()->getState() == Haikei::kMissed; }, 120), 0);
    const b2Vec2 v = course()->getPlayerBody()->GetLinearVelocity();
    EXPECT_LT(v.x, 0);  // knocked back to the left
    EXPECT_GT(v.y, 0);  // and up
    EXPECT_NEAR(playerPoints().x + 3.5f, 200.0f, 8.0f);
    EXPECT_FLOAT_EQ(course()->getPlayerBody()->GetFixtureList()->GetFriction(), 1000.0f);
    EXPECT_EQ(picture(course()->getPlayerObj()), "player_miss.png");
    EXPECT_FLOAT_EQ(course()->getPlayerObj()->getFireSprite()->getRotation(), -16.0f);
    EXPECT_EQ(count(run, sound(SE_MISS)), 1);
    EXPECT_TRUE(hud()->getMissSprite()->isVisible());
    EXPECT_TRUE(scenetest::reach(run, "ResultLayer", 90 + 40));
}

TEST(Clash, RunningIntoTheSideOfABlockOrASpringIsAClash) {
    struct Case {
        const char* what;
        void (*build)(Haikei&, float&);
        float face;  // course x of the face run into
    };
    for (const Case& c : {Case{"higher block", wallAhead, 210}, Case{"spring", springInTheWay, 200}}) {
        SCOPED_TRACE(c.what);
        OffscreenRun run;
        run.launch();
        startCourse(run, c.build);
        ASSERT_GT(stepUntil(run, [] { return course()->getState() == Haikei::kMissed; }, 120), 0);
        EXPECT_NEAR(playerPoints().x, c.face - 3.5f, 8.0f);
        EXPECT_EQ(picture(course()->getPlayerObj()), "player_miss.png");
        EXPECT_EQ(count(run, sound(SE_SPRING)), 0);  // a side is no spring throw
    }
}

TEST(Clash, TheBackOfADollAlreadyPassedIsNoClash) {
    OffscreenRun run;
    run.launch();
    startCourse(run, dollsOfRoundSix);
    // Over the doll at 750..790 (top 190): the player comes down with its left edge half a
    // point past the doll's right face, still moving right.
    const long miss = playTaps(run, {12, 36, 112, 174, 192, 242, 259}, 295);
    EXPECT_EQ(miss, -1) << "lost at frame " << miss;
    bool touchesDoll = false;
    for (b2ContactEdge* e = course()->getPlayerBody()->GetContactList(); e; e = e->next)
        if (e->contact->IsTouching() && std::abs(e->other->GetPosition().x * Haikei::kPtm - 770) < 0.5f) touchesDoll = true;
    EXPECT_TRUE(touchesDoll) << "the case no longer brushes the doll's back face";
    EXPECT_GT(course()->getPlayerBody()->GetLinearVelocity().x, 0);
    run.step(30);
    EXPECT_EQ(course()->getState(), Haikei::kPlaying);
    EXPECT_EQ(count(run, sound(SE_MISS)), 0);
    EXPECT_GT(playerPoints().x, 800);
}

TEST(Clash, AfterTheGoalAClashKnocksBackButTheRoundIsWon) {
    OffscreenRun run;
    run.launch();
    startCourse(run, dollAfterGoal);
    ASSERT_GT(stepUntil(run, [] { return course()->getState() == Haikei::kGoal; }, 200), 0);
    ASSERT_GT(stepUntil(run, [] { return course()->getPlayerBody()->GetLinearVelocity().x < 0; }, 120), 0);
    EXPECT_EQ(picture(course()->getPlayerObj()), "player_miss.png");
    EXPECT_EQ(course()->getState(), Haikei::kGoal);
    EXPECT_EQ(count(run, sound(SE_MISS)), 0);
    EXPECT_FALSE(hud()->getMissSprite()->isVisible());
    EXPECT_TRUE(scenetest::reach(run, "SelectLayer", 108 + 60));
}

TEST(Clash, AfterAMissTheTopOfABlockStopsThePlayerDead) {
    OffscreenRun run;
    run.launch();
    startCourse(run, dollAhead);
    ASSERT_GT(stepUntil(run, [] { return course()->getState() == Haikei::kMissed; }, 120), 0);
    // Knocked up and back, the player comes down on the block again and stops there.
    ASSERT_GT(stepUntil(run, [] { return course()->getPlayerBody()->GetLinearVelocity().y < 0; }, 60), 0);
    ASSERT_GT(stepUntil(run, [] { return course()->getPlayerBody()->GetLinearVelocity().y >= 0; }, 60), 0);
    const b2Vec2 v = course()->getPlayerBody()->GetLinearVelocity();
    EXPECT_EQ(v.x, 0.0f);
    const float x = playerPoints().x;
    run.step(30);
    EXPECT_NEAR(playerPoints().x, x, 0.01f);
    EXPECT_NEAR(playerY(), 47.0f, 1.0f);
}

TEST(Clash, AFallLosesTheRoundOnceAndTheResultSceneFollows) {
    OffscreenRun run;
    run.launch();
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createJimen(100, 30);
        h.createDelay(3000);
        h.createGoal(30);
    });
    int frames = stepUntil(run, [] { return course()->getState() == Haikei::kMissed; }, 300);
    ASSERT_GT(frames, 0);
    // The sprite (13.5 above the body's centre) went below course y -30.
    EXPECT_LT(course()->getPlayerObj()->getPositionY(), -30.0f);
    EXPECT_GE(course()->getPlayerObj()->getPositionY(), -30.0f - 20.0f);
    // The player keeps falling on screen after the miss.
    const float y = playerY();
    run.step(10);
    EXPECT_LT(playerY(), y - 10);
    EXPECT_EQ(count(run, sound(SE_MISS)), 1);
    EXPECT_TRUE(scenetest::reach(run, "ResultLayer", 90 + 40));
}
