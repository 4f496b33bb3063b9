// Buttons, dialogs, the HUD, the digit atlas and the promotion panel.
#include <cmath>

#include "paint.h"
#include "pictures.h"
#include "sprites.h"

namespace gen {

namespace {

// Builds the game's interface pictures as small cairo painters and appends them to a picture list
// under their names and sizes. The work runs in two stages: addUiPictures stores each name and
// size with a painter, and the drawing happens when that painter is later called with a context.
// Painters work in points from the top-left corner of their own picture, so the sizes written
// inside them have to agree with those given at registration. Shared pieces such as the dialog
// panel, the dark text style and the jump strip keep related pictures alike. Wording that differs
// by language is chosen during painting, and such pictures carry a localized mark.
constexpr uint32_t kOrange = 0xff7a1a, kRed = 0xe8402f, kBlue = 0x3a86e0, kGreen = 0x34b45a,
                   kSky = 0x1d9bf0, kGrey = 0x7a8296, kPurple = 0x8a5ad8;

// Words in both languages, picked when the picture is painted.
struct Words {
    // Only the pointers are kept, and they are copied into painters that run later, so they must
    // point at string literals or other text that lives as long as the program.
    const char* ja = "";
    const char* en = "";
    std::string str() const { return say(ja, en); }
};

// Makes the entry for a button picture. The painter outlives this call, so the lambda captures by
// value; capturing by reference would leave it reading dead parameters. Calling str() inside the
// lambda, not before it, is what lets one entry be painted in either language.
Picture btn(const std::string& name, int w, int h, uint32_t colour, Words label, double size,
            Words sub = {}, double subSize = 0) {
    Picture p{name, w, h, [=](cairo_t* cr) { button(cr, w, h, colour, label.str(), size, sub.str(), subSize); }};
    p.localized = true;
    return p;
}


// A cream dialog panel with a brown rim and an optional title band.
void panel(cairo_t* cr, double w, double h, const std::string& title) {
    // The shadow comes first and ends at h - 1, while the face painted over it ends at h - 5, so
    // about 4 points of shadow show below the panel.
    roundRect(cr, 2, 4, w - 4, h - 5, 16);
    setColor(cr, hex(0x000000, 0.3));
    cairo_fill(cr);
    roundRect(cr, 2, 1, w - 4, h - 6, 16);
    vgrad(cr, 0, h, hex(0xfffaf0), hex(0xffe8c4));
    fillStrokeKeepSource(cr, hex(0x8a4a1a), 3);
    roundRect(cr, 7, 6, w - 14, h - 16, 12);
    setColor(cr, hex(0xe8b070));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    if (!title.empty()) {
        // The band is a fixed 140 x 30 whatever the panel's width, and the title is set at a fixed
        // 18 points, so a new title has to be short enough in both languages.
        roundRect(cr, w / 2 - 70, 12, 140, 30, 15);
        vgrad(cr, 12, 42, hex(0xff9a3a), hex(0xe8502a));
        fillStrokeKeepSource(cr, hex(0x8a2a10), 1.5);
        Text t;
        t.size = 18;
        t.outline = hex(0x8a2a10);
        t.outlineWidth = 1.6;
        text(cr, title, w / 2, 27.5, t);
    }
}

// Returns a fresh style by value, so callers can change its fill or weight without affecting other
// text.
Text darkText(double size) {
    Text t;
    t.size = size;
    t.fill = hex(0x5a2e14);
    return t;
}

// Paints 0 to 9 in a row of 25-point cells, which fills the 250-point picture. Digit 7, for
// example, is centred at 7 * 25 + 12.5 = 187.5, in the cell from 175 to 200.
void paintDigits(cairo_t* cr) {
    Text t;
    t.family = "DejaVu Sans";
    t.size = 32;
    for (int d = 0; d < 10; ++d) {
        // Condensed a little so two digits sit well on a 58-point button. The
        // outlines are taken at an even scale (pango measures wrongly under an
        // uneven one) and squeezed afterwards.
        cairo_save(cr);
        // Moving the origin to the cell's centre first makes the later squeeze act around the
        // digit; otherwise it would also pull the digit towards the left of the picture.
        cairo_translate(cr, d * 25 + 12.5, 20.5);
        textPath(cr, std::string(1, char('0' + d)), 0, 0, t);
        // The copy holds the outline in the coordinates in force now. Appending it after the scale
        // runs those same numbers through the narrower matrix, which does the squeezing. The old
        // path must be cleared in between, or both versions would be drawn.
        cairo_path_t* glyphs = cairo_copy_path(cr);
        cairo_new_path(cr);
        cairo_scale(cr, 0.7, 1.0);
        cairo_append_path(cr, glyphs);
        cairo_path_destroy(glyphs);
        setColor(cr, hex(0x1e2246));
        // The pen is squeezed too: 4.6 points vertically but 4.6 * 0.7 = 3.22 across. The white
        // fill follows the stroke and covers its inner half, leaving a dark rim outside the digit.
        cairo_set_line_width(cr, 4.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// The face is shared by both states; an open stage gets a small star and returns early, a locked
// one goes on to the padlock.
void selectButton(cairo_t* cr, uint32_t colour, bool locked) {
    ButtonStyle s = buttonStyle(colour);
    s.radius = 14;
    buttonFace(cr, 0, 0, 58, 60, s);
    if (!locked) {
        star(cr, 9.5, 9, 3.2, 1.3);
        setColor(cr, hex(0xffffff, 0.8));
        cairo_fill(cr);
        return;
    }
    // padlock
    Rgb line = hex(0x3a3f4a);
    // With y pointing down, angles from pi to 2 pi run over the top, from (21.5, 24) to (36.5,
    // 24). The right leg continues that line and the left leg is a separate piece, so no line
    // closes the shackle at the bottom.
    cairo_arc(cr, 29, 24, 7.5, M_PI, 2 * M_PI);
    cairo_line_to(cr, 36.5, 29);
    cairo_move_to(cr, 21.5, 29);
    cairo_line_to(cr, 21.5, 24);
    setColor(cr, line);
    cairo_set_line_width(cr, 5.2);
    // The path is kept and stroked again at half the width, which leaves 1.3 points of dark edge
    // on each side of the light metal.
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xd8dde6));
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    // Painted after the shackle so that the body, starting at y 27, hides the leg ends at y 29.
    roundRect(cr, 17, 27, 24, 19, 4);
    vgrad(cr, 27, 46, hex(0xffd86a), hex(0xd89a20));
    fillStrokeKeepSource(cr, line, 1.6);
    cairo_arc(cr, 29, 34.5, 2.6, 0, 2 * M_PI);
    setColor(cr, line);
    cairo_fill(cr);
    // Overlaps the circle above it, and the two read as one keyhole.
    cairo_rectangle(cr, 28, 35, 2, 6);
    cairo_fill(cr);
}

void paintPauseStop(cairo_t* cr) {
    cairo_arc(cr, 25, 26.5, 22.5, 0, 2 * M_PI);
    setColor(cr, hex(0x000000, 0.3));
    cairo_fill(cr);
    cairo_arc(cr, 25, 24.5, 22, 0, 2 * M_PI);
    vgrad(cr, 2, 47, hex(0xffa24a), hex(0xe0501a));
    fillStrokeKeepSource(cr, hex(0x7a2a0a), 2);
    // This sweep also passes over the top of the circle, giving a highlight along the upper edge.
    cairo_arc(cr, 25, 24.5, 18, M_PI * 1.1, M_PI * 1.9);
    setColor(cr, hex(0xffffff, 0.35));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (double x : {18.0, 28.0}) {
        roundRect(cr, x, 14, 6, 21, 2);
        fillStroke(cr, hex(0xffffff), hex(0x7a2a0a), 1.2);
    }
}

// Gauge frame: 192 x 30, centred at (100, 483) on screen; the bar it frames
// spans x 27..177 and y 473..487 on screen, i.e. (23..173, 11..25) here.
void paintTimeFrame(cairo_t* cr) {
    // The opening is one point smaller than the bar on each side (24..172 against 23..173), so the
    // frame covers the bar's edges and no gap shows between them.
    const double wx0 = 24, wx1 = 172, wy0 = 12, wy1 = 24;
    // Under the even-odd rule the inner rectangle becomes a hole in the outer one. Both must
    // therefore be in the same path when it is filled; the stroke then outlines the outer edge and
    // the hole together.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundRect(cr, 16, 7, 174, 22, 8);
    roundRect(cr, wx0, wy0, wx1 - wx0, wy1 - wy0, 4);
    vgrad(cr, 7, 29, hex(0xfff0d0), hex(0xd8904a));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x5a2a10));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The fill rule stays set on the context, so it is put back before the next shapes are
    // painted.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // round medallion with the flame on the left end
    cairo_arc(cr, 15, 16, 13, 0, 2 * M_PI);
    // The medallion comes after the frame because it overlaps its left end. The flame's box starts
    // at y 1, two points above the medallion's top at y 3, so the flame can rise past the circle.
    vgrad(cr, 3, 29, hex(0xfff4d8), hex(0xe0a050));
    fillStrokeKeepSource(cr, hex(0x5a2a10), 1.6);
    drawFlameIcon(cr, 6, 1, 18, 26);
}

// The box is 150 x 14, the same as the span the gauge frame is built around; changing one means
// changing the other.
void paintTimeBase(cairo_t* cr) {
    roundRect(cr, 0, 0, 150, 14, 4);
    // The colours run from left to right, which the vertical gradient helper cannot do, so the
    // pattern is built by hand.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 150, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.90, 0.16, 0.10);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.55, 0.10);
    cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.86, 0.30);
    cairo_set_source(cr, p);
    // The context took its own reference when the source was set, so releasing ours here leaves
    // the pattern usable for the fill and avoids a leak.
    cairo_pattern_destroy(p);
    cairo_fill(cr);
    roundRect(cr, 2, 1.5, 146, 4.5, 2);
    setColor(cr, hex(0xffffff, 0.45));
    cairo_fill(cr);
}

