// Full-screen backgrounds of the menu scenes, the help sheet and the share
// pictures. All are 320 x 568 points (the share pictures 600 x 315) and drawn
// in cairo's y-down space: screen y in the game is 568 minus the y used here.
#include <cmath>

#include "paint.h"
#include "pictures.h"
#include "sprites.h"

namespace gen {

namespace {

constexpr double W = 320, H = 568;
constexpr double kLogoWidth = 300;  // the longest line of the logo at scale 1

// Plain brown text: the outline width stays 0 and the shadow transparent. Callers that need
// another colour replace only the fill.
Text dark(double size, bool bold = true) {
    Text t;
    t.size = size;
    t.bold = bold;
    t.fill = hex(0x4a2410);
    return t;
}

// Outline and shadow drop grow with the size: 26 gives an outline of 3.64 and a drop of 2.08. They
// are fixed here, so changing the size on the returned value leaves them as they were.
Text headline(double size) {
    Text t;
    t.size = size;
    t.fill = hex(0xffffff);
    t.outline = hex(0xc8401a);
    t.outlineWidth = size * 0.14;
    t.shadow = hex(0x2a1030, 0.5);
    t.shadowDy = size * 0.08;
    return t;
}

void player(cairo_t* cr, double x, double y, double s, Pose p, int frame = 0) {
    placed(cr, x, y, s, [=](cairo_t* c) { drawPlayerWithFlame(c, p, frame); });
}

// Paints from far to near. The sun's centre is 4 points above the horizon with a radius of 22, so
// its disc reaches below the horizon, where the sea is painted last. Neighbouring seeds give
// clouds, islands and sea their own random sequences, so callers should keep their seeds at least
// 3 apart to avoid sharing one.
void eveningBackdrop(cairo_t* cr, double horizon, unsigned seed) {
    paintSky(cr, W, H, horizon);
    paintSun(cr, 236, horizon - 4, 22);
    paintClouds(cr, W, horizon * 0.35, horizon * 0.8, seed, 0.8);
    paintIslands(cr, W, horizon, seed + 1, 0);
    paintSea(cr, 0, W, horizon, H, seed + 2, 0);
}

// A small floating island of ground: grass block with a rounded rocky underside.
void floatingIsland(cairo_t* cr, double x, double y, double w) {
    // The rocky underside comes first so that the 16 point deep block covers its straight top
    // edge. The control points lie at y + 40, but the curve itself reaches down only to y + 32.5.
    cairo_move_to(cr, x + 2, y + 10);
    cairo_curve_to(cr, x + w * 0.2, y + 40, x + w * 0.8, y + 40, x + w - 2, y + 10);
    cairo_close_path(cr);
    vgrad(cr, y + 6, y + 40, hex(0xa86a3a), hex(0x5a3418));
    fillStrokeKeepSource(cr, hex(0x4a2a14), 1.5);
    paintBlockAt(cr, x, y, static_cast<int>(w), 16);
}

// Ground and island go down before the figures that stand in front of them, so the order of the
// calls decides what overlaps what.
void paintTitle(cairo_t* cr) {
    const double horizon = 350;
    eveningBackdrop(cr, horizon, 0x7171);
    paintLogo(cr, W / 2, 96, 0.92);
    // Popo on his island with friends around
    floatingIsland(cr, 100, 266, 120);
    player(cr, 108, 162, 1.6, Pose::Stand);
    placed(cr, 30, 196, 1.1, drawKamome);
    placed(cr, 180, 234, 1.0, [](cairo_t* c) { drawKaeru(c, false); });
    placed(cr, 258, 190, 0.9, [](cairo_t* c) { drawPower(c, 2); });
    placed(cr, 60, 250, 0.9, [](cairo_t* c) { drawPower(c, 1); });
    // near ground at the bottom, behind the promotion panel
    paintBlockAt(cr, -10, 448, 340, 120);
}

void paintSelect(cairo_t* cr) {
    const double horizon = 330;
    eveningBackdrop(cr, horizon, 0x5E1E);
    text(cr, say("ステージ セレクト", "ROUND SELECT"), W / 2, 52, headline(26));
    Text sub = dark(11);
    sub.fill = hex(0xfff0d8);
    text(cr, say("あそぶ ステージを えらんでね", "Choose a round to play"), W / 2, 86, sub);
    // Runs from x -10 to 330, past both sides of the 320 point picture, so the block's side edges
    // are cut off and the ground seems to go on.
    paintBlockAt(cr, -10, 500, 340, 68);
    player(cr, 244, 460, 0.75, Pose::Run, 1);
    placed(cr, 30, 466, 0.7, drawDaruma);
    placed(cr, 56, 482, 0.7, [](cairo_t* c) { drawKaeru(c, false); });
    // panel behind the 4 x 5 grid (screen x 22..299, y 86..438)
    roundRect(cr, 10, 118, 300, 374, 16);
    // The grid's screen y 86..438 is 130..482 in this space. The panel spans 118..492 and x
    // 10..310, leaving 10 to 12 points around the grid; a change to the grid's place needs the
    // same change here.
    setColor(cr, hex(0xfff6e8, 0.85));
    fillStrokeKeepSource(cr, hex(0x8a4a1a), 2.5);
}

void paintResult(cairo_t* cr) {
    const double horizon = 300;
    // Spells out the backdrop instead of calling eveningBackdrop, because the dark tint has to go
    // between the sky and the islands and sea, which keep their full colours. There is no sun and
    // there are no clouds.
    paintSky(cr, W, H, horizon);
    cairo_rectangle(cr, 0, 0, W, H);
    setColor(cr, hex(0x1a1040, 0.35));
    cairo_fill(cr);
    paintIslands(cr, W, horizon, 0x4E5, 0);
    paintSea(cr, 0, W, horizon, H, 0x4E6, 0);
    text(cr, say("ざんねん…", "Too bad..."), W / 2, 78, headline(34));
    player(cr, 95, 118, 2.0, Pose::TimeUp);
    // Painted after the player, unlike on the title picture, so the island covers whatever part of
    // him reaches below its top.
    floatingIsland(cr, 90, 238, 140);
    Text q = headline(19);
    q.outline = hex(0x2a3a7a);
    text(cr, say("もういちど チャレンジする？", "Try this round again?"), W / 2, 318, q);
    paintBlockAt(cr, -10, 470, 340, 98);
    placed(cr, 30, 420, 1.0, drawKamome);
    placed(cr, 250, 442, 1.0, [](cairo_t* c) { drawKaeru(c, false); });
}

void firework(cairo_t* cr, double x, double y, double r, uint32_t colour) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int ring = 0; ring < 2; ++ring) {
        double rr = ring ? r * 0.55 : r;
        int rays = ring ? 8 : 14;
        for (int i = 0; i < rays; ++i) {
            double a = i * 2 * M_PI / rays + ring * 0.2;
            cairo_move_to(cr, x + rr * 0.45 * std::cos(a), y + rr * 0.45 * std::sin(a));
            cairo_line_to(cr, x + rr * 0.9 * std::cos(a), y + rr * 0.9 * std::sin(a));
            // Without a new sub-path cairo_arc would draw a line from the end of the ray to the
            // dot.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + rr * std::cos(a), y + rr * std::sin(a), ring ? 0.9 : 1.3, 0, 2 * M_PI);
        }
        setColor(cr, ring ? hex(0xfff6d0, 0.9) : hex(colour, 0.95));
        cairo_set_line_width(cr, ring ? 1.0 : 1.5);
        // The whole ring is one path and is stroked once, so its rays and dots share a colour and
        // width.
        cairo_stroke(cr);
    }
}

