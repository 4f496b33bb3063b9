// Actions stepped frame by frame through the director: end states, exact durations in frames,
// carry-over inside sequences, repeating animations and stopping from inside a callback.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {

// What a node looks like after one frame.
struct Sample {
    // Taken after the frame has run, so index i in a run of samples holds the node as it stood
    // after frame i + 1.
    Vec2 pos;
    float scale;
    int opacity;
    bool visible;
};

// Gives each test a fresh director with a running scene and one empty sprite on it. Durations in
// the tests turn into frame counts at 60 steps a second, so 0.1 s is 6 frames and 0.9 s is 54.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Director and FileUtils are process-wide, so state left by an earlier test is dropped
        // before anything is set up.
        Director::reset();
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(BLAZE_TEST_RESOURCES);
        FileUtils::getInstance()->setSearchPaths({"normal"});
        FileUtils::getInstance()->setSearchResolutionsOrder({"normal"});
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        frame();  // the scene is running from here on
        node_ = Sprite::create();
        // The node has to be in the running scene, because actions of a node outside it do not
        // advance and runToEnd would only stop at its limit.
        scene_->addChild(node_);
    }
    void TearDown() override {
        Director::reset();
        FileUtils::getInstance()->reset();
    }
    static void frame() { Director::getInstance()->mainLoop(nullptr); }

    // Runs frames until the node has no running action (at most `limit`), sampling each frame.
    std::vector<Sample> runToEnd(int limit = 600) {
        std::vector<Sample> s;
        // The size of the result is the duration in frames: an action that finishes on step 12
        // gives 12 samples. The limit, 600 frames or 10 s, ends the loop for an action that does
        // not finish. With nothing running the result is empty, and back() must not be called on
        // it.
        while (node_->getNumberOfRunningActions() > 0 && int(s.size()) < limit) {
            frame();
            s.push_back({node_->getPosition(), node_->getScale(), node_->getOpacity(), node_->isVisible()});
        }
        return s;
    }

    // Plain pointers that the fixture does not retain; they are good only until the director is
    // reset in TearDown.
    Scene* scene_ = nullptr;
    Sprite* node_ = nullptr;
};

// One row of the table test. The action comes from a factory, so it is created only when its row
// runs, after prepare has put the node in its starting state.
struct ActionCase {
    const char* name;
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    int frames;  // the step on which the action finishes
    std::function<void(const std::vector<Sample>&)> check;
};

