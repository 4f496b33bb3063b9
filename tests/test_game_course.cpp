// The course as built: blocks and their tiles, the goal, the pieces' places, the player's
// start, scrolling and the background's leapfrog (every round's layout is test_rounds').
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BackImage.h"
#include "Bane.h"
#include "case_names.h"
#include "engine/Texture.h"
#include "game_support.h"
#include "scene_support.h"

using namespace gametest;

namespace {

// A body's box in course points.
struct Box {
    float left, bottom, right, top;
};

// Box2D grows a polygon's box by the shape's skin radius on every side, so the radius is taken off
// again before metres become points at 32 to one. It reads the first fixture alone, which suffices
// for bodies made of one box. For a body that has moved in a step the stored box also covers where
// it came from, so measure moving bodies before stepping.
Box boxOf(b2Body* b) {
    b2AABB aabb = b->GetFixtureList()->GetAABB(0);
    const float r = b->GetFixtureList()->GetShape()->m_radius;  // polygon skin
    return Box{(aabb.lowerBound.x + r) * 32, (aabb.lowerBound.y + r) * 32, (aabb.upperBound.x - r) * 32,
               (aabb.upperBound.y - r) * 32};
}

// The ground blocks (bodies without user data), left to right.
std::vector<Box> groundOf(Haikei* h) {
    // Dolls carry their sprite as user data, so a zero pointer is what marks ground here. Sorting
    // by the left edge lets the tests index blocks by place, whatever order they were built in;
    // the goal's own block is among them.
    std::vector<Box> out;
    for (b2Body* b : h->getSolidBodies())
        if (b->GetUserData().pointer == 0) out.push_back(boxOf(b));
    std::sort(out.begin(), out.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
    return out;
}

// Tiles are recognised by their z order of -10 alone. The cast is unchecked, so another kind of
// node placed at that depth would break it. Child order is kept, and the tests rely on it running
// left to right.
std::vector<eng::Sprite*> tilesOf(Haikei* h) {
    std::vector<eng::Sprite*> out;
    for (eng::Node* n : h->getChildren())
        if (n->getLocalZOrder() == -10) out.push_back(static_cast<eng::Sprite*>(n));
    return out;
}

std::string picture(eng::Node* n) { return scenetest::pictureOf(n); }

// Keeps the run alive for as long as the test uses the course and its bodies. The game is launched
// before the script is handed to startCourse.
struct Launched {
    OffscreenRun run;
    explicit Launched(CourseScript script) {
        run.launch();
        startCourse(run, std::move(script));
    }
    // Launches without a course; the background tests then start a numbered round themselves.
    Launched() { run.launch(); }
};

}  // namespace

struct BlockCase {
    int width, height;
    // Expected tile widths from left to right. A width with no picture, such as 71, is listed as
    // it is and leads to the empty tile branch.
    std::vector<int> tiles;
};

class Blocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, AreDrawnWithTilesOfAtMost320AndReachFarBelow) {
    const BlockCase c = GetParam();
    Launched l([&](Haikei& h, float& start) {
        start = float(c.height);
        // The gap before the block moves the cursor to 100, so a tile or body placed from 0
        // instead of from the cursor would show up.
        h.createDelay(100);
        h.createJimen(c.width, c.height);
        h.createDelay(50);
        h.createGoal(30);
    });
    Haikei* h = course();
    // The goal line stands 120 to the right of the cursor: for the 640 wide block that is 100 +
    // 640 + 50 + 120 = 910.
    EXPECT_EQ(h->getGoalX(), 100 + c.width + 50 + 120);
    std::vector<eng::Sprite*> tiles = tilesOf(h);
    ASSERT_EQ(tiles.size(), c.tiles.size() + 1);  // and the goal block's one tile
    for (std::size_t i = 0; i < c.tiles.size(); ++i) {
        // The anchor is the top left corner, so this is the tile's upper edge, drawn 6 points
        // above the top of the body. The 640 wide block has its tiles at x 100 and 420.
        EXPECT_EQ(tiles[i]->getPosition(), eng::Vec2(100 + 320.0f * float(i), float(c.height) + 6));
        EXPECT_EQ(tiles[i]->getAnchorPoint(), eng::Vec2(0, 1));
        const int w = c.tiles[i];
        if (w != 40 && w != 70 && w != 140 && w != 200 && w != 320) {
            // No picture of that width: the block is still built, with an empty tile.
            EXPECT_EQ(tiles[i]->getTexture(), nullptr);
            continue;
        }
        EXPECT_EQ(picture(tiles[i]), "block_" + std::to_string(w) + ".png");
        ASSERT_NE(tiles[i]->getTexture(), nullptr);
        EXPECT_FALSE(tiles[i]->getTexture()->isSmooth());
    }
    std::vector<Box> ground = groundOf(h);
    ASSERT_EQ(ground.size(), 2u);
    // Integer halves: an odd width or height loses half a point.
    const float w = float(c.width / 2 * 2), hh = float((c.height + 200) / 2 * 2);
    // For width 71 and height 41, w is 70 and hh is 240, with the centre at 135, -80. The body
    // then spans 100 to 170 across and -200 to 40 up, one point short of the asked size on the
    // right and at the top.
    const float cx = 100 + float(c.width / 2), cy = -200 + float((c.height + 200) / 2);
    EXPECT_NEAR(ground[0].left, cx - w / 2, 1e-3);
    EXPECT_NEAR(ground[0].right, cx + w / 2, 1e-3);
    EXPECT_NEAR(ground[0].bottom, cy - hh / 2, 1e-3);
    EXPECT_NEAR(ground[0].top, cy + hh / 2, 1e-3);
    const b2Fixture* f = h->getSolidBodies()[0]->GetFixtureList();
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.1f);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 1.0f);
    EXPECT_EQ(h->getSolidBodies()[0]->GetType(), b2_staticBody);
}

