// What one frame of a round costs, offscreen: the whole frame without drawing (physics,
// per-frame update, scheduler, actions), the bare physics step of the same bodies, drawing the
// frame at 640 x 1136, and the launch up to the first drawn frame. Rounds are measured
// mid-round: their replay (replays/roundNN.script) plays the first frames, so the player is
// running with the course's pieces around it.
//
//   bench_rounds [--benchmark_filter=...]      BLAZE_REPLAY_DIR overrides the replays' folder
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "Haikei.h"
#include "OffscreenRun.h"
#include "Settings.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Renderer.h"

namespace {

// Frames a replay plays before measuring starts, and how many are measured before the round is
// started again (the round must still be running at the end of the window).
constexpr int kWarmFrames = 300;
constexpr int kWindowFrames = 300;
// Without a replay the player runs untouched and falls off the first gap soon: a short window.
constexpr int kWarmFramesNoReplay = 20;
constexpr int kWindowFramesNoReplay = 40;
// A closed loopback port: the title's promotion list fails at once instead of looking up a host.
const char* const kNoIconServer = "http://127.0.0.1:1";

std::string replayDir() {
    const char* env = std::getenv("BLAZE_REPLAY_DIR");
    return env && *env ? env : std::string(BLAZE_SOURCE_DIR) + "/replays";
}

/// The replay of `round`, or empty when there is none (or it does not parse).
std::vector<eng::ScriptCommand> replay(int round) {
    char name[32];
    std::snprintf(name, sizeof name, "/round%02d.script", round);
    const std::string path = replayDir() + name;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<eng::ScriptCommand> script;
    std::string error;
    if (text.empty() || !eng::parseScript(text, path, script, error)) return {};
    // Only the taps: the replay's own quit and screenshots are no part of a frame.
    std::vector<eng::ScriptCommand> taps;
    for (const eng::ScriptCommand& c : script)
        if (c.command == "touch") taps.push_back(c);
    return taps;
}

/// A launched game, offscreen, that plays rounds from their start up to the measured window.
class RoundPlayer {
public:
    RoundPlayer(int round, bool draw) : round_(round), taps_(replay(round)) {
        Settings::iconServerOrigin = kNoIconServer;
        OffscreenRun::Options o;
        o.draw = draw;
        run_ = std::make_unique<OffscreenRun>(o);
        run_->launch();
        run_->step(1);
        warm_ = taps_.empty() ? kWarmFramesNoReplay : kWarmFrames;
        window_ = taps_.empty() ? kWindowFramesNoReplay : kWindowFrames;
    }
    /// Starts the round again and plays it up to the first measured frame.
    void restart() {
        eng::Director::getInstance()->runWithScene(GameLayer::scene(round_));
        // The replay's frames count from the round's first frame.
        const unsigned long start = eng::Host::get().frame();
        std::vector<eng::ScriptCommand> shifted = taps_;
        for (eng::ScriptCommand& c : shifted) c.frame += start;
        eng::Host::get().run(warm_, shifted);
        left_ = window_;
    }
    /// True while the round is being played (not lost, goal not reached).
    bool playing() const { return course() && course()->getState() == Haikei::kPlaying; }
    /// True when the measured window is used up and the round must start again (untimed).
    bool needsRestart() const { return left_ <= 0; }
    /// One measured frame. Out of line, so that a profiler can single out the measured frames
    /// (valgrind --tool=callgrind --toggle-collect='*RoundPlayer::frame*').
    __attribute__((noinline)) void frame() {
        eng::Host::get().stepFrame();
        --left_;
    }
    Haikei* course() const {
        GameLayer* g = GameLayer::getInstance();
        return g ? g->getHaikei() : nullptr;
    }
    bool hasReplay() const { return !taps_.empty(); }

private:
    int round_;
    std::vector<eng::ScriptCommand> taps_;
    std::unique_ptr<OffscreenRun> run_;
    int warm_ = 0, window_ = 0, left_ = 0;
};

void label(benchmark::State& state, const RoundPlayer& p) {
    state.SetLabel(p.hasReplay() ? "mid-round" : "no replay: start of the round");
}

// --- one frame, not drawn ---------------------------------------------------------------------

void BM_RoundFrame(benchmark::State& state) {
    RoundPlayer p(int(state.range(0)), false);
    p.restart();
    bool ended = false;  // the round was over before the end of a window
    for (auto _ : state) {
        if (p.needsRestart()) {
            state.PauseTiming();
            ended = ended || !p.playing();
            p.restart();
            state.ResumeTiming();
        }
        p.frame();
    }
    if (ended) state.SkipWithError("the round ended inside the measured window");
    label(state, p);
}

// --- the bare physics step of the same bodies -------------------------------------------------

/// A new world holding copies of every body (and its fixtures) of `from`, as they are now.
std::unique_ptr<b2World> copyWorld(const b2World& from) {
    auto world = std::make_unique<b2World>(from.GetGravity());
    world->SetAllowSleeping(from.GetAllowSleeping());
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.awake = b->IsAwake();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = world->CreateBody(&def);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
    }
    return world;
}

void BM_PhysicsStep(benchmark::State& state) {
    RoundPlayer p(int(state.range(0)), false);
    p.restart();
    if (!p.playing() || !p.course()->getWorld()) {
        state.SkipWithError("no course world");
        return;
    }
    std::unique_ptr<b2World> world = copyWorld(*p.course()->getWorld());
    int steps = 0;
    for (auto _ : state) {
        // The copy has no game rules: the player slides on or falls; start afresh now and then.
        if (++steps % kWindowFrames == 0) {
            state.PauseTiming();
            world = copyWorld(*p.course()->getWorld());
            state.ResumeTiming();
        }
        world->Step(Haikei::kStepSeconds, Haikei::kVelocityIterations, Haikei::kPositionIterations);
    }
    state.counters["bodies"] = double(world->GetBodyCount());
    state.counters["contacts"] = double(world->GetContactCount());
    label(state, p);
}

// --- drawing one frame ------------------------------------------------------------------------

void BM_DrawFrame(benchmark::State& state) {
    RoundPlayer p(int(state.range(0)), false);
    p.restart();
    eng::Renderer* r = eng::Host::get().renderer();
    if (!r) {
        state.SkipWithError("no renderer");
        return;
    }
    eng::Director* d = eng::Director::getInstance();
    d->drawScene(*r);  // textures are made on the first draw
    for (auto _ : state) d->drawScene(*r);
    state.SetLabel(std::to_string(r->width()) + "x" + std::to_string(r->height()) +
                   (p.hasReplay() ? ", mid-round" : ", start of the round"));
}

// --- launch -----------------------------------------------------------------------------------

/// From the native start hook to the first drawn frame of the title scene (a later launch:
/// the saved row exists), on a fresh engine each time.
void BM_Launch(benchmark::State& state) {
    Settings::iconServerOrigin = kNoIconServer;
    std::string dir = (std::filesystem::temp_directory_path() / "blaze-launch-XXXXXX").string();
    if (!mkdtemp(&dir[0])) {
        state.SkipWithError("cannot make a data directory");
        return;
    }
    OffscreenRun::Options o;
    o.draw = true;
    o.dataDir = dir;
    {
        // The first launch (help scene) leaves a player who has been here before.
        OffscreenRun first(o);
        first.launch();
        first.step(1);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<OffscreenRun>(o);
        state.ResumeTiming();
        run->launch();
        run->step(1);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_RoundFrame)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Launch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