void paintClear(cairo_t* cr) {
    const double horizon = 360;
    paintSky(cr, W, H, horizon);
    // The tint stops at the horizon and comes before the fireworks, which therefore stay bright
    // against the darkened sky.
    cairo_rectangle(cr, 0, 0, W, horizon);
    setColor(cr, hex(0x0a0830, 0.35));
    cairo_fill(cr);
    firework(cr, 60, 70, 30, 0xff6a8a);
    firework(cr, 262, 56, 36, 0xffe04a);
    firework(cr, 280, 270, 24, 0x6ad0ff);
    firework(cr, 40, 300, 22, 0x9aff6a);
    paintIslands(cr, W, horizon, 0xC1E, 0);
    paintSea(cr, 0, W, horizon, H, 0xC1F, 0);
    paintBlockAt(cr, -10, 470, 340, 98);
    // torch stand: the game burns the flame at (153, 158), i.e. y 410 here
    const double fx = 153, fy = 568 - 158;
    // Glow around the place of the flame. The circle's radius equals the gradient's outer radius,
    // where alpha reaches 0, so no edge shows. If one 48 changes, the other has to follow.
    cairo_arc(cr, fx, fy - 20, 48, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(fx, fy - 20, 5, fx, fy - 20, 48);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.8, 0.4, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.5, 0.2, 0);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    cairo_fill(cr);
    // The post widens from 20 to 28 points and ends at 476, 6 below the top of the ground at 470.
    // The plate painted next, from 468 to 478, hides that joint.
    cairo_move_to(cr, fx - 10, fy + 10);
    cairo_line_to(cr, fx + 10, fy + 10);
    cairo_line_to(cr, fx + 14, 476);
    cairo_line_to(cr, fx - 14, 476);
    cairo_close_path(cr);
    vgrad(cr, fy, 476, hex(0xd8c8b0), hex(0x8a7a6a));
    fillStrokeKeepSource(cr, hex(0x3a2a1a), 1.5);
    roundRect(cr, fx - 20, 468, 40, 10, 3);
    fillStroke(cr, hex(0xa89a88), hex(0x3a2a1a), 1.5);
    cairo_move_to(cr, fx - 22, fy - 3);
    cairo_line_to(cr, fx + 22, fy - 3);
    cairo_curve_to(cr, fx + 20, fy + 10, fx - 20, fy + 10, fx - 22, fy - 3);
    cairo_close_path(cr);
    vgrad(cr, fy - 3, fy + 10, hex(0xffd86a), hex(0xb07a20));
    fillStrokeKeepSource(cr, hex(0x3a2a1a), 1.5);
    // friends cheering
    player(cr, 200, 392, 1.4, Pose::Jump);
    placed(cr, 42, 428, 1.0, drawDaruma);
    placed(cr, 94, 448, 0.9, [](cairo_t* c) { drawKaeru(c, true); });
    placed(cr, 262, 452, 0.9, [](cairo_t* c) { drawChame(c); });
    // Fourteen stars from x 20 to 299.5, on a wave between y 200 and 260, alternately pink and
    // yellow. star only builds the path, so each one is filled before the next begins.
    for (int i = 0; i < 14; ++i) {
        double x = 20 + i * 21.5, y = 130 + 30 * std::sin(i * 1.3);
        star(cr, x, y + 100, 3, 1.2, i * 0.4);
        setColor(cr, hex(i % 2 ? 0xffe04a : 0xff9ad0, 0.8));
        cairo_fill(cr);
    }
}