INSTANTIATE_TEST_SUITE_P(Table, Blocks,
                         ::testing::Values(BlockCase{640, 30, {320, 320}}, BlockCase{200, 150, {200}},
                                           BlockCase{960, 60, {320, 320, 320}}, BlockCase{40, 90, {40}},
                                           BlockCase{320, 200, {320}}, BlockCase{71, 41, {71}}),
                         [](const auto& i) { return case_names::join("width", i.param.width, "top", i.param.height); });

TEST(Builders, TheCursorAdvancesByWidthsAndTruncatedGaps) {
    Launched l([](Haikei& h, float& start) {
        start = 30;
        h.createJimen(70, 30);
        // The checks inside the script run while the course is being built, since the cursor has
        // moved on by the time the constructor returns.
        EXPECT_EQ(h.getCursorX(), 70);
        h.createDelay(45.7f);
        EXPECT_EQ(h.getCursorX(), 115);
        h.createDelay(0.99f);
        EXPECT_EQ(h.getCursorX(), 115);
        h.createJimen(140, 60);
        h.createDelay(50);
        h.createGoal(90.5f);
        // 115 + 140 + 50 gives 305, and the goal adds its block's full width of 320, although the
        // goal line itself is at 425.
        EXPECT_EQ(h.getCursorX(), 305 + 320);
    });
    Haikei* h = course();
    EXPECT_EQ(h->getGoalX(), 305 + 120);
    std::vector<Box> ground = groundOf(h);
    ASSERT_EQ(ground.size(), 3u);
    // The goal's block: 320 wide from the cursor, its top at the goal height made whole.
    EXPECT_NEAR(ground[2].left, 305, 1e-3);
    EXPECT_NEAR(ground[2].right, 625, 1e-3);
    EXPECT_NEAR(ground[2].top, 90, 1e-3);
    std::vector<eng::Sprite*> posts = scenetest::sprites(h, "other_goal.png");
    ASSERT_EQ(posts.size(), 1u);
    // The post uses the goal height as given, 90.5, while the block under it is cut to 90, so the
    // two must not be computed from one rounded value.
    EXPECT_EQ(posts[0]->getPosition(), eng::Vec2(425, 90.5f - 3.4f));
    EXPECT_EQ(posts[0]->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(posts[0]->getLocalZOrder(), -8);
    EXPECT_TRUE(l.run.traced("ゴールまでの距離 [ 425 ]"));
}

struct PieceCase {
    const char* name;
    std::function<void(Haikei&)> build;
    const char* picture;
    int z;
    // Expected place of the anchor point in course points, so a doll or spring with anchor 0, 0 is
    // given by its lower left corner and the others by their centre.
    eng::Vec2 pos;
    eng::Vec2 anchor;
    unsigned char opacity;
};

class Pieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(Pieces, StandWhereTheirBuilderPutsThem) {
    const PieceCase c = GetParam();
    Launched l([&](Haikei& h, float& start) {
        start = 30;
        h.createJimen(500, 30);  // the cursor stands at 500
        c.build(h);
        h.createDelay(50);
        h.createGoal(30);
    });
    std::vector<eng::Sprite*> found = scenetest::sprites(course(), c.picture);
    // The piece is looked up by its picture, so the course must hold exactly one sprite showing
    // it.
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0]->getParent(), course());
    EXPECT_EQ(found[0]->getLocalZOrder(), c.z) << c.name;
    EXPECT_NEAR(found[0]->getPositionX(), c.pos.x, 1e-3) << c.name;
    EXPECT_NEAR(found[0]->getPositionY(), c.pos.y, 1e-3) << c.name;
    EXPECT_EQ(found[0]->getAnchorPoint(), c.anchor) << c.name;
    EXPECT_EQ(found[0]->getOpacity(), c.opacity) << c.name;
}