// Same size as the coloured bar but with square corners, so it also fills the corners that the bar
// leaves empty.
void paintTimeBlack(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 150, 14);
    vgrad(cr, 0, 14, hex(0x3a3048), hex(0x1a1424));
    cairo_fill(cr);
}

// The bottom panel with the wide jump strip centred at (160, 40) on screen.
void paintJumpStrip(cairo_t* cr, bool lit) {
    // Offsetting by the margin keeps the strip at 280 x 64 in both forms. The lit picture is thus
    // 280 + 16 by 64 + 16, the 296 x 80 it is registered with.
    double x = lit ? 8 : 0, y = lit ? 8 : 0;  // the flash has an 8-point glow margin
    if (lit) {
        // Four nested rectangles, largest first, pile up towards the strip: the outer ring gets
        // one layer at 0.12, while the innermost gets four, about 1 - 0.88^4 = 0.40. The largest
        // one starts at (0, 0) and just fills the picture.
        for (int i = 8; i > 0; i -= 2) {
            roundRect(cr, x - i, y - i, 280 + 2 * i, 64 + 2 * i, 14 + i);
            setColor(cr, hex(0xffe070, 0.12));
            cairo_fill(cr);
        }
    }
    // The rim colour from this style is used again for the lettering and the arrows, so a new base
    // colour carries through to them.
    ButtonStyle s = buttonStyle(lit ? 0xffb21a : 0xe0601e);
    if (lit) s.top = hex(0xfff6b0);
    s.radius = 14;
    buttonFace(cr, x, y, 280, 64, s);
    Text t;
    t.family = "DejaVu Sans";
    t.size = 30;
    t.outline = s.rim;
    t.outlineWidth = 2.2;
    text(cr, "JUMP", x + 140, y + 29, t);
    // up arrows on both sides
    for (double ax : {x + 40, x + 240}) {
        // The arrows stand 100 points either side of the strip's centre at x + 140; each is traced
        // clockwise from its tip.
        cairo_move_to(cr, ax, y + 14);
        cairo_line_to(cr, ax + 13, y + 30);
        cairo_line_to(cr, ax + 5, y + 30);
        cairo_line_to(cr, ax + 5, y + 46);
        cairo_line_to(cr, ax - 5, y + 46);
        cairo_line_to(cr, ax - 5, y + 30);
        cairo_line_to(cr, ax - 13, y + 30);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xffffff), s.rim, 1.6);
    }
}

