// coursemap: one wide PNG of a round's course, drawn by the game's renderer (the course is
// photographed screen by screen as it would scroll, and the screens are put side by side),
// with a replay's path over it: the player's position every frame, and a mark at each tap.
//
//   coursemap --round 7 [--replay replays/round07.script] --out round07.png
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "Haikei.h"
#include "OffscreenRun.h"
#include "RoundPlay.h"
#include "engine/Director.h"
#include "engine/Host.h"

namespace {

/// The design area the map is drawn at: one pixel per point (the "normal" pictures).
constexpr int kScreenW = 320, kScreenH = 568;
/// Course y = 0 stands this far above the bottom of the screen.
constexpr int kCourseBase = 80;
/// A replay is not followed past this many frames.
constexpr unsigned long kMaxFrames = 20000;

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* p) : s(p) {}
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

int usage(const char* msg) {
    std::fprintf(stderr, "coursemap: %s\nusage: coursemap --round N [--replay FILE] --out FILE.png\n", msg);
    return 2;
}

void dot(SDL_Surface* s, int x, int y, int r, Uint32 colour) {
    SDL_Rect rect{x - r, y - r, 2 * r + 1, 2 * r + 1};
    SDL_FillRect(s, &rect, colour);
}

}  // namespace

int main(int argc, char** argv) {
    int round = 0;
    std::string replay, out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        if (a == "--round")
            round = std::atoi(argv[++i]);
        else if (a == "--replay")
            replay = argv[++i];
        else if (a == "--out")
            out = argv[++i];
        else
            return usage(("unknown argument " + a).c_str());
    }
    if (round < 1 || round > 20) return usage("--round needs 1 to 20");
    if (out.empty()) return usage("--out is needed");
    std::vector<unsigned long> taps;
    if (!replay.empty() && !readTaps(replay, taps)) return usage(("cannot read " + replay).c_str());

    RoundPlay play(round);
    play.step();
    Haikei* course = play.course();
    if (!course) return usage("the round did not start");
    const int width = course->getGoalX() + 200 + 40;

    // Only the backgrounds and the course: the HUD, the bottom panel and the buttons go.
    GameLayer* layer = GameLayer::getInstance();
    for (eng::Node* child : layer->getChildren())
        if (child != course && child->getLocalZOrder() > -2) child->setVisible(false);

    std::string dir = (std::filesystem::temp_directory_path() / "coursemap-XXXXXX").string();
    if (!mkdtemp(&dir[0])) return usage("cannot make a temporary directory");
    Surface map(SDL_CreateRGBSurfaceWithFormat(0, width, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!map.s) return usage(SDL_GetError());
    const float startX = course->getPositionX();
    for (int x = 0; x < width; x += kScreenW) {
        course->setPositionX(startX - float(x));
        std::string shot = dir + "/screen.png";
        if (!play.run().screenshot(shot)) return usage("cannot take a screenshot");
        Surface screen(IMG_Load(shot.c_str()));
        if (!screen.s) return usage(IMG_GetError());
        SDL_Rect to{x, 0, screen.s->w, screen.s->h};
        SDL_BlitSurface(screen.s, nullptr, map.s, &to);
    }
    std::filesystem::remove_all(dir);
    course->setPositionX(startX);

    // The path: play the taps and mark where the player is each frame.
    const Uint32 path = SDL_MapRGB(map.s->format, 255, 40, 40);
    const Uint32 tapMark = SDL_MapRGB(map.s->format, 255, 230, 0);
    const Uint32 goalMark = SDL_MapRGB(map.s->format, 40, 255, 80);
    auto toMap = [](float cx, float cy, int& px, int& py) {
        px = int(cx);
        py = kScreenH - kCourseBase - int(cy);
    };
    if (!replay.empty()) {
        std::size_t next = 0;
        while (play.obs().frame < kMaxFrames && play.obs().state == 1) {
            unsigned long f = play.obs().frame;
            bool tap = next < taps.size() && taps[next] == f;
            if (tap) ++next;
            play.step(tap);
            RoundObs o = play.obs();
            int px, py;
            toMap(o.x, o.y, px, py);
            dot(map.s, px, py, tap ? 3 : 1, tap ? tapMark : path);
        }
        RoundObs o = play.obs();
        int px, py;
        toMap(o.x, o.y, px, py);
        dot(map.s, px, py, 4, o.state == 3 ? goalMark : path);
        std::printf("round %d: %s at frame %lu\n", round, o.state == 3 ? "goal" : "not cleared", o.frame);
    }
    if (IMG_SavePNG(map.s, out.c_str()) != 0) return usage(IMG_GetError());
    std::printf("wrote %s (%d x %d)\n", out.c_str(), width, kScreenH);
    return 0;
}
