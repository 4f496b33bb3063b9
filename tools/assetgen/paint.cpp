/*
 * Gives painters their colours, random numbers, cairo paths, gradient sources, outlined text and
 * button faces. The shape functions only append to the current path, so the caller sets a source
 * and then fills or strokes. Text goes through one layout builder, whose result is measured, drawn
 * and then released by the function that asked for it. A single language setting, shared by the
 * whole program, picks both the words and the default font, so it must be set before a painter
 * runs.
 */
#include "paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace gen {

// Takes 0xRRGGBB and ignores the top byte; alpha comes in separately. 0xff8000 gives r 1, g
// 128/255 (about 0.5) and b 0.
Rgb hex(uint32_t rgb, double a) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

Rgb mix(Rgb x, Rgb y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

void setColor(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// A zero state would stay zero for ever, which is why the constructor replaces a zero seed.
// Changing a shift or the order of the steps changes every sequence.
uint64_t Rng::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return s_;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
// stays below 1.
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so the corner arcs cannot overlap: a 40 x 10 box
    // asked for 12 gets 5.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // The scale applies only while the path is built. The path survives cairo_restore, so a later
    // stroke has an even width all round. Neither radius may be 0, since cairo rejects a matrix it
    // cannot invert.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void vgrad(cairo_t* cr, double y0, double y1, Rgb a, Rgb b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this releases only the local one.
    cairo_pattern_destroy(p);
}

void vgrad3(cairo_t* cr, double y0, double y1, Rgb a, double m, Rgb b, Rgb c) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, m, b.r, b.g, b.b, b.a);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, c.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void fillStroke(cairo_t* cr, Rgb fill, Rgb line, double width) {
    setColor(cr, fill);
    fillStrokeKeepSource(cr, line, width);
}