TEST_F(ActionsTest, EachActionEndsInItsStateOnItsFrame) {
    auto none = [](Node*) {};
    const std::vector<ActionCase> cases = {
        {"move-by 0.9 s", [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveBy::create(0.9f, Vec2(100, -50)); }, 54,
         [](const std::vector<Sample>& s) {
             EXPECT_FLOAT_EQ(s.back().pos.x, 110);
             EXPECT_FLOAT_EQ(s.back().pos.y, -30);
             // Sample 26 is frame 27 of 54, exactly halfway, so x is 10 + 50 = 60.
             EXPECT_NEAR(s[26].pos.x, 10 + 100 * 27 / 54.0, 1e-3);  // linear on the way
         }},
        {"jump-by: apex at the middle", [](Node* n) { n->setPosition(0, 100); },
         [] { return JumpBy::create(0.5f, Vec2(60, 0), 40, 1); }, 30,
         [](const std::vector<Sample>& s) {
             EXPECT_NEAR(s[14].pos.y, 140, 1e-3);  // frame 15 of 30
             EXPECT_NEAR(s[14].pos.x, 30, 1e-3);
             // The apex is 100 + 40 = 140; the extra 0.001 leaves room for float rounding.
             for (const Sample& x : s) EXPECT_LE(x.pos.y, 140.001f);
             EXPECT_FLOAT_EQ(s.back().pos.x, 60);
             EXPECT_FLOAT_EQ(s.back().pos.y, 100);
         }},
        {"two jumps land twice", [](Node* n) { n->setPosition(0, 0); },
         [] { return JumpBy::create(0.6f, Vec2(0, 30), 20, 2); }, 36,
         [](const std::vector<Sample>& s) {
             EXPECT_NEAR(s[17].pos.y, 15, 1e-3);  // between hops: only the climb of delta.y
             // Each of the two hops takes 18 of the 36 frames, so frame 9 is the top of the first
             // one.
             EXPECT_NEAR(s[8].pos.y, 20 + 7.5f, 1e-3);  // first apex plus a quarter of the climb
             EXPECT_FLOAT_EQ(s.back().pos.y, 30);
         }},
        {"scale-to with back-out overshoots and settles", [](Node* n) { n->setScale(1.0f); },
         [] { return EaseBackOut::create(ScaleTo::create(0.3f, 2.0f)); }, 18,
         [](const std::vector<Sample>& s) {
             float peak = 0;
             for (const Sample& x : s) peak = std::max(peak, x.scale);
             // The scale goes from 1 to 2, so a peak above 2.05 means the curve ran more than 5%
             // past its end.
             EXPECT_GT(peak, 2.05f);
             // Compared exactly: the last step must land on the target itself, with no rounding
             // left over from the curve.
             EXPECT_EQ(s.back().scale, 2.0f);
         }},
        {"fade-in from transparent", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.2f); }, 12,
         [](const std::vector<Sample>& s) {
             // The first frame already moves the fade by about 255 / 12 = 21, so the action does
             // not spend a frame standing still.
             EXPECT_GT(s[0].opacity, 0);
             // Frame 11 of 12 is still short of full opacity, which pins the end to the last
             // frame.
             EXPECT_LT(s[10].opacity, 255);
             EXPECT_EQ(s.back().opacity, 255);
         }},
        {"fade-out", none, [] { return FadeOut::create(0.2f); }, 12,
         [](const std::vector<Sample>& s) {
             EXPECT_LT(s[0].opacity, 255);
             EXPECT_GT(s[10].opacity, 0);
             EXPECT_EQ(s.back().opacity, 0);
         }},
        {"0.01 s fade finishes on its first step", none, [] { return FadeOut::create(0.01f); }, 1,
         [](const std::vector<Sample>& s) { EXPECT_EQ(s.back().opacity, 0); }},
        {"zero delay finishes on its first step", none, [] { return DelayTime::create(0); }, 1,
         [](const std::vector<Sample>&) {}},
        {"blink 0.3 s, 4 times, ends hidden", none, [] { return Blink::create(0.3f, 4); }, 18,
         [](const std::vector<Sample>& s) {
             int shownRuns = 0;
             // Counts the changes from hidden to visible, plus a visible first frame, so a blink
             // that stays visible for several frames counts once.
             for (std::size_t i = 0; i < s.size(); ++i)
                 if (s[i].visible && (i == 0 || !s[i - 1].visible)) ++shownRuns;
             EXPECT_EQ(shownRuns, 4);
             EXPECT_FALSE(s[0].visible);  // each blink starts hidden
             EXPECT_FALSE(s.back().visible);
         }},
        {"sequence carries time over: delay 0.1 then fade 0.01", none,
         [] { return Sequence::create(DelayTime::create(0.1f), FadeOut::create(0.01f)); }, 7,
         [](const std::vector<Sample>& s) {
             // The delay uses up exactly 6 frames. The whole sequence lasts 0.11 s, or 6.6 frames,
             // so the fade starts and ends within the 7th.
             for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i].opacity, 255) << "frame " << i + 1;
             EXPECT_EQ(s[6].opacity, 0);
         }},
        {"two halves in a sequence take the frames of the whole", [](Node* n) { n->setPosition(0, 0); },
         [] { return Sequence::create(MoveBy::create(0.25f, Vec2(15, 0)), MoveBy::create(0.25f, Vec2(15, 0))); },
         30,
         [](const std::vector<Sample>& s) {
             // 0.25 s is 15 frames, so sample 14 is the end of the first move. If the switch to
             // the second one cost a frame, the total would be 31 and not 30.
             EXPECT_NEAR(s[14].pos.x, 15, 1e-3);
             EXPECT_FLOAT_EQ(s.back().pos.x, 30);
         }},
        {"spawn runs both, done with the longer", [](Node* n) { n->setPosition(0, 0); },
         [] { return Spawn::create(MoveBy::create(0.5f, Vec2(30, 0)), FadeOut::create(0.25f)); }, 30,
         [](const std::vector<Sample>& s) {
             // The fade is complete on frame 15 while the move is only halfway, at 15 of 30.
             EXPECT_EQ(s[14].opacity, 0);
             EXPECT_NEAR(s[14].pos.x, 15, 1e-3);
             EXPECT_FLOAT_EQ(s.back().pos.x, 30);
         }},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one node, so what a row leaves behind must be undone: a fade-out ends
        // with opacity 0 and the blink ends hidden. The defaults come before prepare so that a row
        // can override them.
        node_->stopAllActions();
        node_->setPosition(0, 0);
        node_->setScale(1);
        node_->setOpacity(255);
        node_->setVisible(true);
        c.prepare(node_);
        node_->runAction(c.make());
        std::vector<Sample> s = runToEnd();
        // Must come before the check, which indexes samples by fixed position and calls back(). A
        // wrong length ends the whole test here, so the remaining rows do not run.
        ASSERT_EQ(int(s.size()), c.frames);
        c.check(s);
    }
}