// Offsets count from the cursor at 500, so 30 gives 530. The gull stands another 120 further on,
// the squid waits at y -150 whatever height it is given, and the chameleon starts fully
// transparent. The doll and spring pictures begin 6 and 1 points left of 530, where their bodies
// begin.
INSTANTIATE_TEST_SUITE_P(
    Table, Pieces,
    ::testing::Values(
        PieceCase{"gull", [](Haikei& h) { h.createKamome(30, 240); }, "hurdle_kamome.png", -3, {650, 240}, {0.5f, 0.5f}, 255},
        PieceCase{"frog", [](Haikei& h) { h.createKaeru(30, 40); }, "hurdle_kaeru_1.png", -3, {530, 55.5f}, {0.5f, 0.5f}, 255},
        PieceCase{"squid", [](Haikei& h) { h.createIka(30, 280); }, "hurdle_ika.png", -3, {530, -150}, {0.5f, 0.5f}, 255},
        PieceCase{"chameleon", [](Haikei& h) { h.createChame(30, 40); }, "hurdle_chame.png", -3, {530, 48}, {0.5f, 0.5f}, 0},
        PieceCase{"doll", [](Haikei& h) { h.createDaruma(30, 30); }, "hurdle_daruma.png", -6, {524, 29}, {0, 0}, 255},
        PieceCase{"spring", [](Haikei& h) { h.createBane(30, 30); }, "bane_1.png", -6, {529, 28.8f}, {0, 0}, 255},
        PieceCase{"small fire", [](Haikei& h) { h.power1(30, 90); }, "power_1.png", -4, {530, 90}, {0.5f, 0.5f}, 255},
        PieceCase{"large fire", [](Haikei& h) { h.power2(30, 90); }, "power_2.png", -4, {530, 90}, {0.5f, 0.5f}, 255}),
    [](const ::testing::TestParamInfo<PieceCase>& i) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "small fire"
        // has to become "small_fire".
        std::string n = i.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(Builders, DollsAndSpringsAreStaticBoxesWithTheirSpriteAsUserData) {
    Launched l([](Haikei& h, float& start) {
        start = 30;
        h.createJimen(500, 30);
        h.createDaruma(30, 30);
        h.createDaruma(30, 80);  // stacked on the first
        h.createBane(200, 30);
        h.createDelay(50);
        h.createGoal(30);
    });
    Haikei* h = course();
    std::vector<b2Body*> dolls;
    for (b2Body* b : h->getSolidBodies())
        if (b->GetUserData().pointer) dolls.push_back(b);
    // Two and not three: the spring's body also carries user data but is kept in a list of its
    // own.
    ASSERT_EQ(dolls.size(), 2u);
    Box d0 = boxOf(dolls[0]), d1 = boxOf(dolls[1]);
    // A doll's body is 40 wide and 50 high, so one built at height 80 rests exactly on one built
    // at 30. Neither doll moves the cursor: the spring's 200 is still counted from 500.
    EXPECT_NEAR(d0.left, 530, 1e-3);
    EXPECT_NEAR(d0.right, 570, 1e-3);
    EXPECT_NEAR(d0.bottom, 30, 1e-3);
    EXPECT_NEAR(d0.top, 80, 1e-3);
    EXPECT_NEAR(d1.bottom, d0.top, 1e-3);
    auto* sprite = reinterpret_cast<eng::Sprite*>(dolls[0]->GetUserData().pointer);
    EXPECT_EQ(picture(sprite), "hurdle_daruma.png");
    ASSERT_EQ(h->getSpringBodies().size(), 1u);
    Box s = boxOf(h->getSpringBodies()[0]);
    EXPECT_NEAR(s.left, 700, 1e-3);
    EXPECT_NEAR(s.right, 728, 1e-3);
    EXPECT_NEAR(s.bottom, 30, 1e-3);
    EXPECT_NEAR(s.top, 41, 1e-3);
    // User data is a bare address, so the dynamic cast is what proves that a Bane stands behind
    // it.
    EXPECT_NE(dynamic_cast<Bane*>(reinterpret_cast<eng::Node*>(h->getSpringBodies()[0]->GetUserData().pointer)), nullptr);
}

TEST(Player, StartsStandingOnTheFirstGroundAndRunning) {
    Launched l([](Haikei& h, float& start) {
        start = 150;
        h.createJimen(320, 150);
        h.createDelay(50);
        h.createGoal(150);
    });
    Haikei* h = course();
    EXPECT_EQ(picture(h->getPlayerObj()), "player_none.png");
    EXPECT_EQ(h->getPlayerObj()->getPosition(), eng::Vec2(11, 150 + 17 + 13.5f));
    EXPECT_EQ(h->getPlayerObj()->getLocalZOrder(), -5);
    b2Body* b = h->getPlayerBody();
    // The body's centre is at 10, 167 in points: the ground at 150 plus half of the 34 high body.
    // The sprite's place above is this plus 1 and 13.5.
    EXPECT_FLOAT_EQ(b->GetPosition().x, 0.3125f);
    EXPECT_FLOAT_EQ(b->GetPosition().y, 167.0f / 32);
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_EQ(b->GetType(), b2_dynamicBody);
    // 5 metres a second is 160 points a second, or about 2.67 points in a step of 1/60 s.
    EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, 5.0f);
    EXPECT_FLOAT_EQ(b->GetFixtureList()->GetFriction(), 0.0f);
    Box box = boxOf(b);
    EXPECT_NEAR(box.right - box.left, 7, 1e-3);
    EXPECT_NEAR(box.top - box.bottom, 34, 1e-3);
    // The flame burns on its head.
    eng::Sprite* fire = h->getPlayerObj()->getFireSprite();
    EXPECT_EQ(fire->getPosition(), eng::Vec2(32.5f, 43));
    EXPECT_NEAR(fire->getAnchorPoint().y, 0.0892857f, 1e-6);
    // What precedes is the state as built. Standing on the ground comes from a contact, which
    // needs a world step before it can be seen.
    l.run.step(1);
    EXPECT_FALSE(h->getInAir());
    EXPECT_TRUE(h->getPlayerObj()->isRunAnimating());
    // The sprite follows the body: 1 point right, 13.5 points up.
    const b2Vec2 p = b->GetPosition();
    EXPECT_FLOAT_EQ(h->getPlayerObj()->getPositionX(), float(double(p.x) * 32 + 1));
    EXPECT_FLOAT_EQ(h->getPlayerObj()->getPositionY(), float(double(p.y) * 32 + 13.5));
}

