// The game scene around a round: pausing and resuming, giving up, and where the goal and a
// miss lead, with the progress they store.
#include <gtest/gtest.h>

#include <vector>

#include "Constants.h"
#include "ResultLayer.h"
#include "UserTable.h"
#include "case_names.h"
#include "engine/Director.h"
#include "game_support.h"
#include "scene_support.h"
#include "trace_json.h"

using namespace gametest;

namespace {

// What a frame of play leaves behind, to compare runs with and without a pause.
struct Snapshot {
    float x, y, courseX, time;
    bool visible;
    unsigned char flash;
    bool operator==(const Snapshot& o) const {
        return x == o.x && y == o.y && courseX == o.courseX && time == o.time && visible == o.visible &&
               flash == o.flash;
    }
};

Snapshot snap() {
    return Snapshot{playerPoints().x, playerPoints().y, course()->getPositionX(), hud()->getTime(),
                    course()->getPlayerObj()->isVisible(), hud()->getJumpSprite()->getOpacity()};
}

// Plays round 1 with a few taps for `playFrames` frames of play; if `pauseAt` >= 0, pauses
// then for `pauseFrames` frames (tapping the strip meanwhile) and resumes with the no button.
std::vector<Snapshot> playRound1(int playFrames, int pauseAt, int pauseFrames) {
    OffscreenRun run;
    run.launch();
    run.startRound(1);
    std::vector<Snapshot> out;
    while (int(out.size()) < playFrames) {
        const int f = int(out.size());
        if (f == 222 || f == 232) run.tap(kTapX, kTapY);  // over the first gap
        if (f == pauseAt) {
            EXPECT_TRUE(scenetest::tapButton(run, "pause_btn_stop.png"));
            run.step(1);
            EXPECT_TRUE(eng::Director::getInstance()->isPaused());
            const Snapshot held = snap();
            for (int i = 0; i < pauseFrames; ++i) {
                if (i % 10 == 0) run.tap(kTapX, kTapY);
                run.step(1);
            }
            EXPECT_TRUE(snap() == held);
            EXPECT_TRUE(scenetest::tapButton(run, "pause_btn_no.png"));
            pauseAt = -1;
            // The button's frame: the touch ends before this frame's play runs.
        }
        const unsigned long before = course()->getFrames();
        run.step(1);
        if (!course()) break;  // the round ended
        if (course()->getFrames() != before) out.push_back(snap());
    }
    return out;
}

// A course whose goal comes after about 80 frames.
void shortCourse(Haikei& h, float& start) {
    start = 30;
    h.createJimen(100, 30);
    h.createGoal(30);
}

// A course that ends in a fall after about 80 frames.
void fallCourse(Haikei& h, float& start) {
    start = 30;
    h.createJimen(100, 30);
    h.createDelay(3000);
    h.createGoal(30);
}

int frameOf(const OffscreenRun& run, const std::string& needle) {
    std::vector<std::string> lines = run.traceWith(needle);
    if (lines.empty()) return -1;
    const nlohmann::json event = tracejson::parse(lines.front());
    return event.is_null() ? -1 : event["frame"].get<int>();
}

}  // namespace

TEST(Pause, ThePauseButtonShowsTheDialogAndFreezesEverything) {
    OffscreenRun run;
    run.launch();
    run.startRound(1);
    run.step(100);
    run.tap(kTapX, kTapY);
    run.step(3);  // in the air, the jump flash and the countdown running
    run.clearTrace();
    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_stop.png"));
    run.step(1);
    GameLayer* g = layer();
    ASSERT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(g->getIsPause());
    EXPECT_TRUE(g->getChildByTag(GameLayer::kPauseDialogTag)->isVisible());
    EXPECT_EQ(count(run, sound(SE_CURSOR)), 1);
    const Snapshot held = snap();
    const unsigned long frames = course()->getFrames();
    eng::Node* fire = course()->getPlayerObj()->getFireSprite();
    auto firePicture = [&] { return scenetest::pictureOf(fire); };
    const std::string flame = firePicture();
    run.step(5);
    run.tap(kTapX, kTapY);  // the strip takes no taps while paused
    run.step(60);
    EXPECT_EQ(course()->getFrames(), frames);
    EXPECT_TRUE(snap() == held);
    EXPECT_EQ(firePicture(), flame);
    EXPECT_EQ(course()->getJumpCount(), 1);
    // The pause button and the Back key only click while paused.
    run.clearTrace();
    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_stop.png"));
    run.step(1);
    run.key(kBackKey);
    run.step(1);
    EXPECT_EQ(count(run, sound(SE_CURSOR)), 2);
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());

    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_no.png"));
    run.step(1);
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_FALSE(g->getIsPause());
    EXPECT_FALSE(g->getChildByTag(GameLayer::kPauseDialogTag)->isVisible());
    EXPECT_EQ(course()->getFrames(), frames + 1);
}

