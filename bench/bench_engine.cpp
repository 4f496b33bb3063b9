// Engine costs that decide whether a frame fits in 1/60 s: one offscreen frame with 300
// sprites on screen (drawn and not), the bare scheduler, and a whole launch up to the first
// game frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "GameApp.h"
#include "engine/Action.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Trace.h"
#include "engine/sdl/SdlBackend.h"

using namespace eng;

namespace {

// Every run asks for this many sprites; with the four names below taken in turn by i % 4, each
// picture is asked for 75 times. The modulus has to follow the length of the list.
constexpr int kSprites = 300;
const char* const kPictures[] = {"hurdle_kaeru_1.png", "block_70.png", "bane_1.png", "player_fire_1.png"};

/// An offscreen host with its view open at 640 x 1136 (the renderer and the memory surface
/// the frames are drawn into), showing the 320 x 568 design at 2x. False if the view cannot open.
bool openHost(bool draw) {
    sdl::install();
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
    if (!Host::get().openView() || !Host::get().renderer()) return false;
    d->getOpenGLView()->setDesignResolutionSize(320, 568, ResolutionPolicy::SHOW_ALL);
    return true;
}

/// A full-screen background and 300 moving sprites; with `mixed`, every 5th is rotated and
/// every 7th half transparent.
void buildSpriteScene(bool mixed = true) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    if (Sprite* back = Sprite::create("game_back.png")) {
        back->setPosition(160, 284);
        layer->addChild(back, -1);
    }
    for (int i = 0; i < kSprites; ++i) {
        Sprite* s = Sprite::create(kPictures[i % 4]);
        // A null sprite is passed over, because the calls below use the pointer directly.
        if (!s) continue;
        // Positions come from the index alone, so each run measures the same layout. Sprite 10,
        // for example, stands at x = 370 % 320 = 50 and y = 530.
        s->setPosition(float((i * 37) % 320), float((i * 53) % 568));
        // The two conditions overlap at multiples of 35: sprite 35 is turned by 35 degrees and
        // also faded. Sprite 0 passes both tests too, but its angle is 0.
        if (mixed && i % 5 == 0) s->setRotation(float(i % 360));
        if (mixed && i % 7 == 0) s->setOpacity(128);
        // The second move undoes the first, so a sprite is back at its start every 2 seconds and
        // the scene does not drift away however many frames are measured.
        s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(20, 0)),
                                                            MoveBy::create(1.0f, Vec2(-20, 0)))));
        // The z order runs from 0 to 2, above the background at -1. Indices sharing a z order lie
        // 3 apart and pictures repeat every 4, so sprites added in succession to one z order have
        // different pictures.
        layer->addChild(s, i % 3);
    }
    Director::getInstance()->runWithScene(scene);
}

void BM_FrameWith300Sprites(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    const bool mixed = state.range(1) != 0;
    if (!openHost(draw)) {
        state.SkipWithError("the offscreen view does not open");
        return;
    }
    buildSpriteScene(mixed);
    Host::get().stepFrame();  // textures are made on the first draw
    for (auto _ : state) Host::get().stepFrame();
    state.SetLabel(std::string(draw ? "drawn" : "not drawn") + (mixed ? ", some rotated/faded" : ", upright"));
    Host::get().shutdown();
}
BENCHMARK(BM_FrameWith300Sprites)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

/// Drawing the 300-sprite frame and writing it as a PNG file (what a script's `screenshot`
/// does); each write is checked.
void BM_Screenshot(benchmark::State& state) {
    if (!openHost(false)) {
        state.SkipWithError("the offscreen view does not open");
        return;
    }
    buildSpriteScene();
    Host::get().stepFrame();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "blaze-bench.png";
    std::error_code ec;
    for (auto _ : state) {
        if (!Host::get().screenshot(path.string())) {
            state.SkipWithError("the screenshot was not written");
            break;
        }
    }
    const auto bytes = std::filesystem::file_size(path, ec);
    if (!ec) state.counters["png_bytes"] = double(bytes);
    std::filesystem::remove(path, ec);
    Host::get().shutdown();
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

void BM_SchedulerTimers(benchmark::State& state) {
    if (!openHost(false)) {
        state.SkipWithError("the offscreen view does not open");
        return;
    }
    Scene* scene = Scene::create();
    for (int i = 0; i < int(state.range(0)); ++i) {
        Node* n = Node::create();
        n->schedule([](float) {}, "t", 0.05f, kRepeatForever, 0.3f);
        scene->addChild(n);
    }
    Director::getInstance()->runWithScene(scene);
    for (auto _ : state) Host::get().stepFrame();
    Host::get().shutdown();
}
BENCHMARK(BM_SchedulerTimers)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// The real game: host set-up, the start hook, the launch (database, sounds, first scene) and
/// its first frame, in a fresh data directory each time.
void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::string dir = (std::filesystem::temp_directory_path() / "blaze-bench-XXXXXX").string();
        if (!mkdtemp(&dir[0])) {
            state.SkipWithError("mkdtemp");
            break;
        }
        HostConfig cfg;
        cfg.offscreen = true;
        cfg.resourceRoot = BLAZE_BENCH_RESOURCES;
        cfg.dataDir = dir;
        cfg.draw = true;
        sdl::install();
        Host::get().init(cfg);
        blaze_native_start(nullptr);
        Application* app = Application::getInstance();
        Host::get().launch(*app);
        Host::get().stepFrame();
        state.PauseTiming();
        Host::get().shutdown();
        delete app;
        FileUtils::getInstance()->reset();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
