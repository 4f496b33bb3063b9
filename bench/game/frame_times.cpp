// Frame times of the real game in a real window (run it under a display, e.g. Xvfb), along the
// way a player first goes: the help page of a first launch, the title, the round select, round 1
// played by its replay to the goal, and the round select again. Each frame's host tick is timed
// on its own. Prints the longest frame around each scene change, the longest of the rest, and
// the time from the start of the program to the end of the first window frame.
//
//   frame_times [--smoke] [WIDTH HEIGHT]
//     default 518 x 921: the desktop's window on a 1024-pixel-high display. --smoke goes only
//     as far as a second into the round, unpaced (a quick check that the way still plays).
//     FRAME_TIMES_ALL=FILE also writes every frame's time to FILE, one a line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "OffscreenRun.h"
#include "Settings.h"
#include "engine/Host.h"
#include "scene_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames around a scene change that count as the change: a second either side (the fade comes
// before the new scene is traced as running).
constexpr std::size_t kChangeFrames = 60;
// How long the player looks at each menu before pressing, and at the last scene.
constexpr int kLookFrames = 90;
constexpr int kMaxSceneFrames = 600;
constexpr int kMaxRoundFrames = 3000;
constexpr int kSmokeRoundFrames = 60;
// Frames are paced at the game's 60 steps a second, as in a window, so work off the main thread
// has the time it has in play.
constexpr std::chrono::microseconds kFrame(16667);
const char* const kNoIconServer = "http://127.0.0.1:1";

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<eng::ScriptCommand> replayTaps(int round) {
    char name[32];
    std::snprintf(name, sizeof name, "/replays/round%02d.script", round);
    const std::string path = std::string(BLAZE_SOURCE_DIR) + name;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<eng::ScriptCommand> script, taps;
    std::string error;
    if (!eng::parseScript(text, path, script, error)) return {};
    for (const eng::ScriptCommand& c : script)
        if (c.command == "touch") taps.push_back(c);
    return taps;
}

/// The run, one timed frame at a time, with the scene changes it went through.
class Session {
public:
    Session(OffscreenRun& run, bool paced) : run_(run), paced_(paced) {}

    void frame() {
        const std::size_t traced = run_.trace().size();
        const Clock::time_point t0 = Clock::now();
        run_.step(1);
        frameMs_.push_back(ms(Clock::now() - t0));
        if (paced_) std::this_thread::sleep_until(t0 + kFrame);
        for (std::size_t i = traced; i < run_.trace().size(); ++i) {
            const std::string& line = run_.trace()[i];
            const std::string::size_type at = line.find("\"type\":\"scene\",\"layer\":\"");
            if (at == std::string::npos) continue;
            const std::string::size_type from = at + 24;
            changes_.push_back({frameMs_.size() - 1, line.substr(from, line.find('"', from) - from)});
        }
    }
    /// Plays until `layer` runs; false after `maxFrames`.
    bool until(const std::string& layer, int maxFrames = kMaxSceneFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            eng::Node* l = run_.runningLayer();
            if (l && l->getClassName() == layer && !changes_.empty() && changes_.back().layer == layer) return true;
            frame();
        }
        return false;
    }
    void look(int frames) {
        for (int i = 0; i < frames; ++i) frame();
    }

    struct Change {
        std::size_t frame;
        std::string layer;
    };
    const std::vector<double>& frameMs() const { return frameMs_; }
    const std::vector<Change>& changes() const { return changes_; }