void paintBottomPanel(cairo_t* cr) {
    const double w = 320, h = 112;
    cairo_rectangle(cr, 0, 0, w, h);
    vgrad(cr, 0, h, hex(0x4a3458), hex(0x1e1630));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, w, 3);
    vgrad(cr, 0, 3, hex(0xffc27a), hex(0xc0704a));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 3, w, 1);
    setColor(cr, hex(0x1a1020));
    cairo_fill(cr);
    Text t = darkText(11);
    t.fill = hex(0xfff0d8);
    text(cr, say("タップで ジャンプ！  くうちゅうで もう1かい！", "Tap to jump!  Once more in the air!"), w / 2, 18, t);
    // Puts the strip's centre at (160, 72), which is 40 above the panel's bottom edge. The lit
    // picture has to share that centre to cover this one exactly, so moving the strip here shifts
    // it out of line.
    placed(cr, 20, 40, 1.0, [](cairo_t* c) { paintJumpStrip(c, false); });
}

// A dialog's question on the panel of the pause dialog: its heading, the question and a hint.
void paintQuestion(cairo_t* cr, const std::string& heading, const std::string& question, const std::string& hint) {
    // These must stay equal to the 244 x 200 registered for both pause_base.png and quit_base.png.
    const double w = 244, h = 200;
    panel(cr, w, h, heading);
    text(cr, question, w / 2, 76, darkText(16));
    Text s = darkText(10.5);
    s.bold = false;
    s.fill = hex(0x8a5a3a);
    // The text stops around y 100, leaving the lower half of the panel free; the yes and no
    // buttons are pictures of their own and are not painted here.
    text(cr, hint, w / 2, 100, s);
}

