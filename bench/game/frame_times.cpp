// Frame times of the real game in a real window (run it under a display, e.g. Xvfb): round 1
// played by its replay to the goal and on through the fade to the next scene, each frame's host
// tick timed on its own. Prints the longest frame within a second of each scene change, the
// longest of the rest, and the time from the start of the program to the end of the first
// window frame.
//
//   frame_times [--smoke] [WIDTH HEIGHT]
//     default 518 x 921: the desktop's window on a 1024-pixel-high display. --smoke plays only
//     the first second, unpaced (a quick check that the program still opens and plays).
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

namespace {

using Clock = std::chrono::steady_clock;

// Frames played after the goal's scene change: the fade and a second of the next scene.
constexpr int kFramesAfterChange = 90;
// Frames around a scene change that count as the change: a second either side (the fade comes
// before the new scene is traced as running).
constexpr unsigned long kChangeFrames = 60;
constexpr int kMaxFrames = 3000;
constexpr int kSmokeFrames = 60;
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
    run.startRound(1);
    std::vector<double> frameMs;
    std::vector<unsigned long> changes;
    std::size_t nextTap = 0;
    int afterGoalChange = -1;
    double firstFrameMs = 0;
    const int maxFrames = smoke ? kSmokeFrames : kMaxFrames;
    for (int f = 0; f < maxFrames && afterGoalChange != 0; ++f) {
        while (nextTap < taps.size() && taps[nextTap].frame <= run.frame()) {
            const eng::ScriptCommand& c = taps[nextTap++];
            run.tap(std::strtof(c.args[0].c_str(), nullptr), std::strtof(c.args[1].c_str(), nullptr));
        }
        const std::size_t traced = run.trace().size();
        const Clock::time_point t0 = Clock::now();
        run.step(1);
        const Clock::time_point t1 = Clock::now();
        if (f == 0) firstFrameMs = ms(t1 - start);
        frameMs.push_back(ms(t1 - t0));
        if (!smoke) std::this_thread::sleep_until(t0 + kFrame);
        for (std::size_t i = traced; i < run.trace().size(); ++i)
            if (run.trace()[i].find("\"type\":\"scene\"") != std::string::npos) {
                changes.push_back(frameMs.size() - 1);
                if (nextTap >= taps.size() && afterGoalChange < 0) afterGoalChange = kFramesAfterChange;
            }
        if (afterGoalChange > 0) --afterGoalChange;
    }
    if (smoke) {
        std::printf("%zu frames played\n", frameMs.size());
        return frameMs.size() == std::size_t(kSmokeFrames) ? 0 : 1;
    }
    if (changes.size() < 2 || afterGoalChange != 0) {
        std::fprintf(stderr, "frame_times: the round did not end in a scene change\n");
        return 1;
    }
    // The first frames are the start-up (the title the launch built is let go, the round the
    // program asked for directly is first drawn), not a change through a fade.
    constexpr std::size_t kStartFrames = 5;
    changes.erase(changes.begin());
    double worstChange = 0, worstOther = 0;
    std::size_t worstChangeAt = 0, worstOtherAt = 0;
    for (std::size_t i = kStartFrames; i < frameMs.size(); ++i) {
        bool nearChange = false;
        for (unsigned long c : changes) nearChange = nearChange || (i + kChangeFrames > c && i < c + kChangeFrames);
        double& worst = nearChange ? worstChange : worstOther;
        if (frameMs[i] > worst) {
            worst = frameMs[i];
            (nearChange ? worstChangeAt : worstOtherAt) = i;
        }
    }
    std::printf("window %d x %d, %zu frames, the goal's scene change at frame %lu\n", o.frameWidth, o.frameHeight,
                frameMs.size(), changes.empty() ? 0ul : changes.front());
    std::printf("longest frame at a scene change: %.2f ms (frame %zu)   target: at most 8 ms\n", worstChange,
                worstChangeAt);
    std::printf("longest other frame:             %.2f ms (frame %zu)\n", worstOther, worstOtherAt);
    // No sound device and no title first: not the desktop program's launch.
    std::printf("first window frame drawn after:  %.1f ms from the start of this program\n", firstFrameMs);
    return 0;
}
