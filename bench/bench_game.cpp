// Gameplay costs that decide whether a round keeps to 1/60 s: one frame of a round (physics
// step, creatures, items, scrolling, HUD, actions) without drawing and drawn, and building a
// round's scene.
#include <benchmark/benchmark.h>

#include <string>

#include "GameLayer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"

using namespace eng;

namespace {

void openHost(bool draw) {
    HostConfig cfg;
    cfg.offscreen = true;
    cfg.frameWidth = 640;
    cfg.frameHeight = 1136;
    cfg.resourceRoot = BLAZE_BENCH_RESOURCES;
    cfg.draw = draw;
    Host::get().init(cfg);
    FileUtils::getInstance()->setSearchPaths({"Retina"});
    FileUtils::getInstance()->setSearchResolutionsOrder({"Retina"});
    Director* d = Director::getInstance();
    d->setContentScaleFactor(2.0f);
    GLView* view = GLView::create("bench");
    view->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);
    d->setOpenGLView(view);
}

// Frames of a round before it is started again: the player runs without taps and falls off
// the first gap a little later, so every measured frame is a frame of play.
constexpr int kFramesPerRound = 100;

/// One frame of round `range(0)`; `range(1)` draws it too.
void BM_RoundFrame(benchmark::State& state) {
    const int round = int(state.range(0));
    const bool draw = state.range(1) != 0;
    openHost(draw);
    int frames = 0;
    for (auto _ : state) {
        if (frames % kFramesPerRound == 0) {
            state.PauseTiming();
            Director::getInstance()->runWithScene(GameLayer::scene(round));
            Host::get().stepFrame();  // the scene comes on stage; textures are made
            state.ResumeTiming();
        }
        Host::get().stepFrame();
        ++frames;
    }
    state.SetLabel("round " + std::to_string(round) + (draw ? ", drawn" : ", not drawn"));
    Host::get().shutdown();
}
BENCHMARK(BM_RoundFrame)->Args({2, 0})->Args({2, 1})->Args({20, 0})->Unit(benchmark::kMicrosecond);

/// Building the scene of a round: pictures (cached after the first), bodies and pieces.
void BM_BuildRound(benchmark::State& state) {
    const int round = int(state.range(0));
    openHost(false);
    for (auto _ : state) {
        Scene* s = GameLayer::scene(round);
        benchmark::DoNotOptimize(s);
        Director::getInstance()->runWithScene(s);
        Host::get().stepFrame();
    }
    Host::get().shutdown();
}
BENCHMARK(BM_BuildRound)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