private:
    OffscreenRun& run_;
    bool paced_;
    std::vector<double> frameMs_;
    std::vector<Change> changes_;
};

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    const int sizeAt = smoke ? 2 : 1;
    OffscreenRun::Options o;
    o.window = true;
    o.frameWidth = argc > sizeAt + 1 ? std::atoi(argv[sizeAt]) : 518;
    o.frameHeight = argc > sizeAt + 1 ? std::atoi(argv[sizeAt + 1]) : 921;
    if (o.frameWidth <= 0 || o.frameHeight <= 0) {
        std::fprintf(stderr, "usage: frame_times [--smoke] [WIDTH HEIGHT]\n");
        return 2;
    }
    Settings::iconServerOrigin = kNoIconServer;
    const std::vector<eng::ScriptCommand> taps = replayTaps(1);
    if (taps.empty()) {
        std::fprintf(stderr, "frame_times: no replay of round 1\n");
        return 1;
    }
    OffscreenRun run(o);
    run.launch();
    if (!eng::Host::get().viewError().empty()) {
        std::fprintf(stderr, "frame_times: no window: %s\n", eng::Host::get().viewError().c_str());
        return 1;
    }
    // As the desktop's window: a still screen is drawn once.
    eng::Host::get().setDrawOnlyChanges(true);
    Session s(run, !smoke);
    s.frame();
    const double firstFrameMs = ms(Clock::now() - start);
    auto fail = [](const char* what) {
        std::fprintf(stderr, "frame_times: %s\n", what);
        return 1;
    };
    if (!s.until("HelpLayer")) return fail("no help page on the first launch");
    s.look(kLookFrames);
    run.tap(160, 284);
    if (!s.until("TitleLayer")) return fail("the help page did not lead to the title");
    s.look(kLookFrames);
    if (!scenetest::tapButton(run, "title_btn_start.png") || !s.until("SelectLayer"))
        return fail("the title's start did not lead to the round select");
    s.look(kLookFrames);
    if (!scenetest::tapButton(run, "select_btn_red.png") || !s.until("GameLayer"))
        return fail("round 1's button did not start it");
    // The replay's frames count from the round's first frame, the one its scene came in.
    const unsigned long roundStart = run.frame() - 1;
    std::size_t nextTap = 0;
    const int roundFrames = smoke ? kSmokeRoundFrames : kMaxRoundFrames;
    for (int f = 0; f < roundFrames; ++f) {
        while (nextTap < taps.size() && roundStart + taps[nextTap].frame <= run.frame()) {
            const eng::ScriptCommand& c = taps[nextTap++];
            run.tap(std::strtof(c.args[0].c_str(), nullptr), std::strtof(c.args[1].c_str(), nullptr));
        }
        s.frame();
        if (s.changes().back().layer != "GameLayer") break;
    }
    if (smoke) {
        std::printf("%zu frames played, %zu scene changes\n", s.frameMs().size(), s.changes().size());
        return 0;
    }
    if (s.changes().back().layer != "SelectLayer") return fail("round 1's replay did not clear it");
    s.look(kLookFrames);

    const std::vector<double>& frameMs = s.frameMs();
    if (const char* all = std::getenv("FRAME_TIMES_ALL")) {
        if (FILE* f = std::fopen(all, "w")) {
            for (double t : frameMs) std::fprintf(f, "%.3f\n", t);
            std::fclose(f);
        }
    }
    std::printf("window %d x %d, %zu frames\n", o.frameWidth, o.frameHeight, frameMs.size());
    // The first frame is the launch's (the window opens), not a change through a fade.
    std::vector<bool> nearChange(frameMs.size(), false);
    double worstChange = 0;
    for (std::size_t k = 1; k < s.changes().size(); ++k) {
        const std::size_t c = s.changes()[k].frame;
        double worst = 0;
        std::size_t at = 0;
        for (std::size_t i = c > kChangeFrames ? c - kChangeFrames : 1; i < std::min(frameMs.size(), c + kChangeFrames);
             ++i) {
            nearChange[i] = true;
            if (frameMs[i] > worst) worst = frameMs[i], at = i;
        }
        worstChange = std::max(worstChange, worst);
        std::printf("longest frame around the change to %-12s %5.2f ms (frame %zu; the scene came in at %zu)\n",
                    s.changes()[k].layer.c_str(), worst, at, c);
    }
    double worstOther = 0;
    std::size_t worstOtherAt = 0;
    for (std::size_t i = 1; i < frameMs.size(); ++i)
        if (!nearChange[i] && frameMs[i] > worstOther) worstOther = frameMs[i], worstOtherAt = i;
    std::printf("longest frame at a scene change: %.2f ms   target: at most 8 ms\n", worstChange);
    std::printf("longest other frame:             %.2f ms (frame %zu)\n", worstOther, worstOtherAt);
    // No sound device: not quite the desktop program's launch (bench/desktop.sh times that).
    std::printf("first window frame drawn after:  %.1f ms from the start of this program\n", firstFrameMs);
    return 0;
}