TEST_F(ActionsTest, CallbackRunsOnTheFrameItIsReached) {
    std::vector<unsigned long> calls;
    unsigned long start = Director::getInstance()->getTotalFrames();
    node_->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
        // Inside the callback the total does not yet include the frame in progress: during the 6th
        // frame it is start + 5, hence the + 1.
        calls.push_back(Director::getInstance()->getTotalFrames() - start + 1);
    })));
    // Runs well past frame 6, so a callback that fired a second time would show up in the size of
    // calls.
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], 6u);  // the 6th frame ends the delay and reaches the callback
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverAnimationCyclesFourFramesEveryPointFourSeconds) {
    std::vector<std::string> files = {"player_run_1.png", "player_run_2.png", "player_run_3.png",
                                      "player_run_4.png"};
    Animation* anim = Animation::createWithFiles(files, 0.1f);
    // Files that cannot be found are left out of an animation, so a count of 4 shows that all of
    // them were loaded.
    ASSERT_EQ(anim->getFrames().size(), 4u);
    node_->runAction(RepeatForever::create(Animate::create(anim)));
    // 96 steps are four full cycles, which also covers the wrap from the last picture to the
    // first.
    for (int step = 1; step <= 96; ++step) {
        frame();
        ASSERT_NE(node_->getTexture(), nullptr);
        // Each picture lasts 6 frames: step 5 gives 0, step 6 gives 1, step 23 gives 3 and step 24
        // is back at 0.
        int expected = (step % 24) / 6;  // frame k shows from k x 0.1 s, period 24 frames
        ASSERT_EQ(node_->getTexture()->getName(), files[std::size_t(expected)]) << "step " << step;
    }
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(node_->getContentSize().width, 65);  // the content size follows the picture
}

// However an animation is started, and however short its pictures, the frame it starts in
// draws its first picture.
TEST_F(ActionsTest, AnAnimationShowsItsFirstPictureInTheFrameItStartsIn) {
    const std::vector<std::string> files = {"bane_2.png", "bane_3.png", "bane_4.png"};
    const std::vector<std::pair<const char*, std::function<Action*(Animation*)>>> wraps = {
        {"alone", [](Animation* a) -> Action* { return Animate::create(a); }},
        {"repeated", [](Animation* a) -> Action* { return RepeatForever::create(Animate::create(a)); }},
        {"first in a sequence",
         [](Animation* a) -> Action* { return Sequence::create({Animate::create(a), DelayTime::create(1)}); }},
    };
    // One duration is shorter than a frame of about 0.0167 s and the other is longer.
    for (float perPicture : {0.01f, 0.1f}) {
        // The name wrap is a structured binding, which a C++17 lambda cannot capture directly, so
        // the callback below copies it as w.
        for (const auto& [name, wrap] : wraps) {
            // The starting picture is not among the animation's files, so seeing bane_2.png proves
            // that the animation set it.
            Sprite* s = Sprite::create("bane_1.png");
            scene_->addChild(s);
            Animation* anim = Animation::createWithFiles(files, perPicture);
            // Started from inside a frame (a callback), as the game starts its animations.
            node_->runAction(CallFunc::create([s, anim, w = wrap] { s->runAction(w(anim)); }));
            frame();
            ASSERT_NE(s->getTexture(), nullptr);
            EXPECT_EQ(s->getTexture()->getName(), "bane_2.png") << name << ", " << perPicture << " s a picture";
            frame();
            // The second frame brings the first step of about 0.0167 s. That passes one picture of
            // 0.01 s but stays within one of 0.1 s.
            EXPECT_EQ(s->getTexture()->getName(), perPicture < 0.0167f ? "bane_3.png" : "bane_2.png") << name;
        }
    }
}

TEST_F(ActionsTest, MissingAnimationFramesAreSkipped) {
    Animation* anim = Animation::createWithFiles({"player_run_1.png", "no_such_frame.png"}, 0.1f);
    EXPECT_EQ(anim->getFrames().size(), 1u);
}

TEST_F(ActionsTest, StopActionFromInsideItsOwnCallback) {
    // Declared before the sequence is built because the callback captures it by reference; by the
    // time the callback runs it holds the finished sequence.
    Action* seq = nullptr;
    int calls = 0;
    node_->setPosition(0, 0);
    seq = Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                               ++calls;
                               node_->stopAction(seq);
                           }),
                           MoveBy::create(0.1f, Vec2(100, 0)));
    node_->runAction(seq);
    // Started after the sequence on the same node, so stopping the sequence in the middle of a
    // step must not disturb it.
    Action* other = node_->runAction(FadeOut::create(0.5f));
    // The fade needs 30 frames and the full sequence would need 9, so 40 leave time for an
    // unwanted move to show.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node_->getPosition().x, 0);           // the move after the callback never ran
    EXPECT_EQ(node_->getOpacity(), 0);               // the other action went on to its end
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    (void)other;
}

