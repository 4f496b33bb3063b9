// What one frame of a round costs, offscreen: the whole frame without drawing (physics,
// per-frame update, scheduler, actions), the game's own physics step timed in place over the
// whole play of each round, drawing the frame at 640 x 1136, and the launch up to the first
// drawn frame, and building a round's scene. Frames and drawing are measured mid-round: the round's replay
// (replays/roundNN.script) plays the first frames, so the player is running with the course's
// pieces around it.
//
//   bench_rounds [--benchmark_filter=...]      BLAZE_REPLAY_DIR overrides the replays' folder
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cstdint>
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

// --- the game's own physics step, timed in place during the play of a round -----------------

// The link wraps every call of b2World::Step in this program (CMakeLists.txt: --wrap), so the
// course world's own step is timed where the game makes it, with the bodies, contacts and
// rules of the real play. With the timer off the wrapper only tests a flag.
bool gStepTimerOn = false;
std::int64_t gStepNanos = 0;
long gSteps = 0;

}  // namespace

extern "C" void __real__ZN7b2World4StepEfii(b2World* world, float dt, int velocityIterations,
                                             int positionIterations);
extern "C" void __wrap__ZN7b2World4StepEfii(b2World* world, float dt, int velocityIterations,
                                             int positionIterations) {
    if (!gStepTimerOn) {
        __real__ZN7b2World4StepEfii(world, dt, velocityIterations, positionIterations);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    __real__ZN7b2World4StepEfii(world, dt, velocityIterations, positionIterations);
    gStepNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++gSteps;
}

namespace {

/// Plays round `round` from its first frame with its replay's taps through the script runner,
/// `frames` frames, and returns the wall time in nanoseconds.
std::int64_t playRound(int round, const std::vector<eng::ScriptCommand>& taps, long frames) {
    eng::Director::getInstance()->runWithScene(GameLayer::scene(round));
    const unsigned long start = eng::Host::get().frame();
    std::vector<eng::ScriptCommand> shifted = taps;
    for (eng::ScriptCommand& c : shifted) c.frame += start;
    const auto t0 = std::chrono::steady_clock::now();
    eng::Host::get().run(frames, shifted);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
}

/// The frames round `round` takes from its first frame to the goal with `taps` (the same taps
/// in the same frames as the script runner gives them), or 0 if it does not get there.
long framesToGoal(const RoundPlayer& p, int round, const std::vector<eng::ScriptCommand>& taps) {
    constexpr long kMaxFrames = 20000;
    eng::Director::getInstance()->runWithScene(GameLayer::scene(round));
    std::size_t next = 0;
    for (long f = 0; f < kMaxFrames; ++f) {
        for (; next < taps.size() && long(taps[next].frame) == f; ++next)
            eng::Host::get().tap(eng::Vec2(std::strtof(taps[next].args.at(0).c_str(), nullptr),
                                           std::strtof(taps[next].args.at(1).c_str(), nullptr)));
        eng::Host::get().stepFrame();
        if (!p.course() || !p.playing()) return p.course() && p.course()->getState() == Haikei::kGoal ? f + 1 : 0;
    }
    return 0;
}

/// The whole play of a round's replay, from its first frame to the goal, not drawn: the frame
/// time (the timed part, step timer off) and, from a second play of the same frames with the
/// step timer on, the time spent inside the game's b2World::Step. Reports both per frame and
/// their ratio, the physics floor of a frame.
void BM_PhysicsInPlay(benchmark::State& state) {
    const int round = int(state.range(0));
    RoundPlayer p(round, false);
    if (!p.hasReplay()) {
        state.SkipWithError("no replay");
        return;
    }
    const std::vector<eng::ScriptCommand> taps = replay(round);
    const long frames = framesToGoal(p, round, taps);
    if (frames == 0) {
        state.SkipWithError("the replay does not reach the goal");
        return;
    }
    std::int64_t frameNanos = 0, stepNanos = 0;
    long framesTimed = 0, steps = 0;
    for (auto _ : state) {
        frameNanos += playRound(round, taps, frames);
        framesTimed += frames;
        state.PauseTiming();
        const bool goal = p.course() && p.course()->getState() == Haikei::kGoal;
        gStepNanos = 0;
        gSteps = 0;
        gStepTimerOn = true;
        playRound(round, taps, frames);
        gStepTimerOn = false;
        stepNanos += gStepNanos;
        steps += gSteps;
        state.ResumeTiming();
        if (!goal) {
            state.SkipWithError("the play did not reach the goal");
            break;
        }
    }
    const double frameUs = framesTimed ? double(frameNanos) / double(framesTimed) / 1000.0 : 0;
    const double stepUs = steps ? double(stepNanos) / double(steps) / 1000.0 : 0;
    state.counters["frames"] = double(frames);
    state.counters["frame_us"] = frameUs;
    state.counters["step_us"] = stepUs;
    state.counters["frame_per_step"] = stepUs > 0 ? frameUs / stepUs : 0;
    state.SetLabel("whole replay to the goal");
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

// --- building a round -------------------------------------------------------------------------

/// Building round N's scene as the round select does when its button is pressed (the course,
/// its bodies and pictures, the HUD), and letting it go: the work of the frame a round starts
/// in, before its fade. Pictures come from the texture cache after the first build.
void BM_BuildRound(benchmark::State& state) {
    RoundPlayer p(int(state.range(0)), false);
    for (auto _ : state) {
        eng::Scene* s = GameLayer::scene(int(state.range(0)));
        s->retain();
        state.PauseTiming();
        s->release();
        eng::AutoreleasePool::drain();
        state.ResumeTiming();
    }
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
BENCHMARK(BM_PhysicsInPlay)->DenseRange(1, 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrame)->DenseRange(1, 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildRound)->DenseRange(1, 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Launch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
