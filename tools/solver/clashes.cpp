// Checks that the game kills only on what the player can see touch. It plays the meter's trials
// of the rounds (every tap of the replay moved by a normal offset, as `solver --meter` does) and
// at the frame of every side clash reads the scene dump: where the player's picture and the
// picture of what it ran into are drawn. It measures the gap between their outlines from the
// alpha of the PNGs themselves (both resolutions), not their boxes. On every frame of every
// replay where the player runs on a block it also measures how far the drawn feet are from the
// block's drawn top.
//
//   clashes (--all | --round N) [--trials T] [--sigma S]... [--seed S] [--limit P] [--shots DIR]
//
// Exit status 1 when any clash has a gap, or any foot is off the drawn top, of more than --limit
// points (1 by default).
#include <box2d/box2d.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Haikei.h"
#include "Meter.h"
#include "OffscreenRun.h"
#include "RoundPlay.h"
#include "Rounds.h"
#include "engine/PngReader.h"

#ifndef BLAZE_SOURCE_DIR
#define BLAZE_SOURCE_DIR "."
#endif

namespace {

using nlohmann::json;

/// The measuring grid: half a point, the Retina pixel.
constexpr double kCell = 0.5;
/// Alpha from which a pixel counts as drawn.
constexpr int kOpaque = 128;
/// How far the search for the other outline reaches (points).
constexpr double kReach = 12.0;
/// Ground blocks reach this far below the course (points); dolls stand on something.
constexpr float kBlockBottomBelow = -150.0f;

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> alpha;
    bool ok() const { return w > 0; }
    int at(int x, int y) const { return alpha[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

/// A picture as a resolution holds it (cached).
const Picture& picture(const std::string& resolution, const std::string& name) {
    static std::map<std::string, Picture> cache;
    const std::string path = std::string(BLAZE_SOURCE_DIR) + "/Resources/" + resolution + "/" + name;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    Picture p;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::Pixels px;
    if (!bytes.empty() && eng::PngReader::read(bytes.data(), bytes.size(), 4096, px)) {
        p.w = px.width;
        p.h = px.height;
        p.alpha.resize(std::size_t(p.w) * std::size_t(p.h));
        for (std::size_t i = 0; i < p.alpha.size(); ++i) p.alpha[i] = px.rgba[i * 4 + 3];
    } else {
        std::fprintf(stderr, "clashes: cannot read %s\n", path.c_str());
    }
    return cache.emplace(path, std::move(p)).first->second;
}

/// A sprite as drawn: its picture and its rectangle in design points (unrotated).
struct Drawn {
    std::string file;
    double left = 0, bottom = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double top() const { return bottom + height; }
};

Drawn drawnOf(const json& n) {
    Drawn d;
    d.file = n.value("picture", "");
    const double sx = n["scale"][0].get<double>(), sy = n["scale"][1].get<double>();
    d.width = n["size"][0].get<double>() * sx;
    d.height = n["size"][1].get<double>() * sy;
    d.left = n["world"][0].get<double>() - n["anchor"][0].get<double>() * d.width;
    d.bottom = n["world"][1].get<double>() - n["anchor"][1].get<double>() * d.height;
    return d;
}

void collect(const json& n, std::vector<json>& out) {
    if (n.contains("picture")) out.push_back(n);
    if (n.contains("children"))
        for (const json& c : n["children"]) collect(c, out);
}

/// Whether the picture of `d` is drawn at the design point (x, y).
bool drawnAt(const Drawn& d, const std::string& resolution, double x, double y) {
    const Picture& p = picture(resolution, d.file);
    if (!p.ok() || x < d.left || x >= d.right() || y < d.bottom || y >= d.top()) return false;
    const int px = int((x - d.left) / d.width * p.w);
    const int py = int((d.top() - y) / d.height * p.h);
    if (px < 0 || py < 0 || px >= p.w || py >= p.h) return false;
    return p.at(px, py) >= kOpaque;
}

/// The gap (points) between the outline of `a` and the outlines of `others`: 0 when they touch
/// or overlap, kReach when none is within reach.
double gapBetween(const Drawn& a, const std::vector<Drawn>& others, const std::string& resolution) {
    const double x0 = a.left - kReach, y0 = a.bottom - kReach;
    const int nx = int((a.width + 2 * kReach) / kCell) + 1, ny = int((a.height + 2 * kReach) / kCell) + 1;
    std::vector<char> mine(std::size_t(nx) * std::size_t(ny), 0), theirs(mine.size(), 0);
    bool any = false;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = x0 + (i + 0.5) * kCell, y = y0 + (j + 0.5) * kCell;
            const std::size_t k = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            mine[k] = drawnAt(a, resolution, x, y);
            for (const Drawn& o : others)
                if (drawnAt(o, resolution, x, y)) {
                    theirs[k] = 1;
                    any = true;
                    break;
                }
        }
    if (!any) return kReach;
    double best = kReach;
    const int r = int(kReach / kCell);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (!mine[std::size_t(j) * std::size_t(nx) + std::size_t(i)]) continue;
            for (int dj = -r; dj <= r; ++dj)
                for (int di = -r; di <= r; ++di) {
                    const int u = i + di, v = j + dj;
                    if (u < 0 || v < 0 || u >= nx || v >= ny) continue;
                    if (!theirs[std::size_t(v) * std::size_t(nx) + std::size_t(u)]) continue;
                    // Cells side by side touch: the gap is the distance between them less a cell.
                    const double d = std::max(0.0, std::hypot(di, dj) - 1.0) * kCell;
                    best = std::min(best, d);
                }
        }
    return best;
}

struct Clash {
    int round = 0;
    double sigma = 0;
    int trial = 0;
    unsigned long frame = 0;
    std::string what, playerPicture, obstaclePicture;
    double gap[2][2] = {{0, 0}, {0, 0}};  // [before the clash, at it][Retina, normal]
    double before() const { return std::max(gap[0][0], gap[0][1]); }
    double at() const { return std::max(gap[1][0], gap[1][1]); }
    /// The contact is found from the positions at the end of the frame before (a contact that
    /// begins as the step starts) or within the clash frame's step (at the time of impact): the
    /// pictures must touch on one of those two drawings.
    double worst() const { return std::min(before(), at()); }
};

const char* const kResolutions[2] = {"Retina", "normal"};

/// The solid body the player ran into this frame (the side contact), or null.
b2Body* clashedBody(Haikei* h) {
    for (b2ContactEdge* ce = h->getPlayerBody()->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        const b2Vec2 n = ce->contact->GetManifold()->localNormal;
        if (std::fabs(n.x) >= 0.01f) return ce->other;
    }
    return nullptr;
}

/// A solid body as the course holds it: what it is and its edges (course points).
struct Obstacle {
    std::string what;
    double left = 0, right = 0, top = 0;
};

Obstacle obstacleOf(Haikei* h, b2Body* body) {
    const auto& springs = h->getSpringBodies();
    const b2AABB box = body->GetFixtureList()->GetAABB(0);
    const float r = body->GetFixtureList()->GetShape()->m_radius;
    Obstacle o;
    o.left = (box.lowerBound.x + r) * Haikei::kPtm;
    o.right = (box.upperBound.x - r) * Haikei::kPtm;
    o.top = (box.upperBound.y - r) * Haikei::kPtm;
    const bool spring = std::find(springs.begin(), springs.end(), body) != springs.end();
    o.what = spring ? "spring" : box.lowerBound.y * Haikei::kPtm < kBlockBottomBelow ? "block" : "doll";
    return o;
}

/// Pictures of the obstacle: a doll's or spring's sprite, or the tiles of a block.
std::vector<Drawn> picturesOf(Haikei* h, const Obstacle& o, const std::vector<json>& nodes) {
    const double courseX = h->getPositionX(), courseY = h->getPositionY();
    std::vector<Drawn> out;
    for (const json& n : nodes) {
        const std::string file = n.value("picture", "");
        const bool kind = o.what == "spring"  ? file.rfind("bane_", 0) == 0
                          : o.what == "block" ? file.rfind("block_", 0) == 0
                                              : file == "hurdle_daruma.png";
        if (!kind) continue;
        Drawn d = drawnOf(n);
        // In course points: the picture belongs to the body it is drawn over.
        const double l = d.left - courseX, rr = d.right() - courseX, t = d.top() - courseY;
        if (rr <= o.left + 0.5 || l >= o.right - 0.5) continue;
        if (o.what != "block" && std::fabs(t - o.top) > 12) continue;
        out.push_back(d);
    }
    return out;
}

const json* playerNode(const std::vector<json>& nodes) {
    for (const json& n : nodes)
        if (n.value("class", "") == "Player") return &n;
    return nullptr;
}

std::vector<json> sceneNodes(RoundPlay& p) {
    std::vector<json> nodes;
    collect(json::parse(p.run().dump()), nodes);
    return nodes;
}

/// Plays `taps` and measures the clash, if the play ends in one: on the clash frame (the
/// physics has moved the player to the time of impact) and on the frame before.
bool measureClash(RoundPlay& p, const std::vector<unsigned long>& taps, Clash& c) {
    p.replay(taps, 60UL * 90);
    if (p.state() != Haikei::kMissed) return false;
    b2Body* body = clashedBody(p.course());
    if (!body) return false;
    const Obstacle o = obstacleOf(p.course(), body);
    if (std::getenv("CLASHES_DEBUG")) {
        const b2Vec2 pb = p.course()->getPlayerBody()->GetPosition();
        const b2Vec2 v = p.course()->getPlayerBody()->GetLinearVelocity();
        std::fprintf(stderr, "clash frame %lu: player centre (%.2f, %.2f) v (%.2f, %.2f); %s left %.1f right %.1f top %.1f\n",
                     p.frame() - 1, pb.x * 32, pb.y * 32, v.x, v.y, o.what.c_str(), o.left, o.right, o.top);
    }
    c.what = o.what;
    c.frame = p.frame() - 1;
    for (int when = 0; when < 2; ++when) {
        if (when == 0) p.replay(taps, c.frame);
        const std::vector<json> nodes = sceneNodes(p);
        const json* pn = playerNode(nodes);
        if (!pn) return false;
        const Drawn me = drawnOf(*pn);
        const std::vector<Drawn> them = picturesOf(p.course(), o, nodes);
        if (when == 0) {
            c.playerPicture = me.file;
            c.obstaclePicture = them.empty() ? "" : them.front().file;
        }
        for (int k = 0; k < 2; ++k) c.gap[when][k] = gapBetween(me, them, kResolutions[k]);
        if (when == 0) p.replay(taps, c.frame + 1);
    }
    return true;
}

/// The feet against the block's drawn top on every frame of the replay that runs on a block:
/// the largest distance (points) between the lowest drawn row of the player and the highest
/// drawn row of the block's tiles under it.
double feetOnBlocks(RoundPlay& p, const std::vector<unsigned long>& taps, const std::string& resolution,
                    unsigned long& worstFrame, int& framesOnBlocks) {
    p.restart();
    std::size_t next = 0;
    double worst = 0;
    while (p.state() == Haikei::kPlaying && p.frame() < 60UL * 90) {
        const unsigned long f = p.frame();
        const bool tap = next < taps.size() && taps[next] == f;
        if (tap) ++next;
        p.step(tap);
        Haikei* h = p.course();
        if (h->getInAir() || p.touching() != "block") continue;
        const std::vector<json> nodes = sceneNodes(p);
        const json* pn = playerNode(nodes);
        if (!pn) continue;
        const Drawn me = drawnOf(*pn);
        const Picture& mp = picture(resolution, me.file);
        const double px = mp.w / me.width;  // pixels a point
        // The lowest drawn row of the player, and the columns drawn on it.
        int lowest = -1;
        for (int y = mp.h - 1; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < mp.w; ++x)
                if (mp.at(x, y) >= kOpaque) {
                    lowest = y;
                    break;
                }
        if (lowest < 0) continue;
        const double feet = me.top() - (lowest + 1) / px;
        double blockTop = -1e9;
        for (int x = 0; x < mp.w; ++x) {
            if (mp.at(x, lowest) < kOpaque) continue;
            const double cx = me.left + (x + 0.5) / px;
            for (const json& n : nodes) {
                const std::string file = n.value("picture", "");
                if (file.rfind("block_", 0) != 0) continue;
                const Drawn b = drawnOf(n);
                if (cx < b.left || cx >= b.right()) continue;
                const Picture& bp = picture(resolution, b.file);
                const int bx = int((cx - b.left) / b.width * bp.w);
                for (int y = 0; y < bp.h; ++y)
                    if (bp.at(bx, y) >= kOpaque) {
                        blockTop = std::max(blockTop, b.top() - y / (bp.h / b.height));
                        break;
                    }
            }
        }
        if (blockTop < -1e8) continue;
        ++framesOnBlocks;
        const double off = std::fabs(feet - blockTop);
        if (off > worst) {
            worst = off;
            worstFrame = f;
        }
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("checks that clashes happen where the pictures touch", "clashes");
    int round = 0;
    bool all = false;
    MeterOptions opt;
    opt.sigmas = {2, 3, 4};
    double limit = 1.0;
    std::string shots;
    int shotsMax = 6;
    app.add_option("--round", round, "one round")->check(CLI::Range(1, kRoundCount));
    app.add_flag("--all", all, "every round");
    app.add_option("--trials", opt.trials, "trials per spread")->check(CLI::Range(1, 100000));
    app.add_option("--sigma", opt.sigmas, "spreads of a tap (frames)");
    app.add_option("--seed", opt.seed, "seed of the tap offsets");
    app.add_option("--limit", limit, "largest gap allowed (points)");
    app.add_option("--shots", shots, "write a screenshot of the widest clashes into this directory");
    app.add_option("--shots-max", shotsMax, "how many screenshots");
    CLI11_PARSE(app, argc, argv);
    if (all == (round != 0)) {
        std::fprintf(stderr, "clashes: give --all or --round N\n");
        return 2;
    }
    std::vector<int> rounds;
    for (int r = all ? 1 : round; r <= (all ? kRoundCount : round); ++r) rounds.push_back(r);

    bool bad = false;
    std::vector<Clash> widest;
    std::printf("Gap: between the outlines of the player and what it ran into, the smaller on the frame before the\n"
                "clash and the clash frame (the physics finds the contact from one of them), in either resolution;\n"
                "and on the clash frame alone. Feet: frames running on a block, and the farthest the drawn feet are\n"
                "off its drawn top. All in points.\n");
    std::printf("round  trials  clashes  widest gap (its clash frame, what)    any clash frame  over %.1f  feet: frames  farthest (Retina, normal)\n",
                limit);
    for (int r : rounds) {
        std::vector<unsigned long> taps;
        char file[64];
        std::snprintf(file, sizeof file, "/replays/round%02d.script", r);
        if (!readTaps(std::string(BLAZE_SOURCE_DIR) + file, taps)) return 2;
        RoundPlay p(r);
        int trials = 0, clashes = 0, over = 0;
        double worstAtClash = 0;
        Clash worst;
        for (double sigma : opt.sigmas)
            for (int k = 0; k < opt.trials; ++k) {
                ++trials;
                Clash c;
                c.round = r;
                c.sigma = sigma;
                c.trial = k;
                if (!measureClash(p, jitteredTaps(taps, sigma, opt.seed, r, k), c)) continue;
                ++clashes;
                const double g = c.worst();
                worstAtClash = std::max(worstAtClash, c.at());
                if (g > limit) {
                    ++over;
                    widest.push_back(c);
                }
                if (g >= worst.worst()) worst = c;
            }
        unsigned long feetFrame[2] = {0, 0};
        int onBlocks[2] = {0, 0};
        double feet[2];
        for (int k = 0; k < 2; ++k) feet[k] = feetOnBlocks(p, taps, kResolutions[k], feetFrame[k], onBlocks[k]);
        std::printf("%5d  %6d  %7d  %5.1f %5.1f %-26s  %5.1f  %6d   %12d  %5.1f %5.1f (frame %lu)\n", r, trials,
                    clashes, worst.worst(), worst.at(), (worst.what + " " + worst.obstaclePicture).c_str(), worstAtClash,
                    over, onBlocks[0], feet[0], feet[1], feetFrame[0]);
        std::fflush(stdout);
        if (over > 0 || feet[0] > limit || feet[1] > limit) bad = true;
    }
    std::sort(widest.begin(), widest.end(),
              [](const Clash& a, const Clash& b) { return a.worst() > b.worst(); });
    for (std::size_t i = 0; i < widest.size() && i < 20; ++i) {
        const Clash& c = widest[i];
        std::printf("  gap %.1f (%.1f/%.1f the frame before, %.1f/%.1f on it): round %d, sigma %g, trial %d, frame %lu, %s (%s) against %s\n",
                    c.worst(), c.gap[0][0], c.gap[0][1], c.gap[1][0], c.gap[1][1], c.round, c.sigma, c.trial, c.frame, c.what.c_str(), c.obstaclePicture.c_str(),
                    c.playerPicture.c_str());
    }
    if (!shots.empty()) {
        // Screenshots of the widest clashes, drawn by the game itself.
        for (std::size_t i = 0; i < widest.size() && int(i) < shotsMax; ++i) {
            const Clash& c = widest[i];
            std::vector<unsigned long> taps;
            char file[64];
            std::snprintf(file, sizeof file, "/replays/round%02d.script", c.round);
            if (!readTaps(std::string(BLAZE_SOURCE_DIR) + file, taps)) continue;
            const std::vector<unsigned long> moved = jitteredTaps(taps, c.sigma, opt.seed, c.round, c.trial);
            RoundPlay p(c.round);
            p.replay(moved, c.frame + 1);
            char name[256];
            std::snprintf(name, sizeof name, "%s/clash-r%02d-f%lu.png", shots.c_str(), c.round, c.frame);
            p.run().screenshot(name);
            std::printf("  screenshot %s\n", name);
        }
    }
    return bad ? 1 : 0;
}