TEST_F(ActionsTest, StopAllAndRemoveNodeFromInsideACallback) {
    int calls = 0;
    Sprite* victim = Sprite::create();
    scene_->addChild(victim);
    // A second action on the same node, so the callback stops one that is not its own as well as
    // the sequence it runs in.
    victim->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    victim->runAction(Sequence::create(CallFunc::create([&] {
                                           ++calls;
                                           victim->stopAllActions();
                                           victim->removeFromParent();  // last reference: destroyed
                                       }),
                                       CallFunc::create([&] { ++calls; })));
    frame();
    frame();
    // Both callbacks are instant and could run in the same step; the second must not run once the
    // first has stopped everything.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene_->getChildren().size(), 1u);  // only the fixture's node is left
}

TEST_F(ActionsTest, ActionsOfNodesOffStageWaitAndPauseHoldsThemToo) {
    Sprite* off = Sprite::create();
    // No parent holds this sprite yet, so the test keeps its own reference across the frames and
    // gives it back at the end.
    off->retain();
    off->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(off->getPosition().x, 0);
    EXPECT_EQ(off->getNumberOfRunningActions(), 1u);
    scene_->addChild(off);
    // Paused before any frame runs with the sprite on stage, so the move has still not had a step.
    Director::getInstance()->pause();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(off->getPosition().x, 0);
    Director::getInstance()->resume();
    // The move lasts 6 frames and gets exactly 6, so it reaches 60 only if neither the wait off
    // stage nor the pause used up any of its time.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_FLOAT_EQ(off->getPosition().x, 60);
    EXPECT_EQ(off->getNumberOfRunningActions(), 0u);
    off->release();
}

TEST_F(ActionsTest, ActionStartedByACallbackStepsFromTheNextFrame) {
    node_->setPosition(0, 0);
    node_->runAction(CallFunc::create([&] { node_->runAction(MoveBy::create(1.0f / 6, Vec2(10, 0))); }));
    frame();
    EXPECT_EQ(node_->getPosition().x, 0);  // started late in this frame: no step yet
    frame();
    EXPECT_NEAR(node_->getPosition().x, 1, 1e-4);  // first of its ten steps
    // With the step above this makes ten, the full 1/6 s at one unit a step.
    for (int i = 0; i < 9; ++i) frame();
    EXPECT_FLOAT_EQ(node_->getPosition().x, 10);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ReusedActionObjectsAreClonedIntoSequences) {
    // One action object in two sequences on two nodes: each runs its own copy.
    Sprite* other = Sprite::create();
    scene_->addChild(other);
    // Lasts 6 frames, so the 10 run below finish both sequences. Each node must travel the full 12
    // although the same object was passed to both.
    Action* move = MoveBy::create(0.1f, Vec2(12, 0));
    node_->runAction(Sequence::create(move, DelayTime::create(0)));
    other->runAction(Sequence::create(move, DelayTime::create(0)));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(node_->getPosition().x, 12);
    EXPECT_FLOAT_EQ(other->getPosition().x, 12);
}

TEST_F(ActionsTest, RemovingANodeWithCleanupStopsItsActions) {
    Sprite* n = Sprite::create();
    scene_->addChild(n);
    // Repeats without end, so the count can drop to 0 only because of the removal.
    n->runAction(RepeatForever::create(MoveBy::create(0.1f, Vec2(1, 0))));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // Keeps the sprite alive after its parent lets go, so that its action count can still be read.
    n->retain();
    n->removeFromParent();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    n->release();
    // One more frame after the reference is given back, so an action still registered for the
    // removed node would be stepped here.
    frame();
}

// Checks the bare curve, which maps progress from 0 to 1 and may return more than 1 on the way.
TEST(EaseBackOutCurve, StartsAtZeroOvershootsAndEndsAtOne) {
    EXPECT_FLOAT_EQ(EaseBackOut::ease(0), 0);
    EXPECT_FLOAT_EQ(EaseBackOut::ease(1), 1);
    // Applied to a scale going from 1 to 2, a value above 1.05 means more than 2.05, the peak the
    // scale-to case asks for.
    EXPECT_GT(EaseBackOut::ease(0.7f), 1.05f);
}

}  // namespace
