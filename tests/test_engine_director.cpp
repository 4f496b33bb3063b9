// The director and its view: show-all mapping, the high-resolution test, fades between
// scenes (timing, who runs when, input), queued scene changes and the end-of-frame pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Util.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Host.h"
#include "engine/Node.h"
#include "engine/Trace.h"
#include "trace_json.h"

using namespace eng;

namespace {

// A frame size in pixels with the scale and the viewport expected for a 320 x 568 design area.
struct ShowAllCase {
    float w, h;
    float scale;
    Rect viewport;
};

TEST(GLViewShowAll, ScaleAndViewport) {
    // The scale is the smaller of w / 320 and h / 568, and the rest is split evenly into two bars.
    // For 768 x 1024 these are 2.4 and about 1.803, so the height decides and the bars are at the
    // sides, about 95.5 pixels each.
    const ShowAllCase cases[] = {
        {1080, 1920, 3.375f, Rect(0, 1.5f, 1080, 1917)},  // bars of 1.5 pixels above and below
        {640, 1136, 2.0f, Rect(0, 0, 640, 1136)},
        {320, 568, 1.0f, Rect(0, 0, 320, 568)},
        {360, 640, 1.125f, Rect(0, 0.5f, 360, 639)},
        {768, 1024, 1024.0f / 568, Rect((768 - 320 * 1024.0f / 568) / 2, 0, 320 * 1024.0f / 568, 1024)},
        {1136, 640, 640.0f / 568, Rect((1136 - 320 * 640.0f / 568) / 2, 0, 320 * 640.0f / 568, 640)},
    };
    Director::reset();
    GLView* view = GLView::create("test");
    ASSERT_NE(view, nullptr);
    view->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);
    for (const ShowAllCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        // The design size was set once before the loop, so each new frame size alone has to bring
        // scale and viewport up to date. The next test sets the two in the opposite order.
        view->setFrameSize(c.w, c.h);
        EXPECT_NEAR(view->getScale(), c.scale, 1e-4);
        Rect vp = view->getViewportRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3);
        // The visible size is in design points and does not depend on the window or its bars.
        EXPECT_EQ(view->getVisibleSize(), Size(320, 568));
    }
    Host::get().shutdown();
}

// Window pixels count down from the top left, design points up from the bottom left, so the
// conversion removes the bar, divides by the scale and flips y. The fourth row is 33.75 pixels in
// from the lower left corner: 33.75 / 3.375 = 10 both ways. Points in the bars are not clamped.
TEST(GLViewShowAll, WindowPixelsToDesignPoints) {
    struct Case {
        float px, py;
        Vec2 design;
    };
    // On 1080 x 1920: origin of the design area at (0, 1.5) from the top left.
    const Case cases[] = {
        {540, 960, Vec2(160, 284)},
        {0, 1.5f, Vec2(0, 568)},
        {1080, 1918.5f, Vec2(320, 0)},
        {33.75f, 1918.5f - 33.75f, Vec2(10, 10)},
        {0, 0, Vec2(0, 568 + 1.5f / 3.375f)},  // in the bar: above the design area
    };
    Director::reset();
    GLView* view = GLView::create("test");
    ASSERT_NE(view, nullptr);
    view->setFrameSize(1080, 1920);
    view->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);
    for (const Case& c : cases) {
        Vec2 d = view->convertToDesign(c.px, c.py);
        EXPECT_NEAR(d.x, c.design.x, 1e-3) << c.px << "," << c.py;
        EXPECT_NEAR(d.y, c.design.y, 1e-3) << c.px << "," << c.py;
    }
    Host::get().shutdown();
}

TEST(GLViewShowAll, RetinaFromFrameHeight) {
    struct Case {
        int w, h;
        bool retina;
    };
    // 639 and 640 straddle the threshold. Both frames have the scale 360 / 320 = 639 / 568 =
    // 1.125, so only the height can tell them apart.
    const Case cases[] = {{360, 639, false}, {360, 640, true}, {320, 568, false}, {640, 1136, true}};
    for (const Case& c : cases) {
        // The frame size comes from the configuration, so each case brings the host up anew and
        // shuts it down before the next one.
        HostConfig cfg;
        cfg.offscreen = true;
        cfg.frameWidth = c.w;
        cfg.frameHeight = c.h;
        Host::get().init(cfg);
        Host::get().openView();
        EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), Size(float(c.w), float(c.h)));
        EXPECT_EQ(Util::isRetina(), c.retina) << c.w << "x" << c.h;
        Host::get().shutdown();
    }
}

