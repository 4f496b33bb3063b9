// The twenty courses as built: every round's pieces, read back from the course world (bodies,
// creatures, fire items, springs, the goal), against the round's figures and the patterns the
// layouts follow.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CourseText.h"
#include "GameLayer.h"
#include "Haikei.h"
#include "Hurdle.h"
#include "OffscreenRun.h"
#include "Power.h"
#include "Rounds.h"

namespace {

// Rows are filled by position, so the field order here has to match the columns of kFigures.
// blocks leaves out the goal's own block, goalGround is that block's left edge, and lastGap is the
// gap just before it.
struct Figures {
    int round, start, blocks, springs, dolls, frogs, gulls, squids, chameleons, fire1, fire2;
    int goalGround, lastGap, goalHeight;
};

// clang-format off
const Figures kFigures[] = {
    {1, 30, 8, 0, 0, 0, 0, 0, 0, 5, 1, 3670, 55, 30},
    {2, 150, 16, 0, 0, 0, 0, 0, 0, 7, 1, 3905, 45, 150},
    {3, 200, 22, 0, 0, 0, 0, 0, 0, 11, 1, 4240, 50, 150},
    {4, 140, 16, 0, 0, 0, 0, 0, 0, 8, 1, 4685, 115, 150},
    {5, 70, 15, 0, 8, 0, 0, 0, 0, 8, 1, 4950, 50, 150},
    {6, 200, 16, 0, 16, 0, 0, 0, 0, 13, 0, 5340, 50, 70},
    {7, 100, 10, 8, 13, 0, 0, 0, 0, 7, 2, 6050, 240, 70},
    {8, 140, 13, 11, 12, 0, 0, 0, 0, 7, 2, 6030, 50, 140},
    {9, 70, 9, 4, 7, 0, 22, 0, 0, 14, 4, 6290, 50, 140},
    {10, 40, 18, 6, 5, 0, 19, 0, 0, 9, 5, 6420, 200, 140},
    {11, 200, 10, 4, 5, 0, 70, 0, 0, 11, 3, 6810, 100, 70},
    {12, 140, 7, 3, 5, 20, 33, 0, 0, 16, 2, 7240, 100, 140},
    {13, 70, 17, 3, 4, 35, 32, 0, 0, 15, 7, 8650, 100, 140},
    {14, 40, 9, 4, 7, 26, 32, 0, 0, 14, 3, 7220, 100, 140},
    {15, 140, 14, 3, 5, 19, 22, 25, 0, 12, 9, 8270, 100, 140},
    {16, 140, 19, 7, 4, 12, 18, 53, 0, 13, 6, 8810, 140, 70},
    {17, 70, 26, 1, 5, 8, 39, 60, 0, 17, 11, 9130, 135, 70},
    {18, 40, 8, 4, 7, 12, 29, 16, 29, 19, 7, 8760, 135, 70},
    {19, 70, 13, 9, 4, 14, 48, 21, 21, 12, 7, 8660, 135, 40},
    {20, 40, 45, 5, 12, 13, 28, 50, 22, 24, 3, 9925, 100, 30},
};
// clang-format on

/// An axis-aligned box on the course, in points.
struct Box {
    // Whole points once boxOf has rounded them, which is why the tests can compare edges and
    // heights with == instead of a tolerance.
    float left, right, bottom, top;
};

// Measures the body by its first fixture alone, so the body must have one. The 0.32 takes the skin
// back off each side before rounding: a left edge at 435 that reads 434.68 comes back as 435.
Box boxOf(b2Body* body) {
    b2AABB a = body->GetFixtureList()->GetAABB(0);
    const float k = Haikei::kPtm;
    // The polygon skin widens every box a little: round to whole points.
    return {std::round(a.lowerBound.x * k + 0.32f), std::round(a.upperBound.x * k - 0.32f),
            std::round(a.lowerBound.y * k + 0.32f), std::round(a.upperBound.y * k - 0.32f)};
}

/// A creature as placed: its position, and the height its script gave (each kind's
/// placement shift undone).
struct Creature {
    // y is where the sprite stands in the world, while scriptY is the height the range checks use,
    // since the shift between them differs by kind.
    float x, y, scriptY;
};

// Undoes the shift for each kind: a frog at 115.5 gives 100, a squid at -130 gives 300, a
// chameleon at 108 gives 100. A kind without a case, such as the gulls, keeps its y. If a
// placement shift changes in the game, it must change here too.
Creature creatureOf(Hurdle* h) {
    float y = h->getPositionY(), s = y;
    switch (h->getKind()) {
        case Hurdle::kKaeru: s = y - 15.5f; break;
        case Hurdle::kIka: s = y + 430.0f; break;
        case Hurdle::kChame: s = y - 8.0f; break;
        default: break;
    }
    return {h->getPositionX(), y, s};
}

/// One round's course as built, read back from the course world.
struct Course {
    // Holds plain values copied out of the world and no pointers to bodies or sprites, so it stays
    // usable after the game that built the round has gone.
    int round = 0;
    bool announced = false;  // the game scene and the course logged the round's number
    float startHeight = 0, playerY = 0;
    int goalX = 0;
    std::vector<Box> grounds;  // by x; the goal's block last
    std::vector<Box> dolls, springs;
    // Keyed by Hurdle kind. A kind the round lacks has no entry at all, so look it up with count()
    // before calling at().
    std::map<int, std::vector<Creature>> creatures;
    // Indexed by fire type, 1 or 2; slot 0 stays at zero.
    int fire[3] = {0, 0, 0};
    std::vector<eng::Vec2> fireAt;
    // Measures from each block's right edge to the next block's left edge, so grounds must already
    // be sorted by x. Round 4's first two blocks end at 320 and start at 435, a gap of 115. With n
    // grounds there are n - 1 gaps, and none for an empty or single-block course.
    std::vector<float> gaps() const {
        std::vector<float> g;
        for (std::size_t i = 1; i < grounds.size(); ++i) g.push_back(grounds[i].left - grounds[i - 1].right);
        return g;
    }
};

// The courses are built once for the suite and kept in static storage; the tests only read them,
// so they can run in any order or alone.
class Rounds : public ::testing::Test {
protected:
    // A failed ASSERT here only leaves this function, so courses() then holds just the rounds
    // built before the failure.
    static void SetUpTestSuite() {
        // One game builds every course in turn, as the round select starts one after another:
        // a launch costs far more than building a course.
        OffscreenRun run;
        run.launch();
        for (const Figures& f : kFigures) {
            // Emptied before each start, so that a line logged by an earlier round cannot count as
            // this round's announcement.
            run.clearTrace();
            run.startRound(f.round);
            // Everything below is read after one step of the game, so the player's height is
            // compared with a tolerance and not exactly.
            run.step(1);
            // A missing layer and a missing course both end up as null, and the ASSERT then names
            // the round.
            Haikei* h = GameLayer::getInstance() ? GameLayer::getInstance()->getHaikei() : nullptr;
            ASSERT_NE(h, nullptr) << "round " << f.round;
            Course c;
            c.round = f.round;
            // Both lines must be in the trace, each with this round's number; one alone is not
            // enough.
            c.announced = run.traced("round : " + std::to_string(f.round)) &&
                          run.traced("Haikei1 コンストラクタ " + std::to_string(f.round));
            c.startHeight = h->getStartHeight();
            c.playerY = h->getPlayerBody()->GetPosition().y * Haikei::kPtm;
            c.goalX = h->getGoalX();
            // Blocks and dolls come in one list and are told apart by depth: a block reaches down
            // to -199 or below, while a doll stands on a block's top or on another doll, well
            // above that.
            for (b2Body* b : h->getSolidBodies()) {
                Box box = boxOf(b);
                (box.bottom <= -199 ? c.grounds : c.dolls).push_back(box);
            }
            for (b2Body* b : h->getSpringBodies()) c.springs.push_back(boxOf(b));
            // gaps(), front() as the starting block and back() as the goal's block all rely on
            // this order.
            std::sort(c.grounds.begin(), c.grounds.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
            for (Hurdle* x : h->getHurdles()) c.creatures[x->getKind()].push_back(creatureOf(x));
            // The list holds general sprites, so the cast picks out the fire items and passes over
            // anything else.
            for (eng::Sprite* s : h->getPowers()) {
                if (auto* p = dynamic_cast<Power*>(s)) {
                    // Type 2 is counted apart; every other type goes into slot 1.
                    ++c.fire[p->getType() == 2 ? 2 : 1];
                    c.fireAt.push_back(p->getPosition());
                }
            }
            // Appended in the order of kFigures, which must run from round 1 without a break
            // because course() finds a round by its position.
            courses().push_back(c);
        }
    }
    // Set-up appends, so without this a repeated run of the suite in one process would find twice
    // as many courses as figures.
    static void TearDownTestSuite() { courses().clear(); }
    static std::vector<Course>& courses() {
        static std::vector<Course> all;
        return all;
    }
    // Round 1 is at index 0. at() throws for a round that was not built, where [] would read past
    // the end.
    static const Course& course(int round) { return courses().at(std::size_t(round - 1)); }
    // Uses find because a kind that never appeared has no entry, and that counts as zero.
    static std::size_t count(const Course& c, int kind) {
        auto it = c.creatures.find(kind);
        return it == c.creatures.end() ? 0 : it->second.size();
    }
};

TEST_F(Rounds, EveryRoundMatchesItsFigures) {
    // Checked first, since the loop below looks up a course for every row.
    ASSERT_EQ(courses().size(), std::size(kFigures));
    ASSERT_EQ(int(std::size(kFigures)), kRoundCount);
    for (const Figures& f : kFigures) {
        SCOPED_TRACE("round " + std::to_string(f.round));
        const Course& c = course(f.round);
        // One block and the goal's block at least; with fewer, gaps() would be empty and back() on
        // it undefined.
        ASSERT_GE(c.grounds.size(), 2u);
        const Box& goal = c.grounds.back();
        EXPECT_FLOAT_EQ(c.startHeight, float(f.start));
        EXPECT_EQ(c.grounds.front().top, float(f.start)) << "the player starts on the first block";
        EXPECT_NEAR(c.playerY, float(f.start) + 17.0f, 1.0f);
        // The goal's block is in grounds but not in the figure: round 1 has 9 grounds, 8 blocks
        // and 8 gaps.
        EXPECT_EQ(int(c.grounds.size()) - 1, f.blocks);
        EXPECT_EQ(int(c.gaps().size()), f.blocks) << "one gap after every block but the goal's";
        EXPECT_EQ(int(c.springs.size()), f.springs);
        EXPECT_EQ(int(c.dolls.size()), f.dolls);
        EXPECT_EQ(count(c, Hurdle::kKaeru), std::size_t(f.frogs));
        EXPECT_EQ(count(c, Hurdle::kKamome), std::size_t(f.gulls));
        EXPECT_EQ(count(c, Hurdle::kIka), std::size_t(f.squids));
        EXPECT_EQ(count(c, Hurdle::kChame), std::size_t(f.chameleons));
        EXPECT_EQ(c.fire[1], f.fire1);
        EXPECT_EQ(c.fire[2], f.fire2);
        EXPECT_EQ(goal.left, float(f.goalGround));
        // The goal stands 120 points into its block: in round 5, 4950 + 120 = 5070.
        EXPECT_EQ(c.goalX, f.goalGround + 120);
        EXPECT_EQ(goal.right - goal.left, 320.0f);
        EXPECT_EQ(c.gaps().back(), float(f.lastGap));
        EXPECT_EQ(goal.top, float(f.goalHeight));
        EXPECT_TRUE(c.announced);
    }
}

TEST_F(Rounds, BlocksAndGapsKeepTheirShapes) {
    const std::set<float> widths = {40, 70, 140, 200, 320, 640, 960};
    float widest = 0;
    int widestRound = 0;
    for (const Figures& f : kFigures) {
        SCOPED_TRACE("round " + std::to_string(f.round));
        const Course& c = course(f.round);
        EXPECT_EQ(c.grounds.front().left, 0.0f);
        // Stops before the last entry, because the goal's block has its own width and height
        // checks in the figures test.
        for (std::size_t i = 0; i + 1 < c.grounds.size(); ++i) {
            const Box& b = c.grounds[i];
            EXPECT_TRUE(widths.count(b.right - b.left)) << "block at " << b.left << " is " << b.right - b.left;
            EXPECT_GE(b.top, 30.0f);
            EXPECT_LE(b.top, 200.0f);
        }
        for (float g : c.gaps()) {
            EXPECT_GT(g, 0.0f) << "two blocks touch";
            // Strictly greater, so if two rounds shared the widest gap the earlier one would be
            // kept.
            if (g > widest) {
                widest = g;
                widestRound = f.round;
            }
        }
    }
    EXPECT_EQ(widest, 240.0f);
    EXPECT_EQ(widestRound, 7);
    // Round 7's widest gap follows a block that carries a spring.
    const Course& r7 = course(7);
    // Round 7's 240 gap is its last one, so the block before it is the last but one, just ahead of
    // the goal's.
    const Box& before = r7.grounds[r7.grounds.size() - 2];
    bool spring = std::any_of(r7.springs.begin(), r7.springs.end(), [&](const Box& s) {
        return s.left >= before.left && s.right <= before.right && s.bottom == before.top;
    });
    EXPECT_TRUE(spring);
    // Gaps grow: 45 and 55 in round 1, 80 to 140 in the last rounds.
    for (float g : course(1).gaps()) EXPECT_TRUE(g == 45 || g == 55) << g;
    for (int r : {18, 19, 20})
        for (float g : course(r).gaps()) {
            EXPECT_GE(g, 80.0f) << "round " << r;
            EXPECT_LE(g, 140.0f) << "round " << r;
        }
}

TEST_F(Rounds, PiecesStandWhereTheyBelong) {
    for (const Figures& f : kFigures) {
        SCOPED_TRACE("round " + std::to_string(f.round));
        const Course& c = course(f.round);
        // Springs and dolls stand on a block's top or on a doll.
        auto standsOnSomething = [&](const Box& p) {
            // The piece must lie wholly within the block, with no overhang. The goal's block is
            // included, as round 5 has a doll there.
            for (const Box& g : c.grounds)
                if (p.bottom == g.top && p.left >= g.left && p.right <= g.right) return true;
            // On a doll the left edges must match exactly. A doll cannot count as its own support,
            // because its top is 50 above its bottom.
            for (const Box& d : c.dolls)
                if (p.bottom == d.top && p.left == d.left) return true;
            return false;
        };
        for (const Box& s : c.springs) EXPECT_TRUE(standsOnSomething(s)) << "spring at " << s.left;
        for (const Box& d : c.dolls) {
            EXPECT_EQ(d.right - d.left, 40.0f);
            EXPECT_EQ(d.top - d.bottom, 50.0f);
            EXPECT_TRUE(standsOnSomething(d)) << "doll at " << d.left << "/" << d.bottom;
        }
        for (const eng::Vec2& p : c.fireAt) {
            EXPECT_GE(p.y, 40.0f);
            EXPECT_LE(p.y, 400.0f);
        }
        for (const auto& kv : c.creatures)
            for (const Creature& h : kv.second) {
                // Tested on scriptY because the world y would fail for squids, which are placed
                // 430 below their script height.
                EXPECT_GE(h.scriptY, 40.0f) << "kind " << kv.first;
                EXPECT_LE(h.scriptY, 400.0f) << "kind " << kv.first;
            }
        // Everything lies within the course, before the goal's block ends.
        const float end = c.grounds.back().right;
        for (const eng::Vec2& p : c.fireAt) EXPECT_LT(p.x, end);
        // Creatures, unlike fire items, may be placed up to 120 points past the end of the goal's
        // block.
        for (const auto& kv : c.creatures)
            for (const Creature& h : kv.second) EXPECT_LT(h.x, end + 120);
    }
}

TEST_F(Rounds, EachKindFirstAppearsInItsRound) {
    struct First {
        const char* what;
        int round;
        std::function<std::size_t(const Course&)> n;
    };
    const std::vector<First> firsts = {
        {"dolls", 5, [](const Course& c) { return c.dolls.size(); }},
        {"springs", 7, [](const Course& c) { return c.springs.size(); }},
        {"gulls", 9, [](const Course& c) { return count(c, Hurdle::kKamome); }},
        {"frogs", 12, [](const Course& c) { return count(c, Hurdle::kKaeru); }},
        {"squids", 15, [](const Course& c) { return count(c, Hurdle::kIka); }},
        {"chameleons", 18, [](const Course& c) { return count(c, Hurdle::kChame); }},
    };
    for (const First& k : firsts) {
        // Checks that no earlier round has the kind and that its own round does; later rounds are
        // left to the figures test.
        for (int r = 1; r < k.round; ++r) EXPECT_EQ(k.n(course(r)), 0u) << k.what << " in round " << r;
        EXPECT_GT(k.n(course(k.round)), 0u) << k.what << " in round " << k.round;
    }
}

TEST_F(Rounds, DollsStackInTheStackingRounds) {
    // Checked both ways: a listed round must have a stack, and a round not listed must have none.
    const std::set<int> stacking = {7, 8, 13, 15, 16, 17, 20};
    for (const Figures& f : kFigures) {
        const Course& c = course(f.round);
        bool stacked = false;
        // Compares every pair. A stack is one doll whose bottom is exactly another's top at the
        // same left edge, as with bottoms at 130 and 180.
        for (const Box& a : c.dolls)
            for (const Box& b : c.dolls)
                if (a.left == b.left && b.bottom == a.top) stacked = true;
        EXPECT_EQ(stacked, stacking.count(f.round) == 1) << "round " << f.round;
    }
    // Round 20: three dolls at 130, 180 and 230 on a block whose top is 130.
    int tower = 0;
    // Counts over the whole round and not per column, so other dolls at these heights may add to
    // it; hence at least 3.
    for (const Box& d : course(20).dolls)
        if (d.bottom == 130 || d.bottom == 180 || d.bottom == 230) ++tower;
    EXPECT_GE(tower, 3);
}

TEST_F(Rounds, GullsFlyInColumnsTwentyApart) {
    for (const Figures& f : kFigures) {
        const Course& c = course(f.round);
        // Rounds without gulls are skipped, and at() below would throw for them.
        if (!count(c, Hurdle::kKamome)) continue;
        std::map<float, std::vector<float>> columns;
        for (const Creature& g : c.creatures.at(Hurdle::kKamome)) columns[g.x].push_back(g.y);
        bool column = false;
        for (auto& kv : columns) {
            std::sort(kv.second.begin(), kv.second.end());
            // Heights are sorted, so neighbours in the list are neighbours in the air; one pair
            // exactly 20 apart is enough for the round.
            for (std::size_t i = 1; i < kv.second.size(); ++i)
                if (kv.second[i] - kv.second[i - 1] == 20) column = true;
        }
        EXPECT_TRUE(column) << "round " << f.round;
    }
    // Round 11: seven gulls at one x, from 360 down to 240.
    std::map<float, std::set<float>> r11;
    // A set per x, compared whole below: one more gull at that x at another height would make the
    // column not match.
    for (const Creature& g : course(11).creatures.at(Hurdle::kKamome)) r11[g.x].insert(g.y);
    bool seven = false;
    for (auto& kv : r11)
        if (kv.second == std::set<float>{240, 260, 280, 300, 320, 340, 360}) seven = true;
    EXPECT_TRUE(seven);
}

TEST_F(Rounds, RoundFiveEndsWithADollOnTheGoalGround) {
    const Course& c = course(5);
    const Box& goal = c.grounds.back();
    auto it = std::find_if(c.dolls.begin(), c.dolls.end(), [&](const Box& d) { return d.left == goal.left + 10; });
    // Must stop the test when nothing was found, since the next line reads through the iterator.
    ASSERT_NE(it, c.dolls.end());
    EXPECT_EQ(it->bottom, 150.0f);
    EXPECT_EQ(c.goalX, 5070);
    // Round 4's first fire item hangs over the first gap, below the first block's top.
    const Course& r4 = course(4);
    // The gap runs from 320 to 435, so an item at x 380 hangs inside it, and its y of 90 is under
    // the block's top of 140.
    EXPECT_EQ(r4.grounds[0].right, 320.0f);
    EXPECT_EQ(r4.grounds[1].left, 435.0f);
    EXPECT_TRUE(std::any_of(r4.fireAt.begin(), r4.fireAt.end(),
                            [](const eng::Vec2& p) { return p.x == 380 && p.y == 90; }));
}

// Opened as binary so line endings reach the comparison unchanged. A file that cannot be opened
// gives an empty string and no error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game builds its courses from code generated out of the course file: the two must say the
// same, for every round the game has.
TEST(CourseFile, TheCompiledCoursesAreTheCourseFile) {
    const std::string dir = std::string(BLAZE_SOURCE_DIR) + "/Classes/";
    std::vector<RoundCourse> file;
    std::string error;
    ASSERT_TRUE(parseCourses(fileText(dir + "courses.txt"), file, error)) << error;
    EXPECT_EQ(int(file.size()), kRoundCount);
    // Compared byte for byte, so even a change of spacing in the generated file fails. EXPECT_TRUE
    // keeps a failure from printing both texts in full.
    EXPECT_TRUE(courseCode(file) == fileText(dir + "Haikei1Rounds.cpp"))
        << "Classes/Haikei1Rounds.cpp is not what Classes/courses.txt gives: cmake --build build --target courses";
}

TEST(CourseFile, AMisshapenCourseIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"round 1 start 30\nJ640/30 D45\nG30\nround 3 start 30\n", "courses.txt:4: round 3 where round 2 was due"},
        {"round 1 start 30\nJ640/30 D45\n", "courses.txt:2: round 1 has no goal"},
        {"round 1 start 30\nJ640/30 J70/40 D45 G30\n", "courses.txt:2: two blocks without a gap between them"},
        {"round 1 start 30\nJ640/30 D45 D45 G30\n", "courses.txt:2: a gap that follows no block"},
        {"round 1 start 30\nJ640/30 G30\n", "courses.txt:2: a goal that follows no gap"},
        {"round 1 start 30\nJ640/30 D45 G30 P10/90\n", "courses.txt:2: 'P10/90' after the goal"},
        {"round 1 start 30\nJ640 D45 G30\n", "courses.txt:2: 'J640' has the wrong number of values"},
        {"round 1 start 30\nJ640/30 X5/5 D45 G30\n", "courses.txt:2: 'X5/5' is not a piece"},
        {"J640/30 D45 G30\n", "courses.txt:1: pieces before the first 'round' line"},
        {"# nothing\n", "courses.txt:1: no rounds"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no rounds or message carry over from the one before.
        std::vector<RoundCourse> out;
        std::string error;
        EXPECT_FALSE(parseCourses(c.text, out, error)) << c.text;
        // The whole message is compared, so a change to its wording or to the line it names fails
        // here.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
