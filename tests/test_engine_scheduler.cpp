// The scheduler stepped frame by frame through the director: on which runs timers fire,
// one-shots, changes from inside callbacks, pause, nodes that are off stage, and the frame a
// one-shot or an action started from an update, a timer, a touch, an action or a key ends in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Host.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

using namespace eng;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        scene_ = Scene::create();
        node_ = Node::create();
        scene_->addChild(node_);
        Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override { Director::reset(); }

    /// One game frame; returns its number counted from 1 (the run the scene starts in).
    int frame() {
        Director::getInstance()->mainLoop(nullptr);
        return ++runs_;
    }
    /// Runs frames until `runs_` reaches `last`, noting on which runs `count` grew.
    std::vector<int> runUntil(int last, const int& count) {
        std::vector<int> when;
        while (runs_ < last) {
            int before = count;
            int run = frame();
            if (count != before) when.push_back(run);
        }
        return when;
    }

    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
    int runs_ = 0;
};

struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    int runs;
    std::vector<int> expected;
};

TEST_F(SchedulerTest, TimersFireOnTheExpectedRuns) {
    const TimerCase cases[] = {
        // The countdown: every 0.05 s, first after 0.3 s.
        {"countdown", 0.05f, kRepeatForever, 0.3f, 30, {18, 21, 24, 27, 30}},
        {"every frame", 0.0f, kRepeatForever, 0.0f, 4, {1, 2, 3, 4}},
        // The clock reads n/60 s on run n; calls are due at delay + k * interval.
        {"no delay: first call on the first run", 0.1f, kRepeatForever, 0.0f, 20, {1, 6, 12, 18}},
        {"two extra calls", 0.1f, 2, 0.0f, 40, {1, 6, 12}},
        {"shorter than a frame: once per run", 0.001f, 3, 0.0f, 10, {1, 2, 3, 4}},
        {"an interval off the frame grid keeps its average", 0.025f, kRepeatForever, 0.0f, 10,
         {1, 2, 3, 5, 6, 8, 9}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        runs_ = 0;
        SetUp();
        int count = 0;
        node_->schedule([&](float) { ++count; }, "t", c.interval, c.repeat, c.delay);
        EXPECT_EQ(runUntil(c.runs, count), c.expected);
    }
}

TEST_F(SchedulerTest, OneShotsFireOnceOnTheirFrame) {
    struct OneShot {
        float delay;
        int run;
    };
    // Delays the game uses: spring throw, hit blink, back key, loss, goal.
    const OneShot cases[] = {{0.0001f, 1}, {0.0f, 1}, {0.35f, 21}, {1.0f, 60}, {1.5f, 90}, {1.8f, 108}};
    std::vector<int> counts(std::size(cases), 0);
    std::vector<int> firedOn(std::size(cases), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        node_->scheduleOnce([&, i](float) { ++counts[i]; firedOn[i] = runs_ + 1; },
                            "once" + std::to_string(i), cases[i].delay);
    while (runs_ < 200) frame();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].delay);
        EXPECT_EQ(counts[i], 1);
        EXPECT_EQ(firedOn[i], cases[i].run);
        EXPECT_FALSE(node_->isScheduled("once" + std::to_string(i)));
    }
}

TEST_F(SchedulerTest, The200thCountdownTickComesAt10_25Seconds) {
    int ticks = 0;
    int run200 = 0;
    node_->schedule([&](float) {
        if (++ticks == 200) run200 = runs_ + 1;
    }, "startTimer", 0.05f, kRepeatForever, 0.3f);
    while (runs_ < 700) frame();
    EXPECT_EQ(run200, 615);
    EXPECT_NEAR(run200 * kFrameSeconds, 10.25, 1e-9);
}

TEST_F(SchedulerTest, UnschedulingItselfFromItsCallbackStopsIt) {
    int calls = 0;
    node_->schedule([&](float) {
        if (++calls == 3) node_->unschedule("self");
    }, "self", 0.0f);
    runUntil(10, calls);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(node_->isScheduled("self"));
}

TEST_F(SchedulerTest, SchedulingTheSameKeyReplacesTheTimer) {
    int fired = 0;
    node_->scheduleOnce([&](float) { ++fired; }, "end", 1.0f);
    while (runs_ < 30) frame();
    node_->scheduleOnce([&](float) { fired += 10; }, "end", 1.0f);  // restarts the clock
    std::vector<int> when = runUntil(200, fired);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(when, std::vector<int>({90}));
}