/// A layer that reports its life: entering, leaving, destruction, per-frame ticks, touches.
class Probe : public Layer {
public:
    // Kept outside the layer so that a test can still read it after the layer has been destroyed.
    struct Log {
        bool entered = false, exited = false, destroyed = false;
        int ticks = 0, touches = 0;
        // Stays -1 until the first tick, which tells a layer that never ran from one that ticked
        // in frame 0.
        int firstTickFrame = -1;
    };
    // The log must not be null and must outlive the layer, since even the destructor writes to it.
    // The new layer is autoreleased, so it has to be given to a parent before the pool is drained.
    static Probe* create(Log* log) {
        auto* p = new Probe();
        p->log_ = log;
        p->init();
        p->autorelease();
        return p;
    }
    bool init() override {
        Layer::init();
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) { ++log_->touches; return true; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
        // An interval of 0 means one tick per frame. The post-increment lets only the first tick
        // record its frame number.
        schedule([this](float) {
            if (log_->ticks++ == 0) log_->firstTickFrame = int(Host::get().frame());
        }, "tick", 0.0f);
        return true;
    }
    void onEnter() override {
        Layer::onEnter();
        log_->entered = true;
    }
    void onExit() override {
        Layer::onExit();
        log_->exited = true;
    }
    ~Probe() override { log_->destroyed = true; }

private:
    Log* log_ = nullptr;
};

// Adding the layer gives it an owner. The caller does not own the returned scene and passes it
// straight to the director or a transition.
Scene* sceneWith(Probe* layer) {
    Scene* s = Scene::create();
    s->addChild(layer);
    return s;
}

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostConfig cfg;
        cfg.offscreen = true;
        cfg.draw = true;
        Host::get().init(cfg);
        Host::get().openView();
        // Set after the view is open, so lines traced during start-up are not collected and the
        // tests can count from zero.
        Trace::get().setSink([this](const std::string& l) { trace_.push_back(l); });
    }
    void TearDown() override { Host::get().shutdown(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) Host::get().stepFrame();
    }
    // Finds the first matching line only; with several scenes of the same layer name it reports
    // the earliest. Returns -1 if there is none.
    int sceneLineFrame(const std::string& layer) const {
        for (const std::string& l : trace_)
            if (l.find("\"type\":\"scene\",\"layer\":\"" + layer + "\"") != std::string::npos)
                return std::stoi(l.substr(9));
        return -1;
    }
    std::vector<std::string> trace_;
    // Outlive the scenes (they are torn down in TearDown).
    Probe::Log a, b, c;
};

TEST_F(DirectorTest, FirstSceneRunsInFrameZeroAndTheLaterOneWins) {
    Probe::Log& first = a;
    Probe::Log& second = b;
    Director::getInstance()->runWithScene(sceneWith(Probe::create(&first)));
    // Called before any frame has run, so it replaces the waiting scene. The first one is
    // destroyed without ever being entered and leaves no trace line.
    Director::getInstance()->runWithScene(sceneWith(Probe::create(&second)));
    step();
    EXPECT_FALSE(first.entered);
    EXPECT_TRUE(first.destroyed);
    EXPECT_TRUE(second.entered);
    EXPECT_EQ(second.firstTickFrame, 0);
    EXPECT_EQ(sceneLineFrame("Probe"), 0);
    EXPECT_EQ(trace_.size(), 1u);
}

TEST_F(DirectorTest, AHalfSecondFadeTakes30FramesAndStartsTheNewSceneAtItsEnd) {
    Probe::Log& oldLog = a;
    Probe::Log& newLog = b;
    Director* d = Director::getInstance();
    d->runWithScene(sceneWith(Probe::create(&oldLog)));
    // Runs frames 0 to 9, so the fade below has frame 10 as its first.
    step(10);
    Probe* incoming = Probe::create(&newLog);
    d->replaceScene(TransitionFade::create(0.5f, sceneWith(incoming)));
    EXPECT_TRUE(d->isInTransition());
    // The fade runs from frame 10 to frame 39; the new scene is entered at frame 39.
    for (int f = 10; f < 39; ++f) {
        step();
        ASSERT_TRUE(d->isInTransition()) << f;
        EXPECT_FALSE(newLog.entered) << f;
        EXPECT_FALSE(oldLog.exited) << f;
        // The old scene has ticked once in every frame since frame 0, so after frame f the count
        // is f + 1.
        EXPECT_EQ(oldLog.ticks, f + 1) << "the old scene keeps running during the fade";
    }
    step();
    EXPECT_FALSE(d->isInTransition());
    EXPECT_TRUE(newLog.entered);
    EXPECT_EQ(newLog.firstTickFrame, 39);
    EXPECT_TRUE(oldLog.exited);
    EXPECT_TRUE(oldLog.destroyed);
    // What runs after the fade is the scene that was passed in, not the transition that wrapped
    // it.
    EXPECT_EQ(d->getRunningScene()->getChildren().front(), incoming);
    // One line for each of the two scenes; the transition itself is not traced as a scene.
    EXPECT_EQ(std::count_if(trace_.begin(), trace_.end(),
                            [](const std::string& l) { return l.find("\"scene\"") != std::string::npos; }),
              2);
    EXPECT_TRUE(tracejson::matches(trace_.back(), {{"frame", 39}, {"type", "scene"}, {"layer", "Probe"}}))
        << trace_.back();
}