void paintPauseBase(cairo_t* cr) {
    paintQuestion(cr, say("ポーズ", "Pause"), say("ゲームを やめますか？", "Stop playing?"),
                  say("「いいえ」で つづきから", "\"No\" plays on"));
}

// The desktop's question before quitting from the title.
void paintQuitBase(cairo_t* cr) {
    paintQuestion(cr, say("おわる", "Quit"), say("ゲームを おわりますか？", "Quit the game?"),
                  say("「いいえ」で タイトルに もどる", "\"No\" stays on the title"));
}

void paintReviewBack(cairo_t* cr) {
    const double w = 280, h = 200;
    panel(cr, w, h, "");
    // The figure is 65 * 0.6 = 39 points wide and ends at x 51, which is why the thanks beside it
    // are centred 18 points right of the middle. The flame rises up to 51 points from the wick, so
    // at this scale it reaches y 26 + (18 - 51) * 0.6, about 6, still inside the panel.
    placed(cr, 12, 26, 0.6, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Stand, 0); });
    Text t = darkText(14);
    text(cr, say("あそんでくれて\nありがとう！", "Thank you\nfor playing!"), w / 2 + 18, 28, t);
    Text u = darkText(11.5);
    text(cr, say("レビューで おうえん してくれると\nとっても うれしいな！",
                 "A review in the store would\ncheer us up a lot!"), w / 2, 72, u);
    Text s = darkText(9.5);
    s.bold = false;
    s.fill = hex(0x8a5a3a);
    text(cr, say("「レビューする」で ストアが ひらきます", "\"Review\" opens the store"), w / 2, 160, s);
}

void paintIconBack(cairo_t* cr) {
    const double w = 320, h = 90;
    cairo_rectangle(cr, 0, 0, w, h);
    vgrad(cr, 0, h, hex(0x3a3a78), hex(0x1a1a40));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, w, 15);
    vgrad(cr, 0, 15, hex(0xffb25a), hex(0xe0702a));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 15, w, 1);
    setColor(cr, hex(0x1a1030));
    cairo_fill(cr);
    Text t;
    t.size = 10;
    t.outline = hex(0x8a3a10);
    t.outlineWidth = 1.0;
    text(cr, say("おすすめ アプリ", "More games from us"), w / 2, 7.5, t);
    for (int k = 0; k < 4; ++k) {
        // Slot centres fall at 45, 122, 199 and 276. Each slot is 66 wide, so there are 11 points
        // between neighbours and a 57-point icon fits with 4.5 to spare on each side.
        double x = 45 + 77 * k;
        roundRect(cr, x - 33, 17, 66, 71, 8);
        setColor(cr, hex(0xffffff, 0.07));
        cairo_fill(cr);
    }
}