// Paints words and no backdrop, so the rest of the picture stays transparent and can lie over
// another. The x of 140 is the middle of the picture's 280 points.
void paintClearMsg(cairo_t* cr) {
    Text t = headline(36);
    t.fill = hex(0xfff27a);
    t.outline = hex(0xb8300a);
    t.outlineWidth = 4;
    text(cr, say("ゲームクリア！", "ALL CLEAR!"), 140, 40, t);
    Text s = headline(17);
    s.outline = hex(0x6a2a8a);
    s.outlineWidth = 2.4;
    text(cr, say("ともしびを まもりきったね！", "You kept the flame alight!"), 140, 86, s);
}

// ---- help sheet

void card(cairo_t* cr, double y, double h, const std::string& title) {
    roundRect(cr, 8, y, 304, h, 12);
    setColor(cr, hex(0xfffaf0, 0.92));
    fillStrokeKeepSource(cr, hex(0x8a4a1a), 2);
    Text t;
    t.size = 12;
    // The title tab is measured with the same Text that draws the title, so it fits any language:
    // 11 points of padding on each side, from x 14 to the text at 25. It rises 9 points above the
    // card, so that space must be free.
    roundRect(cr, 14, y - 9, 22 + textWidth(cr, title, t), 20, 10);
    vgrad(cr, y - 9, y + 11, hex(0xff9a3a), hex(0xe8502a));
    fillStrokeKeepSource(cr, hex(0x8a2a10), 1.2);
    textLeft(cr, title, 25, y + 1, t);
}