TEST(Pause, PlayResumesFromExactlyWherePlayStopped) {
    const std::vector<Snapshot> straight = playRound1(400, -1, 0);
    const std::vector<Snapshot> paused = playRound1(400, 236, 120);
    ASSERT_EQ(straight.size(), 400u);
    ASSERT_EQ(straight.size(), paused.size());
    for (std::size_t i = 0; i < straight.size(); ++i) ASSERT_TRUE(straight[i] == paused[i]) << "frame of play " << i;
}

TEST(Pause, TheBackKeyPausesWithAClick) {
    OffscreenRun run;
    run.launch();
    run.startRound(2);
    run.step(30);
    run.clearTrace();
    run.key(kBackKey);
    run.step(1);
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(layer()->getChildByTag(GameLayer::kPauseDialogTag)->isVisible());
    EXPECT_EQ(count(run, sound(SE_CURSOR)), 1);
}

TEST(Pause, TheYesButtonGivesUpToTheResultSceneOfTheSameRound) {
    OffscreenRun run;
    run.launch();
    run.startRound(2);
    run.step(30);
    run.key(kBackKey);
    run.step(1);
    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_yes.png"));
    run.step(1);
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    const unsigned long asked = run.frame();
    ASSERT_TRUE(scenetest::reach(run, "ResultLayer", 40));
    EXPECT_NEAR(double(run.frame() - asked), 30, 2);
    auto* result = run.layer<ResultLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getRound(), 2);
}

TEST(Pause, APendingEndOfRoundWaitsForThePause) {
    OffscreenRun run;
    run.launch();
    startCourse(run, fallCourse);
    ASSERT_GT(stepUntil(run, [] { return course()->getState() == Haikei::kMissed; }, 300), 0);
    const unsigned long missFrames = course()->getFrames();
    run.step(30);
    run.key(kBackKey);
    run.step(1);
    run.step(300);  // far longer than the 1.5 s wait
    EXPECT_FALSE(run.traced(scenetest::sceneLine("ResultLayer")));
    EXPECT_EQ(run.runningLayer(), layer());
    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_no.png"));
    // 1.5 s of play after the miss (90 frames), then the 0.5 s fade.
    ASSERT_GT(stepUntil(run, [&] { return course() == nullptr || layer()->isLeaving(); }, 200), 0);
    EXPECT_EQ(course()->getFrames() - missFrames, 90u);
    EXPECT_TRUE(scenetest::reach(run, "ResultLayer", 40));
}

struct EndCase {
    const char* name;
    void (*build)(Haikei&, float&);
    float time;          // the countdown at the start
    const char* event;   // the sound that marks the end of play
    const char* next;    // the scene it leads to
    int waitFrames;      // from the event to the frame the next scene is set up
};

class EndOfRoundDelay : public ::testing::TestWithParam<EndCase> {};

// The goal waits 1.8 s and every way of losing 1.5 s, counted in whole frames from the frame
// after the event (whether it came from the world step, a contact or a countdown tick); then
// the 0.5 s fade brings the next scene in.
TEST_P(EndOfRoundDelay, TheNextSceneIsSetUpAfterTheDelayAndRunsAfterTheFade) {
    const EndCase c = GetParam();
    OffscreenRun run;
    run.launch();
    startCourse(run, c.build, 7);
    hud()->setTime(c.time);
    ASSERT_TRUE(run.stepUntil(sound(c.event), 700));
    const int event = frameOf(run, sound(c.event));
    ASSERT_GT(stepUntil(run, [] { return layer()->isLeaving(); }, 200), 0);
    const int setUp = int(run.frame()) - 1;  // the frame that just ran
    ASSERT_TRUE(scenetest::reach(run, c.next, 40));
    const int arrived = frameOf(run, scenetest::sceneLine(c.next));
    EXPECT_EQ(setUp - event, c.waitFrames);
    EXPECT_EQ(arrived - event, c.waitFrames + 30);
}

INSTANTIATE_TEST_SUITE_P(Table, EndOfRoundDelay,
                         ::testing::Values(EndCase{"Goal", shortCourse, 10.0f, SE_GOAL, "SelectLayer", 108},
                                           EndCase{"Clash", dollAhead, 10.0f, SE_MISS, "ResultLayer", 90},
                                           EndCase{"Fall", fallCourse, 10.0f, SE_MISS, "ResultLayer", 90},
                                           EndCase{"TimeOut", shortCourse, 0.1f, SE_MISS, "ResultLayer", 90}),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST(EndOfRound, AMissLeadsToTheResultSceneOfTheSameRound) {
    OffscreenRun run;
    run.launch();
    startCourse(run, fallCourse, 7);
    ASSERT_TRUE(run.stepUntil(sound(SE_MISS), 300));
    ASSERT_TRUE(scenetest::reach(run, "ResultLayer", 90 + 40));
    EXPECT_EQ(run.layer<ResultLayer>()->getRound(), 7);
}

struct ClearCase {
    int round, storedNo, expectedNo;
    const char* next;
};

class Clear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(Clear, TheGoalStoresProgressAndLeadsOn) {
    const ClearCase c = GetParam();
    OffscreenRun run;
    run.launch();
    {
        UserTable* record = UserTable::create();
        ASSERT_NE(record, nullptr);
        record->setNo(c.storedNo);
        record->save();
    }
    startCourse(run, shortCourse, c.round);
    ASSERT_TRUE(run.stepUntil(sound(SE_GOAL), 200));
    EXPECT_TRUE(run.traced("TIME : ["));
    ASSERT_TRUE(scenetest::reach(run, c.next, 108 + 40));
    const int goal = frameOf(run, sound(SE_GOAL));
    const int arrived = frameOf(run, scenetest::sceneLine(c.next));
    EXPECT_EQ(arrived - goal, 108 + 30);
    UserTable* record = UserTable::create();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getNo(), c.expectedNo);
}

