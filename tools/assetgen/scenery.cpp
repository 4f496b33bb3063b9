// Evening sky, sea, distant islands and floating blocks shared by the
// game's backgrounds.
#include <cmath>

#include "paint.h"
#include "pictures.h"
#include "sprites.h"

namespace gen {

// Translates before scaling, so x and y stay in the caller's units and only the sprite's own
// coordinates are multiplied. At (95, 118) with s = 2, the sprite's point (10, 10) lands on (115,
// 138). The save and restore pair keeps the transform and any state set by f from reaching later
// drawing.
void placed(cairo_t* cr, double x, double y, double s, const std::function<void(cairo_t*)>& f) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    f(cr);
    cairo_restore(cr);
}

// The main gradient runs from the top edge to the horizon. When the canvas reaches further down, a
// second one fills the rest, which paintSea usually covers afterwards.
void paintSky(cairo_t* cr, double w, double h, double horizon) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(p, 0.00, 0x22 / 255.0, 0x1f / 255.0, 0x52 / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 0.38, 0x5e / 255.0, 0x3a / 255.0, 0x86 / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 0.70, 0xd8 / 255.0, 0x66 / 255.0, 0x6e / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 0.90, 0xff / 255.0, 0x9a / 255.0, 0x5a / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1.00, 0xff / 255.0, 0xcf / 255.0, 0x82 / 255.0);
    cairo_set_source(cr, p);
    // The context holds its own reference after cairo_set_source, so ours can be dropped before
    // the fill.
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, 0, 0, w, std::min(h, horizon));
    cairo_fill(cr);
    // a few early stars high up
    Rng rng(0x57A25u + static_cast<unsigned>(w));
    // One star per 18 points of width, 17 for a width of 320, kept in the top 32 percent of the
    // sky. The seed depends on the width alone, so equally wide skies draw the same random
    // sequence.
    for (int i = 0; i < static_cast<int>(w / 18); ++i) {
        double x = rng.range(0, w), y = rng.range(0, horizon * 0.32);
        double r = rng.range(0.4, 1.1);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        setColor(cr, hex(0xfff6d0, 0.5 + 0.5 * rng.uniform()));
        cairo_fill(cr);
    }
    if (h > horizon) {
        cairo_rectangle(cr, 0, horizon, w, h - horizon);
        vgrad(cr, horizon, h, hex(0xd86a5a), hex(0x2a2f6a));
        cairo_fill(cr);
    }
}

// The halo goes down first and fades to fully transparent at 3.2 radii, exactly where its circle
// ends, so no edge shows. The solid disc then covers the halo's bright centre.
void paintSun(cairo_t* cr, double x, double y, double r) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, r * 0.8, x, y, r * 3.2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.85, 0.5, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.6, 0.3, 0.0);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    cairo_arc(cr, x, y, r * 3.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    vgrad(cr, y - r, y + r, hex(0xfff2b0), hex(0xff9a40));
    cairo_fill(cr);
}

namespace {

void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    static const double bumps[][3] = {{-1.0, 0.1, 0.55}, {-0.45, -0.25, 0.75}, {0.25, -0.35, 0.85},
                                      {0.9, -0.05, 0.6},  {1.4, 0.15, 0.42}};
    // Circles and base bar form one path and are filled once. Under cairo's default winding rule,
    // overlaps do not get denser, as they would if each translucent circle were filled separately.
    // Each new sub path stops the arcs from being joined by straight lines.
    cairo_new_path(cr);
    for (auto& b : bumps) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + b[0] * s, y + b[1] * s, b[2] * s, 0, 2 * M_PI);
    }
    cairo_rectangle(cr, x - 1.2 * s, y, 2.8 * s, 0.45 * s);
    vgrad(cr, y - 1.2 * s, y + 0.5 * s, hex(0xffd6b0, alpha), hex(0xc8708a, alpha));
    cairo_fill(cr);
}

}  // namespace

void paintClouds(cairo_t* cr, double w, double yTop, double yBottom, unsigned seed, double alpha) {
    Rng rng(seed);
    // The width is divided into n equal slots with one cloud in the middle 80 percent of each,
    // which spreads them evenly. A width of 320 gives 2 slots of 160, so the first centre lies
    // between 16 and 144. yTop and yBottom limit the centres, not the outlines.
    int n = std::max(2, static_cast<int>(w / 110));
    for (int i = 0; i < n; ++i) {
        double x = (i + rng.range(0.1, 0.9)) * w / n;
        double y = rng.range(yTop, yBottom);
        cloud(cr, x, y, rng.range(10, 18), alpha);
    }
}