void cross(cairo_t* cr, double x, double y, double r) {
    cairo_move_to(cr, x - r, y - r); cairo_line_to(cr, x + r, y + r);
    cairo_move_to(cr, x + r, y - r); cairo_line_to(cr, x - r, y + r);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, hex(0xffffff));
    cairo_set_line_width(cr, r * 0.9);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xe02a2a));
    cairo_set_line_width(cr, r * 0.5);
    cairo_stroke(cr);
}

// Draws a dashed curve without a head. Its midpoint rises three quarters of lift above the middle
// of the two ends: a lift of 22 raises it by 16.5.
void arcArrow(cairo_t* cr, double x0, double y0, double x1, double y1, double lift) {
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x0, y0 - lift, x1, y1 - lift, x1, y1);
    std::vector<double> dash{3, 3};
    cairo_set_dash(cr, dash.data(), 2, 0);
    setColor(cr, hex(0xe8502a));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The dash pattern belongs to the context, so without this reset every later stroke on the
    // sheet would be dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Each section sets y to the top of its card and places its contents relative to it, so a card
// moves as a whole. The cards span 68..172, 196..288, 312..378, 402..458 and 482..560. The gaps of
// 24 leave room for the title tabs; a taller card means moving those below it.
void paintHelp(cairo_t* cr) {
    paintSky(cr, W, H, 380);
    paintSea(cr, 0, W, 380, H, 0x4E1F, 0);
    text(cr, say("あそびかた", "How to Play"), W / 2, 30, headline(28));

    // 1. jumping
    double y = 68;
    card(cr, y, 104, say("ジャンプ", "Jump"));
    roundRect(cr, 20, y + 74, 120, 22, 8);
    vgrad(cr, y + 74, y + 96, hex(0xff9a4a), hex(0xd0501a));
    fillStrokeKeepSource(cr, hex(0x7a2a0a), 1.2);
    // This label is the same in both languages and names its font, so it does not switch to the
    // language's body font.
    Text j;
    j.family = "DejaVu Sans";
    j.size = 12;
    text(cr, "JUMP", 80, y + 85, j);
    // tapping finger
    cairo_arc(cr, 104, y + 84, 7, 0, 2 * M_PI);
    setColor(cr, hex(0xffffff, 0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    roundRect(cr, 101, y + 80, 7, 16, 3.5);
    fillStroke(cr, hex(0xffe0c4), hex(0x7a4a2a), 1.1);
    // Three poses, each 52 points to the right of and 14 above the last, show a run, a jump and a
    // second jump in the air. The two curves below follow the same steps.
    placed(cr, 8, y + 40, 0.58, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Run, 2); });
    placed(cr, 60, y + 26, 0.58, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Jump, 0); });
    placed(cr, 112, y + 12, 0.58, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Jump, 1); });
    arcArrow(cr, 28, y + 64, 76, y + 50, 22);
    arcArrow(cr, 80, y + 48, 128, y + 36, 22);
    text(cr, say("がめんの したを\nタップで ジャンプ！\nくうちゅうで\nもう1かい とべる",
                 "Tap the bottom\nof the screen\nto jump, and once\nmore in the air"),
         228, y + 52, dark(12.5));

    // 2. fire items
    y = 196;
    card(cr, y, 92, say("ともしび", "The flame"));
    placed(cr, 16, y + 34, 0.75, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Stand, 0); });
    placed(cr, 84, y + 20, 1.0, [](cairo_t* c) { drawPower(c, 1); });
    placed(cr, 78, y + 50, 1.0, [](cairo_t* c) { drawPower(c, 2); });
    Text plus = dark(12);
    plus.fill = hex(0xd8401a);
    // Each label is level with the middle of its item: the first is 24 high at y + 20, giving y +
    // 32, and the second 36 high at y + 50, giving y + 68. The seconds are typed in as words, so a
    // change to them must be made here in both languages.
    textLeft(cr, say("+3びょう", "+3 s"), 110, y + 32, plus);
    textLeft(cr, say("+7びょう", "+7 s"), 110, y + 68, plus);
    text(cr, say("あたまの ほのおが\nのこりタイム。\nひのたまで\nげんきに なるよ",
                 "The flame on his\nhead is the time\nleft. Fireballs\nmake it grow"),
         240, y + 48, dark(11.5));

    // 3. creatures
    y = 312;
    card(cr, y, 66, say("いきもの", "Creatures"));
    placed(cr, 16, y + 18, 0.9, drawKamome);
    placed(cr, 54, y + 22, 0.9, [](cairo_t* c) { drawKaeru(c, false); });
    placed(cr, 88, y + 12, 0.8, drawIka);
    placed(cr, 110, y + 28, 0.9, drawChame);
    Text minus = dark(13);
    minus.fill = hex(0x3a4ac8);
    text(cr, say("ふれると\nほのおが へる\n−2びょう", "A touch\nshrinks the flame\n−2 s"), 232, y + 36, minus);

    // 4. springs
    y = 402;
    card(cr, y, 56, say("バネ", "Springs"));
    placed(cr, 26, y + 26, 1.0, [](cairo_t* c) { drawBane(c, 1); });
    placed(cr, 70, y + 26, 1.0, [](cairo_t* c) { drawBane(c, 3); });
    // Shaft and head are two sub-paths stroked together, so they share colour and width.
    cairo_move_to(cr, 112, y + 46); cairo_line_to(cr, 112, y + 14);
    cairo_move_to(cr, 105, y + 22); cairo_line_to(cr, 112, y + 12); cairo_line_to(cr, 119, y + 22);
    setColor(cr, hex(0xe8502a));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    text(cr, say("のると たかく\nとびあがる！", "Land on one to\nbounce up high!"), 224, y + 30, dark(12.5));

    // 5. misses
    y = 482;
    card(cr, y, 78, say("ミスに なるのは", "You miss when you"));
    placed(cr, 16, y + 16, 0.85, drawDaruma);
    cross(cr, 58, y + 30, 6);
    paintBlockAt(cr, 74, y + 34, 40, 38);
    // Centred on the block's left edge, x 74, to mark the side as what must not be hit.
    cross(cr, 74, y + 48, 6);
    text(cr, say("だるまや ブロックの\nよこに ぶつかる\nおちる・ほのおが きえる",
                 "run into the side of\na doll or a block, fall,\nor the flame goes out"),
         214, y + 40, dark(11));
}

