/*
 * Turns clear rates per round into a PNG line chart drawn with cairo. The rates wait in a map
 * sorted by round, so the lines run from left to right without further sorting. write() has draw()
 * make the whole picture and then frees the font state that drawing built up. draw() lays down
 * grid and labels first and the lines with their dots over them, placing everything through one
 * pair of mappings from round and rate to pixels.
 */
#include "MeterPlot.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 860, kHeight = 460;
// The right margin holds the legend. The plot itself gets 860 - 60 - 170 = 630 by 460 - 44 - 50 =
// 366 pixels.
constexpr double kLeft = 60, kRight = 170, kTop = 44, kBottom = 50;
constexpr double kLineWidth = 2.2, kGridWidth = 1, kDot = 3.5, kTick = 4;
constexpr double kFontSize = 13;
/// The face tools/deps.sh installs (fonts-dejavu-core).
constexpr const char* kFont = "DejaVu Sans";

struct Colour {
    double r, g, b;
};
constexpr Colour rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
constexpr Colour kPaper = rgb(255, 255, 255), kInk = rgb(50, 50, 50), kGrid = rgb(228, 228, 228),
                 kGridHalf = rgb(190, 190, 190);
// Taken in turn by the spreads; a fifth spread starts again with the first colour.
constexpr Colour kLines[] = {rgb(46, 140, 64), rgb(217, 115, 13), rgb(191, 31, 38), rgb(51, 77, 204)};

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Colour& c) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

/// A one-pixel rule along whole pixels, so it stays sharp.
void rule(cairo_t* cr, double x0, double y0, double x1, double y1, const Colour& c) {
    // A stroke spreads half its width to each side of its path: a one-pixel line at 227 would blur
    // over two rows, at 227.5 it fills exactly one.
    auto px = [](double v) { return static_cast<double>(static_cast<long>(v)) + 0.5; };
    line(cr, px(x0), px(y0), px(x1), px(y1), kGridWidth, c);
}

/// Text with its left (align 0), middle (0.5) or right (1) end at x and its baseline at y.
void text(cairo_t* cr, double x, double y, const std::string& s, double align) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    setColour(cr, kInk);
    cairo_move_to(cr, x - e.x_advance * align, y);
    cairo_show_text(cr, s.c_str());
}

}  // namespace

bool MeterPlot::write(const std::string& path) const {
    // draw() has let go of its surface and context when it returns; the cairo reset below may only
    // run with no cairo object left.
    const bool ok = draw(path);
    // The font's caches, in cairo and in fontconfig, go with the plot: nothing else in this
    // process draws text.
    cairo_debug_reset_static_data();
    FcFini();
    return ok;
}

bool MeterPlot::draw(const std::string& path) const {
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
    std::unique_ptr<cairo_t, ContextFree> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    // cairo_create() gives a context in an error state, not null, even for a failed surface, so
    // this one test covers both.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
    setColour(cr, kPaper);
    cairo_paint(cr);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);

    const int first = rates_.empty() ? 1 : rates_.begin()->first;
    const int last = rates_.empty() ? 1 : rates_.rbegin()->first;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // With rounds 1 to 8, round 3 lies at 60 + 630 * 2 / 7 = 240. A single round, or none, would
    // divide by zero and goes to the middle instead.
    auto xOf = [&](int round) {
        return last == first ? kLeft + plotW / 2 : kLeft + plotW * double(round - first) / double(last - first);
    };
    auto yOf = [&](double rate) { return kTop + plotH * (1 - rate); };

    // Grid and axes.
    for (int p = 0; p <= 100; p += 10) {
        rule(cr, kLeft, yOf(p / 100.0), kLeft + plotW, yOf(p / 100.0), p % 50 == 0 ? kGridHalf : kGrid);
        text(cr, kLeft - 8, yOf(p / 100.0) + 5, std::to_string(p) + "%", 1);
    }
    for (int r = first; r <= last; ++r) {
        rule(cr, xOf(r), kTop + plotH, xOf(r), kTop + plotH + kTick, kGridHalf);
        text(cr, xOf(r), kTop + plotH + 20, std::to_string(r), 0.5);
    }
    text(cr, kLeft + plotW / 2, kHeight - 8, "round", 0.5);
    text(cr, kLeft, kTop - 18, "Clear rate of each round's replay with every tap moved by a normal offset of sigma frames",
         0);

    // One line per spread, with a dot per round, and its legend.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t k = 0; k < sigmas_.size(); ++k) {
        const Colour& c = kLines[k % (sizeof kLines / sizeof kLines[0])];
        // The previous pass's legend changed colour and width, so both are set again. The dots
        // filled below use this colour too.
        setColour(cr, c);
        cairo_set_line_width(cr, kLineWidth);
        bool have = false;
        for (const auto& [round, rates] : rates_) {
            // A round with too few rates is left out, and the line joins its neighbours directly.
            if (k >= rates.size()) continue;
            (have ? cairo_line_to : cairo_move_to)(cr, xOf(round), yOf(rates[k]));
            have = true;
        }
        cairo_stroke(cr);
        for (const auto& [round, rates] : rates_)
            if (k < rates.size()) {
                // Without a new sub-path the arc would be joined to the previous dot, and the fill
                // would cover the space between them.
                cairo_new_sub_path(cr);
                cairo_arc(cr, xOf(round), yOf(rates[k]), kDot, 0, 6.283185307179586);
            }
        cairo_fill(cr);
        const double ly = kTop + 20 + 22 * double(k);
        line(cr, kLeft + plotW + 20, ly - 5, kLeft + plotW + 44, ly - 5, kLineWidth, c);
        char label[64];
        // Milliseconds at 60 frames a second: a sigma of 3 gives "sigma 3 (50 ms)".
        std::snprintf(label, sizeof label, "sigma %g (%.0f ms)", sigmas_[k], sigmas_[k] * 1000 / 60);
        text(cr, kLeft + plotW + 50, ly, label, 0);
    }
    cairo_surface_flush(surface.get());
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
