// The creatures on the course: when each one starts to move, where its movement takes it, and
// that its reach box hits whether it is seen or not.
#include <gtest/gtest.h>

#include <algorithm>

#include "Hurdle.h"
#include "engine/Texture.h"
#include "game_support.h"
#include "scene_support.h"

using namespace gametest;

namespace {

struct CreatureCase {
    const char* name;
    int kind;
    float moveKyori;
    const char* idle;
    const char* moving;
    const char* afterwards;  // the picture once the movement has ended
    float dx, dy;            // where the movement ends, from where it began
    float frames;            // how long it takes (frames)
};

void place(Haikei& h, int kind, float dx, float y) {
    switch (kind) {
        case Hurdle::kKamome: h.createKamome(dx, y); break;
        case Hurdle::kKaeru: h.createKaeru(dx, y); break;
        case Hurdle::kIka: h.createIka(dx, y); break;
        default: h.createChame(dx, y); break;
    }
}

std::string picture(eng::Sprite* s) { return s->getTexture() ? s->getTexture()->getName() : ""; }

}  // namespace

class Creatures : public ::testing::TestWithParam<CreatureCase> {};

TEST_P(Creatures, MoveOnceWhenThePlayerComesWithinTheirDistance) {
    const CreatureCase c = GetParam();
    OffscreenRun run;
    run.launch();
    // High above the player's way (the squid's leap tops out there too), so it never hits.
    startCourse(run, [&](Haikei& h, float& start) {
        start = 30;
        place(h, c.kind, 700, 400);
        h.createJimen(3000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Hurdle* hurdle = course()->getHurdles().at(0);
    EXPECT_EQ(hurdle->getKind(), c.kind);
    EXPECT_EQ(hurdle->getMoveKyori(), c.moveKyori);
    EXPECT_EQ(picture(hurdle), c.idle);
    const eng::Vec2 start = hurdle->getPosition();
    ASSERT_GT(stepUntil(run, [&] { return hurdle->getIsMove(); }, 400), 0);
    // Started in the first frame in which the player is closer than the distance.
    EXPECT_LT(start.x - c.moveKyori, playerPoints().x);
    EXPECT_GE(start.x - c.moveKyori, playerPoints().x - 160.0f / 60 - 0.01f);
    EXPECT_EQ(picture(hurdle), c.moving);
    float top = hurdle->getPositionY();
    for (int i = 0; i < int(c.frames) + 2; ++i) {
        run.step(1);
        top = std::max(top, hurdle->getPositionY());
    }
    EXPECT_NEAR(hurdle->getPositionX() - start.x, c.dx, 0.01f) << c.name;
    EXPECT_NEAR(hurdle->getPositionY() - start.y, c.dy, 0.01f) << c.name;
    EXPECT_EQ(picture(hurdle), c.afterwards) << c.name;
    if (c.kind == Hurdle::kIka) {
        EXPECT_NEAR(top, 400, 1.0f);  // the leap tops out at its y
    }
    if (c.kind == Hurdle::kChame) {
        EXPECT_EQ(hurdle->getOpacity(), 255);
    }
    EXPECT_FALSE(hurdle->getIsHit());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Creatures,
    ::testing::Values(
        CreatureCase{"gull", Hurdle::kKamome, 320, "hurdle_kamome.png", "hurdle_kamome.png", "hurdle_kamome.png", -450, 0,
                     60 * (0.9f + 0.5f + 0.5f + 4.5f)},
        CreatureCase{"frog", Hurdle::kKaeru, 150, "hurdle_kaeru_1.png", "hurdle_kaeru_2.png", "hurdle_kaeru_1.png", -50, 0,
                     63},
        CreatureCase{"squid", Hurdle::kIka, 260, "hurdle_ika.png", "hurdle_ika.png", "hurdle_ika.png", 0, 0, 150},
        CreatureCase{"chameleon", Hurdle::kChame, 160, "hurdle_chame.png", "hurdle_chame.png", "hurdle_chame.png", 0, 0,
                     30}),
    [](const ::testing::TestParamInfo<CreatureCase>& i) { return std::string(i.param.name); });

TEST(Creatures, AnUnseenChameleonStillHits) {
    OffscreenRun run;
    run.launch();
    // Right in front of the player: it is touched before it has faded in.
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createChame(40, 30);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Hurdle* chame = course()->getHurdles().at(0);
    ASSERT_GT(stepUntil(run, [&] { return chame->getIsHit(); }, 60), 0);
    EXPECT_LT(chame->getOpacity(), 255);
}

TEST(Creatures, ASquidBelowTheCourseHitsOnlyWhenItsLeapBringsItUp) {
    OffscreenRun run;
    run.launch();
    // Its leap tops out at the running player's height, 300 points on.
    startCourse(run, [](Haikei& h, float& start) {
        start = 30;
        h.createIka(300, 47);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Hurdle* ika = course()->getHurdles().at(0);
    EXPECT_FLOAT_EQ(ika->getPositionY(), 47 - 430);
    ASSERT_GT(stepUntil(run, [&] { return ika->getIsMove(); }, 60), 0);
    const int hitAt = stepUntil(run, [&] { return ika->getIsHit(); }, 200);
    ASSERT_GT(hitAt, 0);
    // It was under the course for most of its rise.
    EXPECT_GT(hitAt, 30);
    // Hit as soon as it rose into the reach below the player (29 points under its centre).
    EXPECT_GT(ika->getPositionY(), playerY() - 29);
    EXPECT_LT(ika->getPositionY(), playerY() - 29 + 15);
}