TEST(Scrolling, KeepsThePlayer60PointsFromTheLeftUntilTheGoalIs160FromIt) {
    Launched l([](Haikei& h, float& start) {
        start = 30;
        h.createJimen(400, 30);
        h.createGoal(30);  // goal line at 520: the course stops at x = -360
    });
    BackImage* back = BackImage::getInstance();
    ASSERT_NE(back, nullptr);
    bool scrolled = false, stopped = false;
    // The goal line is some 510 points away at about 2.67 a frame, so around 190 frames are needed
    // and 300 is a bound against hanging.
    for (int i = 0; i < 300 && course()->getState() == Haikei::kPlaying; ++i) {
        const float before = course()->getPositionX();
        l.run.step(1);
        const float px = playerPoints().x;
        const float x = course()->getPositionX();
        if (course()->getState() != Haikei::kPlaying && px <= 60) break;
        // Whether the course scrolls depends on where it stood before the step. A step that begins
        // just short of -360 still follows the player and may pass it by up to one step's travel,
        // which is why the last check allows 3 points.
        if (px > 60 && before > -360) {
            scrolled = true;
            ASSERT_EQ(x, 60 - px) << "frame " << i;
            // The background moves at a quarter of the course's speed, with the second copy placed
            // as if the course were 3796 points further on.
            EXPECT_EQ(back->getFirst()->getPositionX(), BackImage::calc2(x) / 4);
            EXPECT_EQ(back->getSecond()->getPositionX(), BackImage::calc2(x - 3796) / 4);
        } else if (px > 60) {
            stopped = true;
            ASSERT_EQ(x, before) << "frame " << i;
        } else {
            ASSERT_EQ(x, 0.0f);
        }
    }
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(course()->getState(), Haikei::kGoal);
    EXPECT_LE(course()->getPositionX(), -360.0f);
    EXPECT_GT(course()->getPositionX(), -360.0f - 3.0f);
}