// The share pictures use their own w and h, as the file's W and H describe the 320 x 568 screens.
// The island goes down before the player, so he is drawn in front of it.
void paintShareTitle(cairo_t* cr) {
    const double w = 600, h = 315, horizon = 220;
    paintSky(cr, w, h, horizon);
    paintSun(cr, 470, horizon - 6, 30);
    paintClouds(cr, w, 60, 150, 0x5AA, 0.8);
    paintIslands(cr, w, horizon, 0x5AB, 0);
    paintSea(cr, 0, w, horizon, h, 0x5AC, 0);
    paintLogo(cr, 230, 110, 1.25);
    floatingIsland(cr, 420, 236, 150);
    player(cr, 440, 96, 2.2, Pose::Run, 2);
    placed(cr, 60, 230, 1.3, drawKamome);
    placed(cr, 150, 250, 1.0, drawDaruma);
    Text t = headline(20);
    text(cr, say("タップで ジャンプ！ ともしびを まもりぬけ！", "Tap to jump! Keep the flame alight!"), 230, 200, t);
}

// Follows the same order as paintClear: sky, tint down to the horizon, fireworks, then islands and
// sea.
void paintShareClear(cairo_t* cr) {
    const double w = 600, h = 315, horizon = 230;
    paintSky(cr, w, h, horizon);
    cairo_rectangle(cr, 0, 0, w, horizon);
    setColor(cr, hex(0x0a0830, 0.35));
    cairo_fill(cr);
    firework(cr, 80, 70, 36, 0xff6a8a);
    firework(cr, 520, 60, 40, 0xffe04a);
    firework(cr, 430, 150, 24, 0x6ad0ff);
    paintIslands(cr, w, horizon, 0x5BB, 0);
    paintSea(cr, 0, w, horizon, h, 0x5BC, 0);
    Text t = headline(50);
    t.fill = hex(0xfff27a);
    t.outline = hex(0xb8300a);
    t.outlineWidth = 5;
    text(cr, say("ゲームクリア！", "ALL CLEAR!"), 280, 90, t);
    Text s = headline(22);
    s.outline = hex(0x6a2a8a);
    text(cr, say("20ステージ ぜんぶ クリア！", "All 20 rounds cleared!"), 280, 160, s);
    paintLogo(cr, 280, 262, 0.7);
    player(cr, 470, 120, 1.9, Pose::Jump);
    placed(cr, 40, 190, 1.2, drawDaruma);
}

}  // namespace

