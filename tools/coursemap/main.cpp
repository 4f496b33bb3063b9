// coursemap: one wide PNG of a round's course, drawn by the game's renderer (the course is
// photographed screen by screen as it would scroll, and the screens are put side by side),
// with a replay's path over it: the player's position every frame, and a mark at each tap.
//
//   coursemap --round 7 [--replay replays/round07.script] --out round07.png
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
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

const char kUsage[] = "usage: coursemap --round N [--replay FILE] --out FILE.png\n";

int usage(const std::string& msg) {
    std::fprintf(stderr, "coursemap: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

void dot(SDL_Surface* s, int x, int y, int r, Uint32 colour) {
    SDL_Rect rect{x - r, y - r, 2 * r + 1, 2 * r + 1};
    SDL_FillRect(s, &rect, colour);
}

}  // namespace

int main(int argc, char** argv) {
    std::string roundText, replay, out;
    CLI::App app("one wide picture of a round's course, with a replay's path", "coursemap");
    app.set_help_flag();
    auto* help = app.add_flag("-h,--help", "show the usage and exit");
    app.add_option("--round", roundText, "the round, 1 to 20");
    app.add_option("--replay", replay, "a replay script whose path is drawn");
    app.add_option("--out", out, "the PNG to write");
    app.allow_extras();
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A value can only be missing after the last argument.
        return usage(last.rfind("--", 0) == 0 ? "missing value after " + last : std::string(e.what()));
    }
    if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
        const std::string& first = extras.front();
        return usage((first == last ? "missing value after " : "unknown argument ") + first);
    }
    if (help->count() > 0) {
        std::printf("%s", kUsage);
        return 0;
    }
    // A whole number only: "7x" is no round.
    char* end = nullptr;
    const long given = roundText.empty() ? 0 : std::strtol(roundText.c_str(), &end, 10);
    if (given < 1 || given > 20 || (end && *end)) return usage("--round needs 1 to 20");
    const int round = int(given);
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