TEST_F(SchedulerTest, ReschedulingFromInsideACallbackIsSafe) {
    // Each call schedules a crowd of new timers (growing the table under the running callback)
    // and replaces its own key; the new entries join from the next run on.
    std::vector<int> calls;
    std::function<void(float)> chain = [&](float) {
        calls.push_back(runs_ + 1);
        for (int i = 0; i < 40; ++i) node_->scheduleOnce([](float) {}, "crowd" + std::to_string(i), 5.0f);
        if (calls.size() < 3) node_->scheduleOnce(chain, "chain", 0.0f);
    };
    node_->scheduleOnce(chain, "chain", 0.0f);
    while (runs_ < 10) frame();
    EXPECT_EQ(calls, std::vector<int>({1, 2, 3}));
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersInTheOrderScheduled) {
    struct Recorder : Node {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void update(float) override { log->push_back(name); }
    };
    std::vector<std::string> log;
    auto* a = new Recorder();
    auto* b = new Recorder();
    a->log = b->log = &log;
    a->name = "a";
    b->name = "b";
    scene_->addChild(b);
    scene_->addChild(a);
    b->scheduleUpdate();
    a->scheduleUpdate();
    a->scheduleOnce([&](float) { log.push_back("timer"); }, "t", 0.0f);
    frame();
    EXPECT_EQ(log, std::vector<std::string>({"b", "a", "timer"}));
    b->unscheduleUpdate();
    log.clear();
    frame();
    EXPECT_EQ(log, std::vector<std::string>({"a"}));
    a->release();
    b->release();
}

TEST_F(SchedulerTest, ANodeRemovedByAnEarlierCallbackIsNotCalled) {
    Node* victim = Node::create();
    scene_->addChild(victim);
    int victimCalls = 0;
    node_->scheduleOnce([&](float) { victim->removeFromParent(); }, "remove", 0.1f);
    victim->schedule([&](float) { ++victimCalls; }, "tick", 0.0f);
    while (runs_ < 20) frame();
    // Runs 1..5; on run 6 the earlier timer removes (and frees) the victim before its turn.
    EXPECT_EQ(victimCalls, 5);
}

TEST_F(SchedulerTest, TimersOfANodeOffStageWait) {
    int fired = 0, firedOn = 0;
    node_->retain();
    node_->scheduleOnce([&](float) { ++fired; firedOn = runs_ + 1; }, "later", 1.0f);
    while (runs_ < 30) frame();
    node_->removeFromParent(false);  // off stage, timers kept
    while (runs_ < 60) frame();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(node_->isScheduled("later"));
    scene_->addChild(node_);
    node_->release();
    while (runs_ < 200) frame();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedOn, 90);  // 30 runs before, 60 after going back on stage
}

TEST_F(SchedulerTest, ANodeNeverOnStageNeverTicks) {
    Node* loose = Node::create();
    loose->retain();
    int calls = 0;
    loose->schedule([&](float) { ++calls; }, "t", 0.0f);
    while (runs_ < 10) frame();
    EXPECT_EQ(calls, 0);
    loose->release();
}

/// The host on a small offscreen view running `scene`, for tests that need real input delivery.
void startHost(Scene* scene, bool draw) {
    HostConfig cfg;
    cfg.offscreen = true;
    cfg.frameWidth = 320;
    cfg.frameHeight = 568;
    cfg.draw = draw;
    Host::get().init(cfg);
    Host::get().openView();
    Director::getInstance()->runWithScene(scene);
}

// Pause through the host, so that input and drawing really happen around the frozen clock.
class PauseTest : public ::testing::Test {
protected:
    struct Drawn : Node {
        int* draws = nullptr;
        void draw(Renderer&, const Affine&) override { ++*draws; }
    };
    void SetUp() override {
        Scene* scene = Scene::create();
        auto* drawn = new Drawn();
        drawn->draws = &draws_;
        node_ = drawn;
        scene->addChild(drawn);
        drawn->release();
        startHost(scene, true);
        Director* d = Director::getInstance();
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) { ++touches_; return true; };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node_);
        node_->schedule([this](float) { ++ticks_; }, "tick", 0.0f);
        node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    }
    void TearDown() override { Host::get().shutdown(); }
    void step(int n) {
        for (int i = 0; i < n; ++i) Host::get().stepFrame();
    }
    Node* node_ = nullptr;
    int draws_ = 0, ticks_ = 0, touches_ = 0;
};

TEST_F(PauseTest, PauseFreezesTimersAndActionsButNotInputOrDrawing) {
    step(10);
    EXPECT_EQ(ticks_, 10);
    const float x = node_->getPositionX();
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    Director::getInstance()->pause();
    const int drawsBefore = draws_;
    Host::get().tap(Vec2(10, 10));
    step(30);
    EXPECT_EQ(ticks_, 10);
    EXPECT_EQ(node_->getPositionX(), x);
    EXPECT_EQ(touches_, 1);
    EXPECT_EQ(draws_, drawsBefore + 30);
    Director::getInstance()->resume();
    step(5);
    EXPECT_EQ(ticks_, 15);
    EXPECT_NEAR(node_->getPositionX(), 15.0f, 1e-3f);
}