void paintNewBadge(cairo_t* cr) {
    // The inset of 0.75 leaves room for the outer half of the 1.3-point stroke, so the white edge
    // is not cut off by the 26 x 16 picture.
    roundRect(cr, 0.75, 0.75, 24.5, 14.5, 7);
    vgrad(cr, 0, 16, hex(0xff5a4a), hex(0xc8102a));
    fillStrokeKeepSource(cr, hex(0xffffff), 1.3);
    Text t;
    t.family = "DejaVu Sans";
    t.size = 8.5;
    text(cr, "NEW", 13, 8, t);
}

// App icons of the maker's other games for the offline promotion panel.
void appIcon(cairo_t* cr, uint32_t top, uint32_t bottom, const std::function<void(cairo_t*)>& glyph) {
    // Tile, gloss and glyph are layered in that order. The glyph draws in the same 57 x 57
    // coordinates and is not clipped to the tile, so each glyph has to keep within the rounded
    // square by itself.
    roundRect(cr, 1, 1, 55, 55, 12);
    vgrad(cr, 1, 56, hex(top), hex(bottom));
    fillStrokeKeepSource(cr, hex(0xffffff, 0.9), 1.5);
    roundRect(cr, 4, 3, 49, 22, 10);
    setColor(cr, hex(0xffffff, 0.18));
    cairo_fill(cr);
    glyph(cr);
}

void kiteGlyph(cairo_t* cr) {
    cairo_move_to(cr, 30, 8); cairo_line_to(cr, 44, 24); cairo_line_to(cr, 30, 40);
    cairo_line_to(cr, 16, 24); cairo_close_path(cr);
    fillStroke(cr, hex(0xffe04a), hex(0x7a3a0a), 1.5);
    // The two spars reuse the diamond's corners; moving a corner means moving its spar end too.
    cairo_move_to(cr, 30, 8); cairo_line_to(cr, 30, 40);
    cairo_move_to(cr, 16, 24); cairo_line_to(cr, 44, 24);
    setColor(cr, hex(0xe0502a)); cairo_set_line_width(cr, 1.5); cairo_stroke(cr);
    cairo_move_to(cr, 30, 40);
    cairo_curve_to(cr, 24, 44, 34, 48, 22, 52);
    setColor(cr, hex(0xffffff)); cairo_set_line_width(cr, 1.4); cairo_stroke(cr);
    // Naming the pair type on the first element is enough: the list's type is deduced from it and
    // the remaining braces convert to it.
    for (auto p : {std::pair<double, double>{27, 45}, {26, 50}}) {
        cairo_move_to(cr, p.first - 3, p.second - 2); cairo_line_to(cr, p.first + 3, p.second + 2);
        setColor(cr, hex(0xff6a8a)); cairo_set_line_width(cr, 2.5); cairo_stroke(cr);
    }
}

void arrowGlyph(cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        // Radii are 16, 10.5 and 5, painted from large to small so that each disc leaves a ring of
        // the previous one visible: red, white, red.
        cairo_arc(cr, 34, 30, 16 - i * 5.5, 0, 2 * M_PI);
        setColor(cr, i % 2 ? hex(0xffffff) : hex(0xe8402f));
        cairo_fill(cr);
    }
    // The shaft ends at (34, 30), the centre of the discs, and the head drawn next has its tip on
    // the same point.
    cairo_move_to(cr, 8, 52); cairo_line_to(cr, 34, 30);
    setColor(cr, hex(0x5a3010)); cairo_set_line_width(cr, 2.4); cairo_stroke(cr);
    cairo_move_to(cr, 34, 30); cairo_line_to(cr, 27, 31); cairo_line_to(cr, 33, 24);
    cairo_close_path(cr);
    setColor(cr, hex(0x3a3a3a)); cairo_fill(cr);
    cairo_move_to(cr, 8, 52); cairo_line_to(cr, 8, 45); cairo_move_to(cr, 8, 52); cairo_line_to(cr, 15, 52);
    setColor(cr, hex(0xffe04a)); cairo_set_line_width(cr, 2.4); cairo_stroke(cr);
}