void fillStrokeKeepSource(cairo_t* cr, Rgb line, double width) {
    // The path must survive the fill for the stroke to follow. The line is centred on the edge and
    // covers half its width of the fill. Its colour, width, round joins and caps stay set in the
    // context afterwards.
    cairo_fill_preserve(cr);
    setColor(cr, line);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

namespace {

Lang g_language = Lang::Ja;

}  // namespace

void setLanguage(Lang l) { g_language = l; }
Lang language() { return g_language; }
std::string say(const char* ja, const char* en) { return g_language == Lang::En ? en : ja; }

namespace {

// A layout whose metrics do not depend on the pixel scale, so the normal and
// Retina pictures have the same text placement.
PangoLayout* layoutFor(cairo_t* cr, const std::string& s, const Text& t) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    PangoContext* ctx = pango_layout_get_context(l);
    cairo_font_options_t* fo = cairo_font_options_create();
    // Hinting would round glyph advances to device pixels, which differ between scale 1 and 2 and
    // would shift the text between the two pictures.
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    // The context was changed after the layout was made, so the layout has to be told to drop what
    // it has cached.
    pango_layout_context_changed(l);

    PangoFontDescription* d = pango_font_description_new();
    const char* body = g_language == Lang::En ? "DejaVu Sans" : "IPAGothic";
    pango_font_description_set_family(d, t.family.empty() ? body : t.family.c_str());
    pango_font_description_set_weight(d, t.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(d, t.size * PANGO_SCALE);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
    if (t.lineSpacing != 1.0) pango_layout_set_line_spacing(l, static_cast<float>(t.lineSpacing));
    pango_layout_set_text(l, s.c_str(), -1);
    return l;
}

// Paints shadow, outline and fill from back to front. Each pass lays the glyph path again, because
// the fill or stroke before it consumed it.
void drawLayout(cairo_t* cr, PangoLayout* l, double x, double y, const Text& t) {
    if (t.shadow.a > 0) {
        cairo_move_to(cr, x + t.shadowDx, y + t.shadowDy);
        pango_cairo_layout_path(cr, l);
        setColor(cr, t.shadow);
        if (t.outlineWidth > 0) {
            cairo_set_line_width(cr, t.outlineWidth * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    if (t.outlineWidth > 0 && t.outline.a > 0) {
        cairo_move_to(cr, x, y);
        pango_cairo_layout_path(cr, l);
        setColor(cr, t.outline);
        // A stroke straddles the glyph edge, so it is set twice as wide: outlineWidth 4 strokes 8,
        // of which 4 shows outside and the inner 4 is covered by the fill.
        cairo_set_line_width(cr, t.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, l);
    setColor(cr, t.fill);
    cairo_fill(cr);
}

}  // namespace

// Centres on the logical box, not the ink, so labels with and without descenders line up. Pango
// measures in units of 1/PANGO_SCALE, hence the divisions.
void text(cairo_t* cr, const std::string& s, double cx, double cy, const Text& t) {
    PangoLayout* l = layoutFor(cr, s, t);
    PangoRectangle ink, logical;
    pango_layout_get_extents(l, &ink, &logical);
    double w = logical.width / double(PANGO_SCALE);
    double h = logical.height / double(PANGO_SCALE);
    drawLayout(cr, l, cx - w / 2 - logical.x / double(PANGO_SCALE), cy - h / 2, t);
    g_object_unref(l);
}

void textPath(cairo_t* cr, const std::string& s, double cx, double cy, const Text& t) {
    PangoLayout* l = layoutFor(cr, s, t);
    PangoRectangle ink, logical;
    pango_layout_get_extents(l, &ink, &logical);
    double w = logical.width / double(PANGO_SCALE);
    double h = logical.height / double(PANGO_SCALE);
    cairo_move_to(cr, cx - w / 2 - logical.x / double(PANGO_SCALE), cy - h / 2);
    pango_cairo_layout_path(cr, l);
    g_object_unref(l);
}

void textLeft(cairo_t* cr, const std::string& s, double x, double cy, const Text& t) {
    PangoLayout* l = layoutFor(cr, s, t);
    // The builder centres lines; this must be changed before measuring.
    pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
    PangoRectangle ink, logical;
    pango_layout_get_extents(l, &ink, &logical);
    double h = logical.height / double(PANGO_SCALE);
    drawLayout(cr, l, x - logical.x / double(PANGO_SCALE), cy - h / 2, t);
    g_object_unref(l);
}

double textWidth(cairo_t* cr, const std::string& s, const Text& t) {
    PangoLayout* l = layoutFor(cr, s, t);
    PangoRectangle ink, logical;
    pango_layout_get_extents(l, &ink, &logical);
    g_object_unref(l);
    return logical.width / double(PANGO_SCALE);
}

// Steps down by half a point, counting the outline on both sides, which keeps its width as the
// text shrinks. The search ends once the size is 4 or less, so a very long string can still be
// wider than maxWidth.
double fitSize(cairo_t* cr, const std::string& s, const Text& t, double maxWidth) {
    Text u = t;
    while (u.size > 4 && textWidth(cr, s, u) + 2 * u.outlineWidth > maxWidth) u.size -= 0.5;
    return u.size;
}

// Derives three shades from one colour. For 0x3a86e0 the red channel 58 becomes about 127 at the
// top, 53 at the bottom and 26 in the rim.
ButtonStyle buttonStyle(uint32_t main) {
    Rgb m = hex(main);
    ButtonStyle s;
    s.top = mix(m, hex(0xffffff), 0.35);
    s.bottom = mix(m, hex(0x000000), 0.08);
    s.rim = mix(m, hex(0x000000), 0.55);
    return s;
}

// Layers go from back to front. With h 30 and y 0 the face ends at 25.5 and the darker edge at 29,
// so a strip of the edge shows below and reads as thickness.
void buttonFace(cairo_t* cr, double x, double y, double w, double h, const ButtonStyle& s) {
    double r = s.radius;
    // Drop edge that gives the button its thickness.
    roundRect(cr, x + 1, y + 3, w - 2, h - 4, r);
    setColor(cr, s.rim);
    cairo_fill(cr);
    // Face.
    roundRect(cr, x + 1.5, y + 1, w - 3, h - 5.5, r - 1);
    vgrad(cr, y + 1, y + h - 5, s.top, s.bottom);
    cairo_fill_preserve(cr);
    setColor(cr, s.rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Gloss on the upper half.
    roundRect(cr, x + 5, y + 3, w - 10, (h - 6) * 0.42, r - 3);
    vgrad(cr, y + 3, y + 3 + (h - 6) * 0.42, hex(0xffffff, 0.55), hex(0xffffff, 0.08));
    cairo_fill(cr);
}

void button(cairo_t* cr, double w, double h, uint32_t main, const std::string& label,
            double fontSize, const std::string& sub, double subSize) {
    ButtonStyle s = buttonStyle(main);
    s.radius = std::min(12.0, h * 0.3);
    buttonFace(cr, 0, 0, w, h, s);
    Text t;
    t.size = fontSize;
    t.outline = s.rim;
    t.outlineWidth = std::max(1.2, fontSize * 0.12);
    t.size = fitSize(cr, label, t, w - 12);
    // Middle of the face without the edge below it: h 30 gives 13.25, not 15.
    double faceMid = (h - 5.5) / 2 + 1;
    if (sub.empty()) {
        text(cr, label, w / 2, faceMid, t);
    } else {
        Text st = t;
        st.size = subSize;
        st.outlineWidth = std::max(1.0, subSize * 0.12);
        st.size = fitSize(cr, sub, st, w - 12);
        double gap = 1;
        // Stacks both lines around the face's middle by em size. Sizes 16 and 10 make a total of
        // 27, with centres at -4.5 and +9.5 from the middle, 14 apart.
        double total = t.size + st.size + gap;
        text(cr, label, w / 2, faceMid - total / 2 + t.size / 2 + 1, t);
        text(cr, sub, w / 2, faceMid + total / 2 - st.size / 2 + 1, st);
    }
}

// Ten corners, 36 degrees apart, alternate between the outer and inner radius. Rotation 0 puts the
// first point straight up, as y grows downwards.
void star(cairo_t* cr, double cx, double cy, double ro, double ri, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        double a = rotation - M_PI / 2 + i * M_PI / 5;
        double r = (i % 2) ? ri : ro;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

}  // namespace gen