TEST_F(PauseTest, StoppedFrameLoopRunsNoGameFrameButTheHostTicks) {
    step(3);
    Director::getInstance()->stopAnimation();
    const unsigned long frame = Host::get().frame();
    const int draws = draws_;
    step(20);
    EXPECT_EQ(Host::get().frame(), frame + 20);
    EXPECT_EQ(ticks_, 3);
    EXPECT_EQ(draws_, draws);
    Director::getInstance()->startAnimation();
    step(1);
    EXPECT_EQ(ticks_, 4);
}

// Where a one-shot timer or an action is started from does not change when it ends: started in
// frame N, it gets its first elapsed time in frame N + 1, so d seconds end in frame
// N + round(d * 60). Driven through the host, so touches and keys arrive as the game gets them.
enum class From { Update, Timer, Touch, ActionCallback, Key };
enum class What { OneShot, Action };

struct StartCase {
    From from;
    What what;
    const char* delayName;
    float delay;
    int frames;  // from the frame it was started in to the frame it ends in
};

std::string startCaseName(const ::testing::TestParamInfo<StartCase>& i) {
    static const char* const from[] = {"Update", "Timer", "Touch", "ActionCallback", "Key"};
    const StartCase& c = i.param;
    return std::string(from[int(c.from)]) + (c.what == What::OneShot ? "OneShot" : "Action") + c.delayName;
}

class StartedFrom : public ::testing::TestWithParam<StartCase> {
protected:
    // A node that starts the case's one-shot or action from its update when asked to.
    struct Starter : Node {
        std::function<void()> onUpdate;
        void update(float) override {
            if (onUpdate) onUpdate();
        }
    };
    static constexpr unsigned long kStartFrame = 7;  // not the first: the scene has settled

    void SetUp() override {
        Scene* scene = Scene::create();
        node_ = new Starter();
        scene->addChild(node_);
        node_->release();
        startHost(scene, false);
    }
    void TearDown() override { Host::get().shutdown(); }

    static unsigned long now() { return Host::get().frame(); }
    void start(const StartCase& c) {
        startedIn_ = now();
        auto ended = [this] {
            ++ends_;
            endedIn_ = now();
        };
        if (c.what == What::OneShot)
            node_->scheduleOnce([ended](float) { ended(); }, "oneShot", c.delay);
        else
            node_->runAction(Sequence::create(DelayTime::create(c.delay), CallFunc::create(ended)));
    }

    Starter* node_ = nullptr;
    unsigned long startedIn_ = 0, endedIn_ = 0;
    int ends_ = 0;
};

TEST_P(StartedFrom, EndsAfterItsDelayInWholeFrames) {
    const StartCase c = GetParam();
    const auto startNow = [&] {
        if (now() == kStartFrame && startedIn_ == 0) start(c);
    };
    Director* d = Director::getInstance();
    switch (c.from) {
        case From::Update:
            node_->onUpdate = startNow;
            node_->scheduleUpdate();
            break;
        case From::Timer:
            node_->schedule([&](float) { startNow(); }, "everyFrame", 0.0f);
            break;
        case From::ActionCallback:
            // A callback that runs every frame, late in the frame (actions run after timers).
            node_->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(float(kFrameSeconds)), CallFunc::create(startNow))));
            break;
        case From::Touch: {
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [&](Touch*, Event*) { startNow(); return true; };
            d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node_);
            break;
        }
        case From::Key: {
            auto* l = EventListenerKeyboard::create();
            l->onKeyReleased = [&](KeyCode, Event*) { startNow(); };
            d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node_);
            break;
        }
    }
    while (now() < kStartFrame) Host::get().stepFrame();
    if (c.from == From::Touch) Host::get().tap(Vec2(10, 10));
    if (c.from == From::Key) Host::get().key(int(KeyCode::KEY_BACK));
    while (now() < kStartFrame + 200) Host::get().stepFrame();

    ASSERT_EQ(startedIn_, kStartFrame);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(long(endedIn_ - startedIn_), c.frames);
}

std::vector<StartCase> startCases() {
    // One frame, less than a frame (the spring throw), the hit blink, a loss and the goal.
    struct Delay {
        const char* name;
        float seconds;
        int frames;
    };
    const Delay delays[] = {{"OneFrame", float(kFrameSeconds), 1},
                            {"UnderAFrame", 0.0001f, 1},
                            {"0_35s", 0.35f, 21},
                            {"1_5s", 1.5f, 90},
                            {"1_8s", 1.8f, 108}};
    std::vector<StartCase> cases;
    for (From from : {From::Update, From::Timer, From::Touch, From::ActionCallback, From::Key})
        for (What what : {What::OneShot, What::Action})
            for (const Delay& d : delays) cases.push_back({from, what, d.name, d.seconds, d.frames});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, StartedFrom, ::testing::ValuesIn(startCases()), startCaseName);

}  // namespace