void paintSea(cairo_t* cr, double x0, double w, double horizon, double bottom, unsigned seed,
              double period) {
    cairo_rectangle(cr, x0, horizon, w, bottom - horizon);
    vgrad3(cr, horizon, bottom, hex(0xf0907a), 0.25, hex(0x9a5a8a), hex(0x283a7a));
    cairo_fill(cr);
    // glints and wave streaks; drawn again one period away so the strip tiles
    Rng rng(seed);
    // Density is one streak per 320 square points: 949 x 120 gives 355.
    int n = static_cast<int>(w * (bottom - horizon) / 320);
    for (int i = 0; i < n; ++i) {
        double t = rng.uniform();
        // Squaring t crowds the streaks towards the horizon, which reads as distance. With 120
        // points of sea, t = 0.5 puts the streak 31 points down rather than 60. The same t makes
        // near streaks longer, thicker and fainter.
        double y = horizon + 2 + t * t * (bottom - horizon - 4);
        double x = x0 + rng.range(0, w);
        double len = 4 + t * 22 * rng.range(0.5, 1.0);
        double a = 0.22 + 0.35 * (1 - t);
        bool warm = rng.uniform() < 0.5;
        // With a non-zero period, a streak cut by one edge continues at the other: with period
        // 949, one from 942 to 952 also appears from -7 to 3. The random values are drawn before
        // this loop so that the copies match; drawing them inside it would break the seam.
        for (double shift : {0.0, -period, period}) {
            if (period == 0 && shift != 0) continue;
            cairo_move_to(cr, x + shift - len / 2, y);
            cairo_line_to(cr, x + shift + len / 2, y);
        }
        setColor(cr, warm ? hex(0xffd0a0, a) : hex(0xb0c0ff, a * 0.8));
        cairo_set_line_width(cr, 0.8 + t * 1.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void paintIslands(cairo_t* cr, double w, double horizon, unsigned seed, double period) {
    Rng rng(seed);
    int n = std::max(2, static_cast<int>(w / 190));
    // The lighter, larger far layer is painted first, so the darker near layer overlaps it. The
    // near islands are also moved 70 points right to keep the two rows from lining up.
    for (int layer = 0; layer < 2; ++layer) {
        Rgb c = layer == 0 ? hex(0x8a5a8e) : hex(0x5a3a6e);
        for (int i = 0; i < n; ++i) {
            double cx = (i + rng.range(0.2, 0.8)) * w / n + layer * 70;
            double hw = rng.range(30, 70) * (layer ? 0.8 : 1.1);
            double hh = rng.range(14, 34) * (layer ? 0.7 : 1.0);
            for (double shift : {0.0, -period, period}) {
                if (period == 0 && shift != 0) continue;
                double x = cx + shift;
                // The base dips half a point below the horizon. The callers paint the sea
                // afterwards, which covers that strip and leaves no gap between land and water.
                cairo_move_to(cr, x - hw, horizon + 0.5);
                cairo_curve_to(cr, x - hw * 0.6, horizon - hh * 0.3, x - hw * 0.4, horizon - hh,
                               x - hw * 0.05, horizon - hh);
                cairo_curve_to(cr, x + hw * 0.3, horizon - hh, x + hw * 0.5, horizon - hh * 0.5,
                               x + hw, horizon + 0.5);
                cairo_close_path(cr);
                setColor(cr, c);
                cairo_fill(cr);
                if (layer == 1 && i % 2 == 0) {
                    // a palm tree on the near islands
                    double px = x - hw * 0.05, py = horizon - hh + 1;
                    cairo_move_to(cr, px, py);
                    cairo_curve_to(cr, px + 1, py - 6, px + 3, py - 10, px + 2, py - 14);
                    setColor(cr, c);
                    cairo_set_line_width(cr, 1.6);
                    cairo_stroke(cr);
                    for (int k = 0; k < 5; ++k) {
                        // Five fronds fan out in steps of 45 degrees over the upper half circle: k
                        // = 0 points left, k = 2 up and k = 4 right.
                        double a = -M_PI + k * M_PI / 4;
                        cairo_move_to(cr, px + 2, py - 14);
                        cairo_curve_to(cr, px + 2 + 5 * std::cos(a), py - 17 + 3 * std::sin(a),
                                       px + 2 + 8 * std::cos(a), py - 12 + 4 * std::sin(a),
                                       px + 2 + 9 * std::cos(a), py - 10 + 5 * std::sin(a));
                        cairo_set_line_width(cr, 1.4);
                        cairo_stroke(cr);
                    }
                }
            }
        }
    }
}

// The fixed sky behind the course: 320 x 488, its bottom 80 points above the
// screen's bottom. The horizon lies 120 points above its bottom edge, where
// the scrolling sea of game_back_all takes over.
void paintGameBack(cairo_t* cr) {
    // The horizon comes to y = 368, and both cloud bands keep their centres above it. The lower
    // band is fainter and uses another seed, so it does not repeat the upper one.
    const double w = 320, h = 488, horizon = h - 120;
    paintSky(cr, w, h, horizon);
    paintSun(cr, 212, horizon - 6, 24);
    paintClouds(cr, w, 150, 300, 0xC10D, 0.85);
    paintClouds(cr, w, 250, 330, 0xC10E, 0.6);
}

// The scrolling far scenery: 949 x 240, seamless where copies meet. Sea from
// the horizon (120 from the top) down, islands above it, clear sky elsewhere.
void paintGameBackAll(cairo_t* cr) {
    const double w = 949, h = 240, horizon = 120;
    // The picture's width is also passed as the period, which makes islands and streaks continue
    // across the joint. If the width changes, both must change together.
    paintIslands(cr, w, horizon, 0x151A, w);
    paintSea(cr, 0, w, horizon, h, 0x5EA, w);
    // a sailing boat far out
    for (double x : {610.0, 610.0 - w}) {
        cairo_move_to(cr, x - 9, horizon + 6);
        cairo_line_to(cr, x + 9, horizon + 6);
        cairo_line_to(cr, x + 6, horizon + 9);
        cairo_line_to(cr, x - 6, horizon + 9);
        cairo_close_path(cr);
        setColor(cr, hex(0x4a2a5a));
        cairo_fill(cr);
        cairo_move_to(cr, x, horizon + 5);
        cairo_line_to(cr, x, horizon - 12);
        cairo_line_to(cr, x + 8, horizon + 4);
        cairo_close_path(cr);
        setColor(cr, hex(0xffe6c8));
        cairo_fill(cr);
    }
}

void paintBlockAt(cairo_t* cr, double x, double y, int w, int h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The clip keeps drawBlock inside w x h, whatever it paints beyond its edges. It is set inside
    // the save and restore pair, since a cairo clip can otherwise only shrink.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    drawBlock(cr, w, h);
    cairo_restore(cr);
}

}  // namespace gen