TEST_F(DirectorTest, NoInputReachesEitherSceneDuringTheFade) {
    Probe::Log& oldLog = a;
    Probe::Log& newLog = b;
    Director* d = Director::getInstance();
    d->runWithScene(sceneWith(Probe::create(&oldLog)));
    step();
    Host::get().tap(Vec2(10, 10));
    step();
    EXPECT_EQ(oldLog.touches, 1);
    d->replaceScene(TransitionFade::create(0.5f, sceneWith(Probe::create(&newLog))));
    // One tap in each of the 30 fade frames, including the last, in which the new scene is
    // entered. Even that one is dropped, and input works again from the following frame.
    for (int i = 0; i < 30; ++i) {
        Host::get().tap(Vec2(10, 10));
        step();
    }
    EXPECT_EQ(oldLog.touches, 1);
    EXPECT_EQ(newLog.touches, 0);
    Host::get().tap(Vec2(10, 10));
    step();
    EXPECT_EQ(newLog.touches, 1);
}

TEST_F(DirectorTest, AReplaceDuringAFadeWaitsForIt) {
    Director* d = Director::getInstance();
    d->runWithScene(sceneWith(Probe::create(&a)));
    step();
    d->replaceScene(TransitionFade::create(0.5f, sceneWith(Probe::create(&b))));
    // Frames 1 to 5, so the second replace arrives in the middle of the first fade.
    step(5);
    d->replaceScene(TransitionFade::create(0.5f, sceneWith(Probe::create(&c))));
    step(25);  // the first fade ends at frame 30
    EXPECT_TRUE(b.entered);
    EXPECT_TRUE(a.destroyed);
    EXPECT_FALSE(c.entered);
    // The first fade is over, but the queued one already counts as a transition, so there is no
    // gap in which this reads false.
    EXPECT_TRUE(d->isInTransition());
    step(30);  // the second runs from frame 31 to 60
    EXPECT_TRUE(c.entered);
    EXPECT_TRUE(b.destroyed);
    EXPECT_FALSE(d->isInTransition());
    // All three layers trace the same name, so this finds the line of the first scene.
    EXPECT_EQ(sceneLineFrame("Probe"), 0);
}

TEST_F(DirectorTest, PauseDoesNotStopAFade) {
    Director* d = Director::getInstance();
    d->runWithScene(sceneWith(Probe::create(&a)));
    step();
    d->pause();
    d->replaceScene(TransitionFade::create(0.5f, sceneWith(Probe::create(&b))));
    // The fade takes its usual 30 frames although the director is paused all the while.
    step(30);
    EXPECT_TRUE(b.entered);
    EXPECT_TRUE(a.destroyed);
    EXPECT_EQ(b.ticks, 0);  // paused: entered, but its timers wait
    d->resume();
    // The timers do not catch up on the paused frames: one frame after resuming gives one tick.
    step();
    EXPECT_EQ(b.ticks, 1);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheirFrame) {
    // Reports its own destruction through the pointer, which must be set before the object can die
    // because the destructor does not check it.
    struct Flagged : Node {
        bool* gone = nullptr;
        ~Flagged() override { *gone = true; }
    };
    bool gone = false, keptGone = false;
    Flagged* kept = nullptr;
    Scene* s = Scene::create();
    Director::getInstance()->runWithScene(s);
    step();
    // With a delay of 0 this runs inside the next step, so the objects are created in the middle
    // of a frame. The captured locals are still alive then, since the step is taken within this
    // test.
    s->scheduleOnce([&](float) {
        auto* f = new Flagged();
        f->gone = &gone;
        f->autorelease();
        kept = new Flagged();
        kept->gone = &keptGone;
        kept->autorelease();
        // The count goes from 1 to 2, and the pool takes one back at the end of the frame. That
        // leaves the 1 checked below, which the test has to release itself.
        kept->retain();
        EXPECT_TRUE(AutoreleasePool::contains(f));
    }, "make", 0.0f);
    step();
    // The pool's pending release was for the only reference, so the first object is gone once the
    // frame has ended.
    EXPECT_TRUE(gone);
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_TRUE(keptGone);
}

}  // namespace