void tumbleGlyph(cairo_t* cr) {
    // The saved state confines the shift and the tilt of 0.35 radians, about 20 degrees, to the
    // die. The pips are therefore placed relative to its centre.
    cairo_save(cr);
    cairo_translate(cr, 28.5, 30);
    cairo_rotate(cr, 0.35);
    roundRect(cr, -14, -14, 28, 28, 5);
    fillStroke(cr, hex(0xffffff), hex(0x3a3a5a), 1.6);
    for (auto p : {std::pair<double, double>{-7, -7}, {7, 7}, {0, 0}, {7, -7}, {-7, 7}}) {
        cairo_arc(cr, p.first, p.second, 2.6, 0, 2 * M_PI);
        setColor(cr, hex(0x3a3a5a));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Drawn after the restore, in plain picture coordinates, around the same centre as the die.
    // Its radius of 22 clears the die's corners, which lie at most 14 * 1.414 = 19.8 from the
    // centre.
    cairo_arc(cr, 28.5, 30, 22, -2.6, -1.5);
    setColor(cr, hex(0xffffff, 0.8)); cairo_set_line_width(cr, 2); cairo_stroke(cr);
}

void gliderGlyph(cairo_t* cr) {
    cairo_move_to(cr, 8, 30); cairo_line_to(cr, 50, 14); cairo_line_to(cr, 30, 44);
    cairo_line_to(cr, 26, 34); cairo_close_path(cr);
    fillStroke(cr, hex(0xffffff), hex(0x2a4a7a), 1.5);
    // Repeats one edge of the wing as a thin line from the notch to the nose, which reads as the
    // fold.
    cairo_move_to(cr, 26, 34); cairo_line_to(cr, 50, 14);
    setColor(cr, hex(0x2a4a7a)); cairo_set_line_width(cr, 1.2); cairo_stroke(cr);
    Text t;
    t.family = "DejaVu Sans";
    t.size = 11;
    t.outline = hex(0x2a4a7a);
    t.outlineWidth = 1.2;
    text(cr, "3", 45, 44, t);
}

// Builds a word by painting it three times at the same spot, each pass covering the middle of the
// last: a wide white outline with a shadow, a narrower outline in the rim colour, and the gradient
// face.
void paintWord(cairo_t* cr, const std::string& word, double w, double h, Rgb top, Rgb bottom,
               Rgb rim, double size) {
    Text t;
    t.family = "DejaVu Sans";
    t.size = size;
    // Family and starting size are set before measuring because the style is passed in. The 16
    // points held back leave 8 on each side for the outline.
    t.size = fitSize(cr, word, t, w - 16);
    // thick white outer rim, dark inner rim, then a gradient face
    t.fill = hex(0xffffff);
    t.outline = hex(0xffffff);
    t.outlineWidth = 6;
    t.shadow = hex(0x000000, 0.35);
    t.shadowDy = 3;
    text(cr, word, w / 2, h / 2, t);
    // The shadow is switched off after the first pass; a second one would fall on the white rim.
    // It also has to stay off for the mask below.
    t.shadow.a = 0;
    t.outline = rim;
    t.outlineWidth = 3.2;
    text(cr, word, w / 2, h / 2, t);
    // gradient face: draw the fill through a clip of the glyphs
    cairo_push_group(cr);
    // Inside the group, drawing goes to a temporary transparent layer. The outline is dropped so
    // that the layer holds the bare glyph shapes, and the fill must be opaque, since only its
    // alpha counts later.
    t.outlineWidth = 0;
    t.fill = hex(0xffffff);
    text(cr, word, w / 2, h / 2, t);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    // The gradient is set after the group is popped, because popping restores the earlier source.
    // At size 56 in an 80-point picture it runs from 40 - 25.2 = 14.8 to 65.2.
    vgrad(cr, h / 2 - size * 0.45, h / 2 + size * 0.45, top, bottom);
    cairo_mask(cr, mask);
    // The popped pattern belongs to the caller, so it must be released here.
    cairo_pattern_destroy(mask);
}

}  // namespace

// Gives code outside this unit the untitled panel, since the helper itself is local to it.
void paintDialogPanel(cairo_t* cr, double w, double h) { panel(cr, w, h, ""); }