INSTANTIATE_TEST_SUITE_P(Table, Clear,
                         ::testing::Values(ClearCase{5, 5, 6, "SelectLayer"}, ClearCase{3, 6, 6, "SelectLayer"},
                                           ClearCase{1, 1, 2, "SelectLayer"}, ClearCase{19, 19, 20, "SelectLayer"},
                                           ClearCase{20, 20, 21, "ClearLayer"}, ClearCase{20, 21, 21, "ClearLayer"}),
                         [](const auto& i) { return case_names::join("round", i.param.round, "stored", i.param.storedNo); });

TEST(EndOfRound, PausingBetweenTheGoalAndTheSceneChangeHoldsIt) {
    OffscreenRun run;
    run.launch();
    startCourse(run, shortCourse, 4);
    ASSERT_TRUE(run.stepUntil(sound(SE_GOAL), 200));
    run.step(50);
    run.key(kBackKey);
    run.step(200);
    EXPECT_FALSE(run.traced(scenetest::sceneLine("SelectLayer")));
    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_no.png"));
    EXPECT_TRUE(scenetest::reach(run, "SelectLayer", 108 - 50 + 40));
}

TEST(EndOfRound, GivingUpWhileTheEndOfRoundIsPendingChangesSceneOnce) {
    OffscreenRun run;
    run.launch();
    startCourse(run, fallCourse, 6);
    ASSERT_TRUE(run.stepUntil(sound(SE_MISS), 300));
    run.step(80);  // 10 frames before the miss's own scene change
    run.key(kBackKey);
    run.step(1);
    ASSERT_TRUE(scenetest::tapButton(run, "pause_btn_yes.png"));
    ASSERT_TRUE(scenetest::reach(run, "ResultLayer", 60));
    run.step(120);
    EXPECT_EQ(run.traceWith(scenetest::sceneLine("ResultLayer")).size(), 1u);
    EXPECT_EQ(run.runningLayer()->getClassName(), "ResultLayer");
}

TEST(GameScene, HasItsPiecesInTheirPlaces) {
    OffscreenRun run;
    run.launch();
    run.startRound(1);
    run.step(1);
    GameLayer* g = layer();
    struct Piece {
        const char* picture;
        int z;
        eng::Vec2 pos;
    };
    const Piece pieces[] = {{"game_back.png", -3, {0, 80}}, {"game_btn_back.png", 3, {0, 0}},
                            {"pause_base.png", 12, {160, 284}}};
    for (const Piece& p : pieces) {
        std::vector<eng::Sprite*> found = scenetest::sprites(g, p.picture);
        ASSERT_EQ(found.size(), 1u) << p.picture;
        EXPECT_EQ(found[0]->getParent(), g) << p.picture;
        EXPECT_EQ(found[0]->getLocalZOrder(), p.z) << p.picture;
        EXPECT_EQ(found[0]->getPosition(), p.pos) << p.picture;
    }
    EXPECT_EQ(course()->getParent(), g);
    EXPECT_EQ(course()->getLocalZOrder(), 0);
    EXPECT_EQ(course()->getPosition(), eng::Vec2(0, 80));
    EXPECT_EQ(hud()->getParent(), g);
    EXPECT_EQ(hud()->getLocalZOrder(), 4);
    eng::MenuItemSprite* stop = scenetest::button(g, "pause_btn_stop.png");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->getParent()->getPosition(), eng::Vec2(277, 483));
    EXPECT_EQ(stop->getParent()->getLocalZOrder(), 10);
    // The dialog's buttons: no on the left, yes on the right, 15 points apart.
    eng::MenuItemSprite* no = scenetest::button(g, "pause_btn_no.png");
    eng::MenuItemSprite* yes = scenetest::button(g, "pause_btn_yes.png");
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(no->getParent()->getPosition(), eng::Vec2(122, 48));
    EXPECT_LT(no->getPositionX(), yes->getPositionX());
    EXPECT_NEAR(yes->getBoundingBox().origin.x - (no->getBoundingBox().origin.x + no->getContentSize().width), 15, 0.01);
    EXPECT_FALSE(g->getChildByTag(GameLayer::kPauseDialogTag)->isVisible());
}
