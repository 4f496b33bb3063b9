// Small drawing kit on top of cairo and pango: colours, shapes, gradients,
// outlined text and the shared button face. All lengths are in points; the
// caller's cairo transform decides the pixel scale (1 for normal, 2 for Retina).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace gen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgb hex(uint32_t rgb, double a = 1.0);
Rgb mix(Rgb x, Rgb y, double t);
void setColor(cairo_t* cr, Rgb c);

// Deterministic pseudo random numbers (xorshift), so every run draws the same.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next();
    double uniform();                    // [0, 1)
    double range(double lo, double hi);  // [lo, hi)
private:
    uint64_t s_;
};

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);

// Sets a vertical linear gradient from y0 (colour a) to y1 (colour b) as source.
void vgrad(cairo_t* cr, double y0, double y1, Rgb a, Rgb b);
// Three stop variant: a at y0, b at the middle fraction m, c at y1.
void vgrad3(cairo_t* cr, double y0, double y1, Rgb a, double m, Rgb b, Rgb c);

// Fill the current path with the current source, then stroke it with colour
// and width; the path is consumed.
void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width);
void fillStrokeKeepSource(cairo_t* cr, Rgb line, double width);

// The language the pictures are drawn in: Japanese, the game's own, or English, the folder "en"
// beside them. Set before a picture is painted; its words and its body font follow it.
enum class Lang { Ja, En };
void setLanguage(Lang l);
Lang language();
// The words of the language being drawn.
std::string say(const char* ja, const char* en);

struct Text {
    std::string family;  // "" = the language's body font: IPAGothic, or DejaVu Sans for English
    double size = 16;  // em size in points
    bool bold = true;
    Rgb fill = hex(0xffffff);
    Rgb outline = hex(0x000000, 0);
    double outlineWidth = 0;  // width of the stroke outside the glyphs
    Rgb shadow = hex(0x000000, 0);
    double shadowDx = 0, shadowDy = 0;
    double lineSpacing = 1.0;  // factor on the font's line height
};

// Draws text (may contain '\n', lines centred) with its logical box centred
// at (cx, cy).
void text(cairo_t* cr, const std::string& s, double cx, double cy, const Text& t);
// Leaves the glyph outlines of s, centred at (cx, cy), as the current path.
void textPath(cairo_t* cr, const std::string& s, double cx, double cy, const Text& t);
// Same, with the left edge at x instead of centred.
void textLeft(cairo_t* cr, const std::string& s, double x, double cy, const Text& t);
// Logical width of the text in points.
double textWidth(cairo_t* cr, const std::string& s, const Text& t);
// Largest size <= t.size at which s fits into maxWidth.
double fitSize(cairo_t* cr, const std::string& s, const Text& t, double maxWidth);

// A glossy rounded button face filling (x, y, w, h) with a darker rim.
struct ButtonStyle {
    Rgb top, bottom, rim;
    double radius = 10;
};
ButtonStyle buttonStyle(uint32_t main);
void buttonFace(cairo_t* cr, double x, double y, double w, double h, const ButtonStyle& s);
// Face plus a centred white label with a dark outline in the rim colour.
void button(cairo_t* cr, double w, double h, uint32_t main, const std::string& label,
            double fontSize, const std::string& sub = "", double subSize = 0);

// A five-pointed star centred at (cx, cy).
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, double rotation = 0);

}  // namespace gen