// Appends to the list and leaves earlier entries alone. A picture whose painter calls say() needs
// the localized mark: btn sets it itself, the others are wrapped in localized(). Lettering such as
// GOAL! or JUMP is the same in both languages and goes in unwrapped.
void addUiPictures(std::vector<Picture>& out) {
    out.push_back(btn("title_btn_start.png", 200, 60, kOrange, {"スタート", "START"}, 26));
    out.push_back(btn("title_btn_help.png", 90, 44, kGreen, {"あそびかた", "How to play"}, 14));
    out.push_back(btn("title_btn_other.png", 90, 44, kPurple, {"ほかのアプリ", "More apps"}, 14));
    out.push_back(btn("title_btn_tweete.png", 90, 44, kSky, {"シェア", "Share"}, 15));
    out.push_back(btn("btn_back.png", 140, 50, kBlue, {"もどる", "Back"}, 20));
    out.push_back(btn("result_btn_no.png", 130, 56, kBlue, {"いいえ", "No"}, 19, {"タイトルへ", "to the title"}, 11));
    out.push_back(btn("result_btn_yes.png", 130, 56, kOrange, {"はい", "Yes"}, 19, {"もういちど", "try again"}, 11));
    out.push_back(btn("clear_btn_title.png", 130, 50, kOrange, {"タイトルへ", "Title"}, 17));
    out.push_back(btn("clear_btn_twitter.png", 130, 50, kSky, {"シェア", "Share"}, 18));
    out.push_back(btn("pause_btn_no.png", 100, 50, kBlue, {"いいえ", "No"}, 19));
    out.push_back(btn("pause_btn_yes.png", 100, 50, kRed, {"はい", "Yes"}, 19));
    out.push_back(btn("mBtnNo.png", 110, 44, kGrey, {"あとで", "Later"}, 16));
    out.push_back(btn("mBtnYes.png", 110, 44, kOrange, {"レビューする", "Review"}, 15));
    out.push_back({"pause_btn_stop.png", 50, 50, paintPauseStop});
    out.push_back(localized({"pause_base.png", 244, 200, paintPauseBase}));
    out.push_back(localized({"quit_base.png", 244, 200, paintQuitBase}));
    out.push_back(localized({"mModalBack.png", 280, 200, paintReviewBack}));
    out.push_back({"select_btn_red.png", 58, 60, [](cairo_t* c) { selectButton(c, kRed, false); }});
    out.push_back({"select_btn_blue.png", 58, 60, [](cairo_t* c) { selectButton(c, kBlue, false); }});
    out.push_back({"select_btn_key.png", 58, 60, [](cairo_t* c) { selectButton(c, 0x9aa0ae, true); }});
    out.push_back({"number_25_40.png", 250, 40, paintDigits});
    out.push_back({"other_time_base.png", 150, 14, paintTimeBase});
    out.push_back({"other_time_black.png", 150, 14, paintTimeBlack});
    out.push_back({"other_time_waku.png", 192, 30, paintTimeFrame});
    out.push_back(localized({"game_btn_back.png", 320, 112, paintBottomPanel}));
    out.push_back({"game_btn_jump.png", 296, 80, [](cairo_t* c) { paintJumpStrip(c, true); }});
    // The size appears twice, once for the picture and once for the painter, which centres the
    // word by it; the two must match.
    out.push_back({"moji_goal.png", 240, 80, [](cairo_t* c) {
                       paintWord(c, "GOAL!", 240, 80, hex(0xfff27a), hex(0xff9a1a), hex(0xb8300a), 56);
                   }});
    out.push_back({"moji_miss.png", 240, 80, [](cairo_t* c) {
                       paintWord(c, "MISS...", 240, 80, hex(0xd0e4ff), hex(0x5a7ac8), hex(0x1e2a5a), 52);
                   }});
    out.push_back(localized({"icon_back.png", 320, 90, paintIconBack}));
    out.push_back({"icon_new.png", 26, 16, paintNewBadge});
    out.push_back({"kite2.png", 57, 57, [](cairo_t* c) { appIcon(c, 0x7ad0ff, 0x2a7ae0, kiteGlyph); }});
    out.push_back({"arrow.png", 57, 57, [](cairo_t* c) { appIcon(c, 0x9ae07a, 0x2a9a4a, arrowGlyph); }});
    out.push_back({"tumble.png", 57, 57, [](cairo_t* c) { appIcon(c, 0xff9ad0, 0xc83a8a, tumbleGlyph); }});
    out.push_back({"glider3.png", 57, 57, [](cairo_t* c) { appIcon(c, 0xffd07a, 0xe07a2a, gliderGlyph); }});
}

}  // namespace gen
