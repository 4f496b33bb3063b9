// Helpers for the gameplay tests: the running game layer and its course, courses of a test's
// own design inside a real game scene, and measuring the player frame by frame.
#pragma once
#include <box2d/box2d.h>

#include <functional>
#include <string>
#include <utility>

#include "GameLayer.h"
#include "Haikei.h"
#include "Manager.h"
#include "OffscreenRun.h"
#include "Player.h"
#include "engine/Director.h"

namespace gametest {

/// Builds a test's course on a course world (the first ground's top goes in startHeight).
using CourseScript = std::function<void(Haikei&, float& startHeight)>;

/// A course world whose layout is a test's own script.
class TestCourse : public Haikei {
public:
    static TestCourse* create(CourseScript script) { return finish(new TestCourse(std::move(script))); }
    void createMap() override { script_(*this, startHeight); }

private:
    explicit TestCourse(CourseScript s) : script_(std::move(s)) {}
    CourseScript script_;
};

/// The real game scene around a test course.
class TestGameLayer : public GameLayer {
public:
    static TestGameLayer* create(int round, CourseScript script) {
        auto* l = new TestGameLayer(std::move(script));
        if (!l->initWithRound(round)) {
            l->release();
            return nullptr;
        }
        l->autorelease();
        return l;
    }

protected:
    Haikei* createHaikei(int) override { return TestCourse::create(script_); }

private:
    explicit TestGameLayer(CourseScript s) : script_(std::move(s)) {}
    CourseScript script_;
};

/// Starts the game scene of `round` on a test course (after run.launch(), like startRound).
inline void startCourse(OffscreenRun& run, CourseScript script, int round = 5) {
    (void)run;
    eng::Director::getInstance()->runWithScene(GameLayer::sceneWith(TestGameLayer::create(round, std::move(script))));
}

/// A tumbler doll stands in the way 200 points ahead: a side clash after about ten frames.
inline void dollAhead(Haikei& h, float& start) {
    start = 30;
    h.createDaruma(200, 30);
    h.createJimen(2000, 30);
    h.createDelay(50);
    h.createGoal(30);
}

/// A spring `dx` points into a long first block (top 30).
inline CourseScript springOnFirstBlock(float dx) {
    return [dx](Haikei& h, float& start) {
        start = 30;
        h.createBane(dx, 30);
        h.createJimen(2000, 30);
        h.createDelay(50);
        h.createGoal(30);
    };
}

inline GameLayer* layer() { return GameLayer::getInstance(); }
inline Haikei* course() { return layer() ? layer()->getHaikei() : nullptr; }
inline Manager* hud() { return Manager::getInstance(); }

/// The player's course position in points (the body's centre).
inline b2Vec2 playerPoints() {
    b2Vec2 p = course()->getPlayerBody()->GetPosition();
    return b2Vec2(p.x * Haikei::kPtm, p.y * Haikei::kPtm);
}
inline float playerY() { return playerPoints().y; }
inline float playerVy() { return course()->getPlayerBody()->GetLinearVelocity().y; }

/// Steps until `pred` holds (checked after each frame); returns the frames stepped, or -1.
inline int stepUntil(OffscreenRun& run, const std::function<bool()>& pred, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
        run.step(1);
        if (pred()) return i;
    }
    return -1;
}

/// Steps while the player rises and returns the highest centre y reached (points).
inline float apexAfter(OffscreenRun& run, int maxFrames = 120) {
    float best = playerY();
    for (int i = 0; i < maxFrames; ++i) {
        run.step(1);
        float y = playerY();
        if (y > best) best = y;
        if (playerVy() < 0 && y < best) break;
    }
    return best;
}

/// Number of trace lines holding `needle`.
inline int count(const OffscreenRun& run, const std::string& needle) { return int(run.traceWith(needle).size()); }
inline std::string sound(const char* file) { return std::string("\"type\":\"sound\",\"file\":\"") + file + "\""; }

constexpr float kTapX = 160, kTapY = 50;
constexpr int kBackKey = 6;

}  // namespace gametest