TEST(Scrolling, ACourseWhoseGoalIsNearNeverScrolls) {
    Launched l([](Haikei& h, float& start) {
        start = 30;
        h.createJimen(40, 30);
        h.createGoal(30);  // goal line at 160
    });
    // The scroll limit is 160 minus the goal line, here 0, so the course is at its limit from the
    // start.
    ASSERT_GT(stepUntil(l.run, [] { return course()->getState() == Haikei::kGoal; }, 200), 0);
    EXPECT_EQ(course()->getPositionX(), 0.0f);
    EXPECT_EQ(BackImage::getInstance()->getFirst()->getPositionX(), 0.0f);
    // This is the starting place. A single move at course position 0 would have put the second
    // copy at -949, so it also shows that the background was left alone.
    EXPECT_EQ(BackImage::getInstance()->getSecond()->getPositionX(), -1898.0f);
}

struct LeapCase {
    float x, first, second;
};

class Leapfrog : public ::testing::TestWithParam<LeapCase> {};

// A value below -3796 is raised by 7592 until it is back in range, then divided by 4. For x -100
// the second copy starts from -3896, which becomes 3696 and so 924. For -20000 three raises give
// 2776 and 694, and the second copy goes from -23796 to -1020 and -255.
TEST_P(Leapfrog, PlacesBothCopiesForTheCoursePosition) {
    const LeapCase c = GetParam();
    Launched l;
    l.run.startRound(1);
    BackImage* back = BackImage::getInstance();
    ASSERT_NE(back, nullptr);
    back->move(c.x);
    EXPECT_FLOAT_EQ(back->getFirst()->getPositionX(), c.first);
    EXPECT_FLOAT_EQ(back->getSecond()->getPositionX(), c.second);
    EXPECT_EQ(back->getFirst()->getPositionY(), 0.0f);
}

// -3796 is the last value left as it is and -3797 the first to wrap, so the pair pins the edge of
// the range.
INSTANTIATE_TEST_SUITE_P(Table, Leapfrog,
                         ::testing::Values(LeapCase{-100, -25, 924}, LeapCase{-3796, -949, 0},
                                           LeapCase{-3797, 948.75f, -0.25f}, LeapCase{-20000, 694, -255}),
                         [](const auto& i) { return case_names::join("x", i.param.x); });

TEST(Leapfrog, StartsWithTheCopies1898Apart) {
    Launched l;
    l.run.startRound(2);
    BackImage* back = BackImage::getInstance();
    EXPECT_EQ(back->getFirst()->getPosition(), eng::Vec2(0, 0));
    // Twice the 949 that separates the copies after any move in the table above, so this spacing
    // lasts until the first move.
    EXPECT_EQ(back->getSecond()->getPosition(), eng::Vec2(-1898, 0));
    EXPECT_EQ(back->getFirst()->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(picture(back->getFirst()), "game_back_all.png");
    EXPECT_EQ(back->getParent()->getClassName(), "GameLayer");
    EXPECT_EQ(back->getPosition(), eng::Vec2(0, 80));
    EXPECT_EQ(back->getLocalZOrder(), -2);
}

TEST(Leapfrog, FarValuesStillWrap) {
    EXPECT_FLOAT_EQ(BackImage::calc2(0), 0);
    EXPECT_FLOAT_EQ(BackImage::calc2(-3796), -3796);
    // Floats near a thousand million are 64 apart, so the exact place means little there and the
    // test asks just for the range.
    EXPECT_GE(BackImage::calc2(-1e9f), -3796);
    EXPECT_LT(BackImage::calc2(-1e9f), 3796);
    // No number of shifts brings infinity into range, so it has to be answered separately, with 0.
    EXPECT_EQ(BackImage::calc2(-INFINITY), 0.0f);
}
