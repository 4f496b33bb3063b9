/*
 * Draws clear rates per round as a line chart on an SDL surface and saves it as a PNG.
 * MeterPlot::write maps rounds and rates to pixels, then has Canvas paint the grid, the labels,
 * and each spread's line, dots and legend entry. Lines and dots both go through Canvas::cover,
 * which blends a colour by how much of each pixel a shape covers. Later drawing lands on top of
 * earlier drawing, so the order of the steps shows in the picture.
 */
#include "MeterPlot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWidth = 860, kHeight = 460;
// The margins leave a plot area of 630 by 366 pixels; the wide right one holds the legend.
constexpr double kLeft = 60, kRight = 170, kTop = 44, kBottom = 50;
constexpr double kLineHalfWidth = 1.1, kDot = 3.5;
constexpr int kFontSize = 13;
/// The face tools/deps.sh installs (fonts-dejavu-core).
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Colour {
    Uint8 r, g, b;
};
const Colour kInk{50, 50, 50}, kGrid{228, 228, 228}, kGridHalf{190, 190, 190};
const Colour kLines[] = {{46, 140, 64}, {217, 115, 13}, {191, 31, 38}, {51, 77, 204}};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct FontFree {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

/// A white RGB canvas with smooth (coverage-blended) lines and dots.
class Canvas {
public:
    // If the surface cannot be created, get() returns null. The drawing methods do not check for
    // that, so the caller must do so before drawing.
    Canvas() : s_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)) {
        if (s_) SDL_FillRect(s_.get(), nullptr, SDL_MapRGB(s_->format, 255, 255, 255));
    }
    SDL_Surface* get() const { return s_.get(); }

    /// A line from (x0, y0) to (x1, y1), `half` points either side of it.
    void line(double x0, double y0, double x1, double y1, double half, Colour c) {
        // t is the place on the segment nearest the pixel, as a share of its length. Clamping it
        // to 0..1 gives round ends, and a segment of no length is drawn as a dot instead of
        // dividing by zero.
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        cover(std::min(x0, x1) - half - 1, std::min(y0, y1) - half - 1, std::max(x0, x1) + half + 1,
              std::max(y0, y1) + half + 1, c, [&](double px, double py) {
                  double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
                  t = std::clamp(t, 0.0, 1.0);
                  return half + 0.5 - std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
              });
    }
    // Coverage falls from 1 to 0 over one pixel around the edge: with r = 3.5 a pixel centre is
    // full up to distance 3 and empty from 4. The extra pixel in the box keeps that soft rim
    // inside it.
    void dot(double x, double y, double r, Colour c) {
        cover(x - r - 1, y - r - 1, x + r + 1, y + r + 1, c,
              [&](double px, double py) { return r + 0.5 - std::hypot(px - x, py - y); });
    }
    /// Text with its left (align 0), middle (0.5) or right (1) end at x and its baseline-ish
    /// top at y - the font's ascent.
    void text(TTF_Font* font, double x, double y, const std::string& s, double align) {
        if (!font || s.empty()) return;
        Surface t(TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{kInk.r, kInk.g, kInk.b, 255}));
        if (!t) return;
        // A text 40 pixels wide with align 0.5 starts 20 pixels left of x.
        SDL_Rect at{int(std::lround(x - t->w * align)), int(std::lround(y)) - TTF_FontAscent(font), t->w, t->h};
        SDL_BlitSurface(t.get(), nullptr, s_.get(), &at);
    }

private:
    template <class Coverage>
    void cover(double x0, double y0, double x1, double y1, Colour c, Coverage coverage) {
        SDL_Surface* s = s_.get();
        // The box is clipped to the surface, so shapes may reach past its edges without writing
        // outside the pixel memory.
        const int xa = std::max(0, int(x0)), xb = std::min(s->w - 1, int(x1));
        const int ya = std::max(0, int(y0)), yb = std::min(s->h - 1, int(y1));
        for (int y = ya; y <= yb; ++y) {
            // The pitch is in bytes and may include padding, so the row is found with a byte
            // pointer before the cast to 32-bit pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = xa; x <= xb; ++x) {
                // Coverage is sampled at the pixel's centre, hence the half.
                double a = std::clamp(coverage(x + 0.5, y + 0.5), 0.0, 1.0);
                if (a <= 0) continue;
                Uint8 r, g, b;
                SDL_GetRGB(row[x], s->format, &r, &g, &b);
                auto mix = [a](Uint8 from, Uint8 to) { return Uint8(std::lround(from + (to - from) * a)); };
                row[x] = SDL_MapRGB(s->format, mix(r, c.r), mix(g, c.g), mix(b, c.b));
            }
        }
    }
    Surface s_;
};

}  // namespace