// Works in coordinates around the logo's centre, so one set of offsets serves every size. The save
// and restore keep the shift and scale from reaching what the caller paints next.
void paintLogo(cairo_t* cr, double cx, double cy, double scale) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    Text a = headline(26);
    a.outline = hex(0x8a2a8a);
    a.outlineWidth = 3.5;
    text(cr, say("ポポくんの", "Popo's"), -40, -32, a);
    Text b = headline(44);
    b.fill = hex(0xfff0a0);
    b.outline = hex(0xc8301a);
    b.outlineWidth = 5;
    b.shadowDy = 4;
    // For English, fitSize counts the outline of 5 on both sides, so the letters get 290 of the
    // 300 points. The measure is taken in unscaled logo units: at scale 1.25 the limit comes to
    // 375 points on the picture.
    const std::string name = say("ともしびを守れ", "Keep the Flame");
    // The English words are longer: they shrink to the Japanese line's width.
    if (language() == Lang::En) b.size = fitSize(cr, name, b, kLogoWidth);
    text(cr, name, 0, 14, b);
    drawFlameIcon(cr, 78, -60, 30, 48);
    cairo_restore(cr);
}

// A painter that calls say() belongs in localized(), since main skips unmarked pictures in the
// English pass. clear_back.png is unmarked because its words are in clear_msg.png.
void addScenePictures(std::vector<Picture>& out) {
    out.push_back({"game_back.png", 320, 488, paintGameBack});
    out.push_back({"game_back_all.png", 949, 240, paintGameBackAll});
    out.push_back(localized({"title_back.png", 320, 568, paintTitle}));
    out.push_back(localized({"select_back.png", 320, 568, paintSelect}));
    out.push_back(localized({"result_back.png", 320, 568, paintResult}));
    out.push_back({"clear_back.png", 320, 568, paintClear});
    out.push_back(localized({"clear_msg.png", 280, 110, paintClearMsg}));
    out.push_back(localized({"help_back.png", 320, 568, paintHelp}));
    // The trailing true sets retinaOnly, so the picture is rendered only at scale 2, as 1200 x 630
    // pixels.
    out.push_back(localized({"twitter_title.png", 600, 315, paintShareTitle, true}));
    out.push_back(localized({"twitter_clear.png", 600, 315, paintShareClear, true}));
}

}  // namespace gen