bool MeterPlot::write(const std::string& path) const {
    Canvas canvas;
    if (!canvas.get()) return false;
    // SDL_ttf is started only if nobody has done so yet, and it is left running afterwards.
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    // A missing font is not a failure: Canvas::text does nothing with a null font, so the chart is
    // still drawn.
    std::unique_ptr<TTF_Font, FontFree> font(TTF_OpenFont(kFont, kFontSize));
    if (!font) std::fprintf(stderr, "solver: no font at %s; the plot has no labels\n", kFont);
    TTF_Font* f = font.get();

    // The map is ordered by round, so its ends are the lowest and highest. Without rates both
    // become 1 and only an empty chart is drawn.
    const int first = rates_.empty() ? 1 : rates_.begin()->first;
    const int last = rates_.empty() ? 1 : rates_.rbegin()->first;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // For rounds 1 to 10, round 4 lands at 60 + 630 * 3 / 9 = 270. A single round is centred, as
    // the span to divide by would be 0.
    auto xOf = [&](int round) {
        return last == first ? kLeft + plotW / 2 : kLeft + plotW * double(round - first) / double(last - first);
    };
    // Pixel y grows downwards, so the rate is turned over: 1 is at y 44, 0.75 at 135.5 and 0 at
    // 410.
    auto yOf = [&](double rate) { return kTop + plotH * (1 - rate); };

    // Grid and axes.
    for (int p = 0; p <= 100; p += 10) {
        canvas.line(kLeft, yOf(p / 100.0), kLeft + plotW, yOf(p / 100.0), 0.5, p % 50 == 0 ? kGridHalf : kGrid);
        canvas.text(f, kLeft - 8, yOf(p / 100.0) + 5, std::to_string(p) + "%", 1);
    }
    // Every number between the ends gets a tick, including rounds that have no rates.
    for (int r = first; r <= last; ++r) {
        canvas.line(xOf(r), kTop + plotH, xOf(r), kTop + plotH + 4, 0.5, kGridHalf);
        canvas.text(f, xOf(r), kTop + plotH + 20, std::to_string(r), 0.5);
    }
    canvas.text(f, kLeft + plotW / 2, kHeight - 8, "round", 0.5);
    canvas.text(f, kLeft, kTop - 18,
                "Clear rate of each round's replay with every tap moved by a normal offset of sigma frames", 0);

    // One line per spread, with a dot per round, and its legend.
    for (std::size_t k = 0; k < sigmas_.size(); ++k) {
        const Colour& c = kLines[k % (sizeof kLines / sizeof kLines[0])];
        bool have = false;
        double px = 0, py = 0;
        for (const auto& [round, rates] : rates_) {
            // A round with fewer rates than there are spreads is left out of this line, which then
            // joins the rounds on either side.
            if (k >= rates.size()) continue;
            double x = xOf(round), y = yOf(rates[k]);
            if (have) canvas.line(px, py, x, y, kLineHalfWidth, c);
            px = x, py = y, have = true;
        }
        // The dots get a pass of their own so that the line's next segment does not paint over
        // them.
        for (const auto& [round, rates] : rates_)
            if (k < rates.size()) canvas.dot(xOf(round), yOf(rates[k]), kDot, c);
        const double ly = kTop + 20 + 22 * double(k);
        canvas.line(kLeft + plotW + 20, ly - 5, kLeft + plotW + 44, ly - 5, kLineHalfWidth, c);
        char label[64];
        // The conversion takes 60 frames a second: a sigma of 3 frames is shown as 50 ms.
        std::snprintf(label, sizeof label, "sigma %g (%.0f ms)", sigmas_[k], sigmas_[k] * 1000 / 60);
        canvas.text(f, kLeft + plotW + 50, ly, label, 0);
    }
    return IMG_SavePNG(canvas.get(), path.c_str()) == 0;
}
