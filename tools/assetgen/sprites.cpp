/*
 * Draws the player, its flame, the creatures and the course pieces as vector shapes on a cairo
 * context that the caller supplies. Coordinates are fixed picture units with y growing downwards,
 * and each shape is painted over the earlier ones, so the order of the calls decides what is in
 * front. For the player, a pose is turned into a Limbs record that figure paints from back to
 * front, and the flame is added on top, anchored at the wick. The player's flame, the flame icon
 * and the power items share one layered flame routine. Colours, line widths and caps stay set on
 * the context afterwards, unless a function saves and restores it.
 */
#include "sprites.h"

#include <cmath>
#include <string>

#include "paint.h"

namespace gen {

namespace {

const Rgb kInk = hex(0x4a2a1a);  // outline of Popo and the course pieces

double rad(double deg) { return deg * M_PI / 180.0; }

// ---------------------------------------------------------------- Popo-kun

struct Limbs {
    // Foot positions are absolute picture coordinates, x then y; the arms need only an angle
    // because figure fixes their shoulders and arm fixes their length.
    double footL[2], footR[2];     // shoe centres
    double armL, armR;             // arm angles in degrees, 0 = pointing down
    // In radians, and read only when scarfFlying is true.
    double scarfPhase;             // wave of the scarf's tail
    bool scarfFlying;
};

void leg(cairo_t* cr, double hx, double hy, double fx, double fy, Rgb shoe) {
    cairo_move_to(cr, hx, hy);
    // The line ends 1.5 above the shoe's centre, inside the shoe that is painted over it.
    cairo_line_to(cr, fx, fy - 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 4.6);
    // Outlined limbs are one path stroked twice: a wide dark line, then a narrower coloured one on
    // top. Here 4.6 against 2.4 leaves a rim of 1.1 on each side. The first stroke must preserve
    // the path or the second has nothing to draw, and the second must clear it so that the next
    // shape starts fresh.
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0x8a5a3a));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    ellipse(cr, fx + 1.2, fy, 3.6, 2.4);
    fillStroke(cr, shoe, kInk, 1.2);
}

void arm(cairo_t* cr, double sx, double sy, double angleDeg, Rgb skin) {
    double a = rad(angleDeg);
    // Sine goes to x and cosine to y because 0 points down. Positive angles swing to the right of
    // the picture, and beyond 90 either way the hand is above the shoulder: 140 puts it about 4.8
    // to the right and 5.7 up.
    double ex = sx + 7.5 * std::sin(a), ey = sy + 7.5 * std::cos(a);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, ex, ey);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 5.2);
    cairo_stroke_preserve(cr);
    setColor(cr, skin);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

enum class Face { Happy, Effort, Ouch, Tired };

void face(cairo_t* cr, Face f, double look) {
    // The cheeks and mouth are placed from lx and rx, so look slides the whole face sideways, not
    // just the eyes; negative values move it left.
    double ey = 31, lx = 29 + look, rx = 36.5 + look;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (f == Face::Ouch) {
        // "> <" eyes
        setColor(cr, kInk);
        cairo_set_line_width(cr, 1.6);
        // The two corner points sit at lx + 1.5 and rx - 1.5, so the angles point at each other.
        // Both eyes are separate subpaths of one stroke.
        cairo_move_to(cr, lx - 2, ey - 2.5); cairo_line_to(cr, lx + 1.5, ey); cairo_line_to(cr, lx - 2, ey + 2.5);
        cairo_move_to(cr, rx + 2, ey - 2.5); cairo_line_to(cr, rx - 1.5, ey); cairo_line_to(cr, rx + 2, ey + 2.5);
        cairo_stroke(cr);
    } else if (f == Face::Tired) {
        setColor(cr, kInk);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, lx - 2.3, ey + 0.5); cairo_line_to(cr, lx + 2.3, ey + 1.3);
        cairo_move_to(cr, rx - 2.3, ey + 1.3); cairo_line_to(cr, rx + 2.3, ey + 0.5);
        cairo_stroke(cr);
    } else {
        for (double x : {lx, rx}) {
            ellipse(cr, x, ey, 2.2, 3.0);
            setColor(cr, hex(0x2a1a12));
            cairo_fill(cr);
            ellipse(cr, x + 0.6, ey - 1.2, 0.9, 1.0);
            setColor(cr, hex(0xffffff));
            cairo_fill(cr);
        }
    }
    // cheeks
    for (double x : {lx - 3.2, rx + 3.2}) {
        ellipse(cr, x, ey + 5, 2.4, 1.5);
        setColor(cr, hex(0xff7a7a, 0.55));
        cairo_fill(cr);
    }
    // mouth
    double mx = (lx + rx) / 2, my = ey + 5.5;
    setColor(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    switch (f) {
        case Face::Happy:
            // With y pointing down, cairo's angles run clockwise on screen, so 20 to 160 degrees
            // passes through the bottom of the circle and gives a smile. The tired mouth uses 200
            // to 340, through the top, and turns down.
            cairo_arc(cr, mx, my - 1, 2.2, rad(20), rad(160));
            cairo_stroke(cr);
            break;
        case Face::Effort:
            ellipse(cr, mx, my, 1.7, 2.0);
            // This colour is for the fill: the call below is given only the outline colour and
            // fills with whatever source is current.
            setColor(cr, hex(0xc0392b));
            fillStrokeKeepSource(cr, kInk, 1.0);
            break;
        case Face::Ouch:
            cairo_move_to(cr, mx - 3, my);
            cairo_curve_to(cr, mx - 1.5, my - 1.5, mx - 0.5, my + 1.5, mx, my);
            cairo_curve_to(cr, mx + 0.5, my - 1.5, mx + 1.5, my + 1.5, mx + 3, my);
            cairo_stroke(cr);
            break;
        case Face::Tired:
            cairo_arc(cr, mx, my + 1.5, 2.0, rad(200), rad(340));
            cairo_stroke(cr);
            break;
    }
}

void scarfTail(cairo_t* cr, const Limbs& l) {
    double y = 43.5;
    double w = l.scarfFlying ? 1.0 : 0.0;
    double p = l.scarfPhase;
    cairo_move_to(cr, 23, y - 1.5);
    if (w > 0) {
        // The sine offsets p, p + 1 and p + 2 along the cloth make a wave run through it as the
        // phase changes. The upper and lower edges use the same term at each place, so the tail
        // keeps its width; at the tip the edges stay 5 apart.
        cairo_curve_to(cr, 18, y - 3 + 1.5 * std::sin(p), 14, y - 1 - 2 * std::sin(p + 1),
                       9, y - 3 + 2.5 * std::sin(p + 2));
        cairo_line_to(cr, 10, y + 2 + 2.5 * std::sin(p + 2));
        cairo_curve_to(cr, 14, y + 2 - 2 * std::sin(p + 1), 18, y + 1.5 * std::sin(p), 23, y + 2);
    } else {
        // At rest the tail just hangs beside the neck, and the phase has no effect.
        cairo_curve_to(cr, 20, y, 19, y + 4, 18.5, y + 8);
        cairo_line_to(cr, 22, y + 8.5);
        cairo_curve_to(cr, 22.5, y + 5, 23, y + 3, 24, y + 2);
    }
    cairo_close_path(cr);
    fillStroke(cr, hex(0xe8402f), kInk, 1.2);
}

// The candle body: a rounded wax column with a drip of melted wax on top.
void body(cairo_t* cr, Rgb wax, Rgb waxShade) {
    double x = 21.5, y = 19.5, w = 22, h = 31;
    roundRect(cr, x, y, w, h, 7.5);
    // The wax stays plain over the left 55 percent and shades off towards the right edge. The
    // gradient is in picture coordinates, so it has to be built from the same x and w as the
    // column.
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, wax.r, wax.g, wax.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, wax.r, wax.g, wax.b);
    cairo_pattern_add_color_stop_rgb(p, 1, waxShade.r, waxShade.g, waxShade.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern once it is the source, so dropping ours
    // here frees nothing still in use. The same order is used for the other gradients.
    cairo_pattern_destroy(p);
    fillStrokeKeepSource(cr, kInk, 1.6);
    // melted wax drips at the top
    cairo_move_to(cr, 23.5, 22);
    cairo_curve_to(cr, 27, 18.8, 38, 18.8, 41.5, 22);
    cairo_line_to(cr, 41.5, 24);
    cairo_curve_to(cr, 41.5, 26.5, 39, 26.5, 39, 24.5);
    cairo_curve_to(cr, 38.5, 23.5, 36, 23.5, 35.5, 25);
    cairo_curve_to(cr, 35.5, 28.5, 32.5, 28.5, 32.5, 25);
    cairo_curve_to(cr, 32, 23.5, 29, 23.5, 28, 24.5);
    cairo_curve_to(cr, 27, 26, 24.5, 26, 24, 24.5);
    cairo_close_path(cr);
    setColor(cr, hex(0xffffff, 0.75));
    cairo_fill(cr);
    // wick
    cairo_move_to(cr, kWickX, kWickY + 0.5);
    // The wick's foot at y = 21 lies within the column, which starts at 19.5, so no gap shows
    // between them. Its top follows kWickX and kWickY, the same point that the flame and the smoke
    // start from.
    cairo_line_to(cr, kWickX, 21);
    setColor(cr, hex(0x3a2418));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void scarfBand(cairo_t* cr) {
    cairo_move_to(cr, 21.8, 41);
    // The band spans nearly the full width of the column and is painted after it. It also covers
    // the root of the tail, which was drawn before the body, so the two pieces read as one scarf.
    cairo_curve_to(cr, 28, 43, 37, 43, 43.2, 41);
    cairo_line_to(cr, 43.2, 45.2);
    cairo_curve_to(cr, 37, 47.2, 28, 47.2, 21.8, 45.2);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xe8402f), kInk, 1.2);
    cairo_move_to(cr, 24, 43.2);
    cairo_curve_to(cr, 29, 44.6, 36, 44.6, 41, 43.2);
    setColor(cr, hex(0xffd34a));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void figure(cairo_t* cr, const Limbs& l, Face f, double look, Rgb wax, Rgb waxShade) {
    Rgb shoe = hex(0xd9482b);
    // Back to front: the tail, one arm and both legs go first so that the body hides where they
    // join it, then come the band, the face and the near arm. The far leg gets a darker shoe so
    // that the legs can be told apart when they cross. Moving a call changes what overlaps what.
    scarfTail(cr, l);
    arm(cr, 23.5, 39, l.armL, wax);
    leg(cr, 28.5, 48, l.footL[0], l.footL[1], mix(shoe, hex(0x000000), 0.25));
    leg(cr, 36, 48, l.footR[0], l.footR[1], shoe);
    body(cr, wax, waxShade);
    scarfBand(cr);
    face(cr, f, look);
    arm(cr, 41.5, 39, l.armR, wax);
}

void smoke(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Starts at the wick tip, where the flame would otherwise sit, and rises 18 units above it.
    cairo_move_to(cr, kWickX, kWickY);
    cairo_curve_to(cr, kWickX - 5, kWickY - 4, kWickX + 5, kWickY - 8, kWickX, kWickY - 12);
    cairo_curve_to(cr, kWickX - 4, kWickY - 15, kWickX + 3, kWickY - 17, kWickX + 1, kWickY - 18);
    setColor(cr, hex(0x8a8a96, 0.8));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    // sweat drop
    cairo_move_to(cr, 47, 24);
    cairo_curve_to(cr, 49.5, 28, 49.5, 30.5, 47, 30.5);
    cairo_curve_to(cr, 44.5, 30.5, 44.5, 28, 47, 24);
    fillStroke(cr, hex(0x9fd8ff), hex(0x3a6ea5), 0.9);
}

}  // namespace

void drawPlayer(cairo_t* cr, Pose pose, int frame) {
    Rgb wax = hex(0xfff6e2), waxShade = hex(0xf2cf9a);
    Limbs l{};
    double base = kPlayerH - 2.4;  // shoe centre height for a foot on the ground
    switch (pose) {
        case Pose::Stand:
            // The values follow the member order of Limbs: left foot, right foot, left arm, right
            // arm, scarf phase, scarf flying. Reordering the struct would quietly change every
            // pose written this way.
            l = {{28, base}, {37, base}, -18, 18, 0, false};
            figure(cr, l, Face::Happy, 0, wax, waxShade);
            break;
        case Pose::Run: {
            // Six frames make one stride, 60 degrees each, so frame 6 matches frame 0 and the run
            // loops without a jump.
            double ph = 2 * M_PI * frame / 6.0;
            double s = std::sin(ph), c = std::cos(ph);
            l.footL[0] = 30 - 7 * s;
            // One foot lifts while the other stays on the ground, because the two max terms use
            // opposite signs of c. In frame 0 the right foot is 4.5 up, in frame 3 the left; in
            // frame 1 the feet are apart at about x = 24 and 40, with the right one 2.25 up.
            l.footL[1] = base - std::max(0.0, -c) * 4.5;
            l.footR[0] = 34 + 7 * s;
            l.footR[1] = base - std::max(0.0, c) * 4.5;
            l.armL = -40 * s;
            l.armR = 40 * s;
            l.scarfPhase = ph;
            l.scarfFlying = true;
            figure(cr, l, Face::Happy, 1.2, wax, waxShade);
            break;
        }
        case Pose::Jump:
            // The front foot reaches down to the bottom of the player's body box, so a clash
            // at a top corner is seen to touch.
            l = {{26, base - 4}, {35, base}, -150, 140, 1.0, true};
            figure(cr, l, Face::Effort, 1.0, wax, waxShade);
            break;
        case Pose::Miss:
            // Knocked back: leaning 16 degrees to the left with the wick tip
            // where the game moves the flame, at (21, 37) from the bottom-left.
            cairo_save(cr);
            // Cairo applies these to the drawing in reverse: the wick tip goes to the origin, the
            // height shrinks to 0.9, the figure tilts, and the origin moves to its place. Because
            // the tip is the pivot, it lands there whatever the tilt and squash are. The restore
            // below undoes all of it for the caller.
            cairo_translate(cr, 21, kPlayerH - 37);
            cairo_rotate(cr, rad(-16));
            cairo_scale(cr, 1, 0.9);
            cairo_translate(cr, -kWickX, -kWickY);
            l = {{24, base - 3}, {36, base + 2}, -140, 150, 2.0, true};
            figure(cr, l, Face::Ouch, -0.5, wax, waxShade);
            cairo_restore(cr);
            break;
        case Pose::TimeUp:
            l = {{28, base}, {37, base}, -8, 8, 0, false};
            figure(cr, l, Face::Tired, 0, hex(0xe8e2da), hex(0xbdb3a6));
            // Has to follow figure, or the body and wick would be painted over the start of the
            // plume.
            smoke(cr);
            break;
    }
}

namespace {

// Only builds a closed path; the caller sets the source and paints. The path runs from the tip
// down the right side, round the bulb and back up the left. The arc goes from 0 to pi through the
// bottom and starts exactly where the first curve ended, so no stray line joins them. The bulb's
// centre is 0.95 r above baseY, so the shape dips 0.05 r below it. Sway moves the tip while the
// bulb stays put.
void flameShape(cairo_t* cr, double cx, double baseY, double height, double r, double sway) {
    double bulbY = baseY - r * 0.95;
    double tipX = cx + sway, tipY = baseY - height;
    cairo_move_to(cr, tipX, tipY);
    cairo_curve_to(cr, tipX + r * 0.35, tipY + height * 0.3, cx + r * 1.05, bulbY - r * 1.1, cx + r,
                   bulbY);
    cairo_arc(cr, cx, bulbY, r, 0, M_PI);
    cairo_curve_to(cr, cx - r * 1.05, bulbY - r * 1.1, tipX - r * 0.35 + sway * 0.2,
                   tipY + height * 0.35, tipX, tipY);
    cairo_close_path(cr);
}

void radialFill(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer) {
    // Sets the gradient as the source and paints nothing; the caller fills its own path
    // afterwards. The end colours keep their alpha, which lets a glow fade to nothing.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// A flame of three layers, base at (cx, baseY), `h` tall.
void flameAt(cairo_t* cr, double cx, double baseY, double h, double r, double sway, double flick,
             bool outline) {
    // soft glow
    cairo_arc(cr, cx, baseY - h * 0.33, h * 0.5, 0, 2 * M_PI);
    // The gradient ends at the same radius as the circle with alpha 0, so the glow has no visible
    // rim.
    radialFill(cr, cx, baseY - h * 0.33, h * 0.5, hex(0xffb030, 0.45), hex(0xff7a10, 0));
    cairo_fill(cr);
    flameShape(cr, cx, baseY, h, r, sway);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, baseY - h, 0, baseY);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.93, 0.18, 0.10);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 1.0, 0.42, 0.10);
    cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.55, 0.12);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    if (outline)
        fillStrokeKeepSource(cr, hex(0xb5281a), std::max(0.8, r * 0.1));
    else
        cairo_fill(cr);
    // The middle and inner layers are smaller flames with a lower tip and less sway, so they stay
    // well inside the outer one. With h = 49 and no flicker they are about 33 and 20 tall. The
    // value of flick changes only these two, not the outline.
    flameShape(cr, cx + sway * 0.15, baseY - r * 0.08, h * (0.68 + flick), r * 0.68, sway * 0.65);
    vgrad(cr, baseY - h * 0.7, baseY, hex(0xffb02a), hex(0xffd45a));
    cairo_fill(cr);
    flameShape(cr, cx + sway * 0.1, baseY - r * 0.15, h * (0.40 + flick * 0.6), r * 0.4,
               sway * 0.35);
    setColor(cr, hex(0xfff8d2));
    cairo_fill(cr);
}

}  // namespace

void drawFlame(cairo_t* cr, int frame) {
    static const double sway[4] = {0.0, 2.6, 0.6, -2.4};
    static const double height[4] = {49, 46.5, 50.5, 47};
    static const double flick[4] = {0.0, 0.05, -0.04, 0.03};
    // Frames count from 1, and the mask wraps them into the four table slots: 1 to 4 give 0 to 3,
    // 5 gives 0 again, and 0 gives 3.
    int i = (frame - 1) & 3;
    flameAt(cr, kFlameW / 2, kFlameBaseY + 1.5, height[i], 9.0, sway[i], flick[i], true);
    // a spark drifting off the tip
    double sx[4] = {19, 8, 21, 9}, sy[4] = {10, 14, 6, 9};
    // The spark changes sides from frame to frame, at x = 19, 8, 21 and 9, using the same index as
    // the flame.
    cairo_arc(cr, sx[i], sy[i], 1.1, 0, 2 * M_PI);
    setColor(cr, hex(0xffd860, 0.9));
    cairo_fill(cr);
}

void drawPlayerWithFlame(cairo_t* cr, Pose pose, int frame, double flameScale) {
    drawPlayer(cr, pose, frame);
    // When time is up the flame is out; drawPlayer has already drawn smoke from the wick instead.
    if (pose == Pose::TimeUp) return;
    cairo_save(cr);
    if (pose == Pose::Miss) {
        // The same anchor and tilt as the Miss pose in drawPlayer. Change them in both places, or
        // the flame comes off the wick.
        cairo_translate(cr, 21, kPlayerH - 37);
        cairo_rotate(cr, rad(-16));
    } else {
        cairo_translate(cr, kWickX, kWickY);
    }
    cairo_scale(cr, flameScale, flameScale);
    // Puts the middle of the flame's base on the origin before scaling, so that a small or large
    // flame still grows from the wick.
    cairo_translate(cr, -kFlameW / 2, -kFlameBaseY);
    // Turns a frame counted from 0 into the 1 to 4 that drawFlame expects. While running, the legs
    // repeat after 6 frames and the flame after 4, so the whole picture repeats after 12.
    drawFlame(cr, frame % 4 + 1);
    cairo_restore(cr);
}

void drawFlameIcon(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The tighter of the two sides limits the bulb: a box of 20 by 40 gives min(8.4, 9.6) = 8.4.
    // The base is then raised by a tenth of that plus half a unit, which keeps the bulb's outline
    // above the bottom of the box.
    double r = std::min(w * 0.42, h * 0.24);
    flameAt(cr, w / 2, h - r * 0.1 - 0.5, h * 0.95, r, 0.8, 0, true);
    cairo_restore(cr);
}

// ---------------------------------------------------------------- creatures

void drawKamome(cairo_t* cr) {
    // Painted from the far wing to the near one, so that the body covers the roots of the far wing
    // and tail, and the near wing lies over the body. The bird faces left.
    Rgb line = hex(0x39404a);
    // far wing
    cairo_move_to(cr, 21, 14);
    cairo_curve_to(cr, 25, 8, 30, 5, 36, 3);
    cairo_curve_to(cr, 33, 9, 30, 13, 27, 16);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x9aa4b2), line, 1.1);
    // tail
    cairo_move_to(cr, 28, 15.5);
    cairo_line_to(cr, 38.5, 13);
    cairo_line_to(cr, 36.5, 17.5);
    cairo_line_to(cr, 38.5, 21.5);
    cairo_line_to(cr, 28, 20);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xe8ecf2), line, 1.1);
    // body
    ellipse(cr, 19.5, 18, 11, 5.8);
    fillStroke(cr, hex(0xffffff), line, 1.2);
    // head
    cairo_arc(cr, 10, 14.5, 5.6, 0, 2 * M_PI);
    fillStroke(cr, hex(0xffffff), line, 1.2);
    // beak
    cairo_move_to(cr, 5.2, 13.6);
    cairo_line_to(cr, 0.8, 15.6);
    cairo_line_to(cr, 5.0, 17.2);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xffc020), hex(0x9a6a10), 0.9);
    // eye
    cairo_arc(cr, 8.6, 13.2, 1.2, 0, 2 * M_PI);
    setColor(cr, hex(0x1a1a1a));
    cairo_fill(cr);
    // near wing, raised
    cairo_move_to(cr, 14, 16);
    cairo_curve_to(cr, 15, 9, 19, 4, 26, 1.2);
    cairo_curve_to(cr, 26, 7, 25, 12, 23, 17);
    cairo_close_path(cr);
    fillStroke(cr, hex(0xd2d8e0), line, 1.1);
    cairo_move_to(cr, 26, 1.2);
    // The dark wing tip starts from the near wing's own end point, (26, 1.2), so moving that point
    // means moving both shapes.
    cairo_curve_to(cr, 26, 4, 25.6, 6, 25.2, 7.5);
    cairo_line_to(cr, 21.5, 5.2);
    cairo_close_path(cr);
    setColor(cr, hex(0x39404a));
    cairo_fill(cr);
    // feet tucked
    cairo_move_to(cr, 20, 23.5);
    // The feet start just inside the lower edge of the body, so they look attached although they
    // are painted last.
    cairo_line_to(cr, 24, 25.5);
    setColor(cr, hex(0xe09a20));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void drawKaeru(cairo_t* cr, bool jump) {
    Rgb line = hex(0x1f5a22), skin = hex(0x5cc84a), dark = hex(0x3e9a36), belly = hex(0xd8f29a);
    // The save covers the whole drawing, because the eyes, mouth and cheek after the two branches
    // must be moved and scaled with a leaping body.
    cairo_save(cr);
    if (jump) {
        // stretched leap towards the upper left
        cairo_translate(cr, 16, 15.5);
        cairo_rotate(cr, rad(-24));
        cairo_scale(cr, 0.76, 0.76);
        // Makes (18, 16) the pivot for the scale and rotation; that point ends up at (16, 15.5).
        cairo_translate(cr, -18, -16);
        // legs kicked out behind
        cairo_move_to(cr, 22, 20);
        cairo_curve_to(cr, 27, 22, 31, 25, 33.5, 28);
        cairo_line_to(cr, 30, 29.5);
        cairo_curve_to(cr, 27, 27, 23, 25, 19, 23);
        cairo_close_path(cr);
        fillStroke(cr, dark, line, 1.2);
        ellipse(cr, 33, 28.5, 3.2, 1.6);
        fillStroke(cr, dark, line, 1.0);
        ellipse(cr, 15, 17, 11, 7.5);
        fillStroke(cr, skin, line, 1.4);
        ellipse(cr, 12.5, 20, 7, 3.6);
        setColor(cr, belly);
        cairo_fill(cr);
        // arms reaching forward
        cairo_move_to(cr, 7, 21);
        cairo_line_to(cr, 0.8, 24);
        setColor(cr, line);
        cairo_set_line_width(cr, 3.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, skin);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    } else {
        // back leg folded
        ellipse(cr, 24, 24.5, 6.8, 5.2);
        fillStroke(cr, dark, line, 1.3);
        ellipse(cr, 17, 20.5, 11.5, 8.8);
        fillStroke(cr, skin, line, 1.4);
        ellipse(cr, 13, 24, 7, 4.6);
        setColor(cr, belly);
        cairo_fill(cr);
        // feet
        ellipse(cr, 8, 29.2, 3.6, 1.6);
        fillStroke(cr, dark, line, 1.0);
        ellipse(cr, 27, 29.4, 4.2, 1.5);
        fillStroke(cr, dark, line, 1.0);
    }
    // eyes on top of the head
    double ey = jump ? 9.5 : 10.5;
    // Both poses share this head, and only ey differs, by one unit. The mouth and cheek are placed
    // from ey as well, so they follow the eyes. Whites and pupils sit left of each eye's centre,
    // which turns the gaze left.
    for (double ex : {8.5, 17.0}) {
        cairo_arc(cr, ex, ey, 4.2, 0, 2 * M_PI);
        fillStroke(cr, skin, line, 1.3);
        cairo_arc(cr, ex - 0.4, ey, 2.8, 0, 2 * M_PI);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
        cairo_arc(cr, ex - 1.1, ey + 0.2, 1.5, 0, 2 * M_PI);
        setColor(cr, hex(0x111111));
        cairo_fill(cr);
    }
    // mouth
    cairo_move_to(cr, 3.5, ey + 6);
    cairo_curve_to(cr, 6, ey + 8.5, 10, ey + 8.5, 13, ey + 6.5);
    setColor(cr, line);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // cheek
    ellipse(cr, 5.5, ey + 4.5, 1.6, 1.0);
    setColor(cr, hex(0xff8a8a, 0.7));
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawIka(cairo_t* cr) {
    Rgb line = hex(0xa02a4a), skin = hex(0xfff0f4), spot = hex(0xff8aa8);
    // tentacles
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i) {
        // Roots are 2.6 apart, from x = 8.5 to 21.5. The sign of the sway alternates so that
        // neighbours curl opposite ways, and the first and last end 2 units higher than the rest.
        double x0 = 8.5 + i * 2.6, sway = (i % 2 ? 1.6 : -1.6);
        cairo_move_to(cr, x0, 31);
        cairo_curve_to(cr, x0 + sway, 36, x0 - sway, 40, x0 + sway * 0.5, 44 - (i == 0 || i == 5) * 2);
        setColor(cr, line);
        cairo_set_line_width(cr, 3.4);
        cairo_stroke_preserve(cr);
        setColor(cr, skin);
        cairo_set_line_width(cr, 1.7);
        cairo_stroke(cr);
    }
    // two long arms
    for (int s = -1; s <= 1; s += 2) {
        // s is -1 and then 1, which mirrors the arm about x = 15: the roots are at 12 and 18, the
        // tips at 4 and 26.
        double x0 = 15 + s * 3;
        cairo_move_to(cr, x0, 31);
        cairo_curve_to(cr, x0 + s * 6, 38, x0 + s * 2, 44, x0 + s * 8, 48.5);
        setColor(cr, line);
        cairo_set_line_width(cr, 3.0);
        cairo_stroke_preserve(cr);
        setColor(cr, skin);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        ellipse(cr, x0 + s * 8, 48, 1.8, 1.2);
        fillStroke(cr, skin, line, 1.0);
    }
    // fins
    cairo_move_to(cr, 15, 1.5);
    cairo_line_to(cr, 2, 13);
    cairo_line_to(cr, 9, 15);
    cairo_line_to(cr, 21, 15);
    cairo_line_to(cr, 28, 13);
    cairo_close_path(cr);
    fillStroke(cr, skin, line, 1.3);
    // mantle
    cairo_move_to(cr, 15, 3);
    // Painted after the fins, so it hides their straight lower edge and leaves only the points
    // showing at the sides.
    cairo_curve_to(cr, 22, 8, 24, 16, 23.5, 26);
    cairo_curve_to(cr, 23.5, 33, 6.5, 33, 6.5, 26);
    cairo_curve_to(cr, 6, 16, 8, 8, 15, 3);
    cairo_close_path(cr);
    fillStroke(cr, skin, line, 1.4);
    // The first element spells out its type because bare braces have none for the list to be
    // deduced from; the others convert to it.
    for (auto p : {std::pair<double, double>{12, 13}, {17.5, 17}, {13, 21}, {17, 9.5}}) {
        ellipse(cr, p.first, p.second, 1.4, 1.1);
        setColor(cr, spot);
        cairo_fill(cr);
    }
    // eyes
    for (double ex : {11.5, 18.5}) {
        ellipse(cr, ex, 27, 2.2, 2.6);
        fillStroke(cr, hex(0xffffff), line, 0.9);
        cairo_arc(cr, ex, 27.6, 1.3, 0, 2 * M_PI);
        setColor(cr, hex(0x111111));
        cairo_fill(cr);
    }
}

void drawChame(cairo_t* cr) {
    Rgb line = hex(0x1f5a3a), skin = hex(0x4cc06a), dark = hex(0x2f9a50), stripe = hex(0xf2e24a);
    // Shared ground level for the four feet, so the animal stands flat.
    double foot = 23;
    // curled tail
    cairo_move_to(cr, 35, 14);
    cairo_curve_to(cr, 44, 13, 46, 22, 42, 25);
    // The tail is left open, not closed or filled: the curl appears only because the coloured
    // stroke is narrower than the dark one beneath it.
    cairo_curve_to(cr, 39, 27.5, 35.5, 24, 38, 21.5);
    cairo_curve_to(cr, 39.5, 20, 41.5, 21.5, 40.3, 23.2);
    setColor(cr, line);
    cairo_set_line_width(cr, 4.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, skin);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // legs
    for (double lx : {13.0, 20.0, 29.0, 35.0}) {
        cairo_move_to(cr, lx, 17);
        cairo_line_to(cr, lx - 2, foot);
        setColor(cr, line);
        cairo_set_line_width(cr, 3.6);
        cairo_stroke_preserve(cr);
        setColor(cr, dark);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
    // body
    cairo_move_to(cr, 10, 11);
    cairo_curve_to(cr, 16, 4, 32, 4, 38, 13);
    cairo_curve_to(cr, 36, 20, 16, 21, 10, 17);
    cairo_close_path(cr);
    fillStroke(cr, skin, line, 1.4);
    // stripes
    for (double sx : {19.0, 25.0, 31.0}) {
        cairo_move_to(cr, sx, 7.5);
        cairo_curve_to(cr, sx + 1.5, 11, sx + 1.5, 14, sx, 18);
        setColor(cr, stripe);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    // head with its casque
    cairo_move_to(cr, 14, 9);
    // The head goes over the front of the body and hides the body's outline there; the eye and
    // mouth then go on top of it.
    cairo_line_to(cr, 10, 3);
    cairo_curve_to(cr, 6, 4, 1.5, 9, 1, 13);
    cairo_curve_to(cr, 1, 17, 6, 19, 13, 17.5);
    cairo_close_path(cr);
    fillStroke(cr, skin, line, 1.4);
    // big turret eye
    cairo_arc(cr, 8, 11, 3.4, 0, 2 * M_PI);
    fillStroke(cr, dark, line, 1.1);
    cairo_arc(cr, 7.4, 11, 1.4, 0, 2 * M_PI);
    setColor(cr, hex(0x111111));
    cairo_fill(cr);
    // mouth
    cairo_move_to(cr, 1.8, 14.5);
    cairo_curve_to(cr, 4, 16, 7, 16, 10, 15);
    setColor(cr, line);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void drawDaruma(cairo_t* cr) {
    // The doll's body box is (6, 5)..(46, 55). The outline covers it to its corners, so a
    // player that runs into the box is seen to touch the doll: a rounded, slightly bulging box.
    Rgb red = hex(0xe2322a), line = hex(0x6a1410), gold = hex(0xf7c648);
    cairo_move_to(cr, 10.5, 4.0);
    cairo_curve_to(cr, 20, 3.0, 32, 3.0, 41.5, 4.0);
    cairo_curve_to(cr, 46, 4.1, 47.8, 6, 47.8, 10.5);
    cairo_curve_to(cr, 48.8, 24, 48.8, 38, 47.8, 49);
    cairo_curve_to(cr, 47.8, 54, 47, 55.2, 40.5, 55.2);
    cairo_line_to(cr, 11.5, 55.2);
    cairo_curve_to(cr, 5, 55.2, 4.2, 54, 4.2, 49);
    cairo_curve_to(cr, 3.2, 38, 3.2, 24, 4.2, 10.5);
    cairo_curve_to(cr, 4.2, 6, 6, 4.1, 10.5, 4.0);
    cairo_close_path(cr);
    // The inner circle sits up and to the left of the outer one, so the bright spot falls on the
    // doll's upper left and the red darkens towards the lower right.
    cairo_pattern_t* p = cairo_pattern_create_radial(20, 18, 2, 26, 30, 30);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.45, 0.38);
    cairo_pattern_add_color_stop_rgb(p, 0.5, red.r, red.g, red.b);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.10, 0.08);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    fillStrokeKeepSource(cr, line, 1.6);
    // face
    ellipse(cr, 26, 25, 13, 11);
    fillStroke(cr, hex(0xfff4e6), hex(0xc8a080), 1.0);
    // eyebrows
    setColor(cr, hex(0x1a1a1a));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.4);
    // The brows are two subpaths drawn by a single stroke, so they share the colour, width and
    // round caps set above.
    cairo_move_to(cr, 16.5, 19); cairo_curve_to(cr, 18.5, 16.5, 22, 16.5, 23.5, 18.5);
    cairo_move_to(cr, 28.5, 18.5); cairo_curve_to(cr, 30, 16.5, 33.5, 16.5, 35.5, 19);
    cairo_stroke(cr);
    // eyes
    for (double ex : {20.0, 32.0}) {
        cairo_arc(cr, ex, 23.5, 3.0, 0, 2 * M_PI);
        fillStroke(cr, hex(0xffffff), hex(0x1a1a1a), 1.0);
        cairo_arc(cr, ex, 23.8, 1.6, 0, 2 * M_PI);
        setColor(cr, hex(0x1a1a1a));
        cairo_fill(cr);
    }
    // mustache
    cairo_set_line_width(cr, 1.8);
    // No colour is set for the mustache: it uses the one left by the last pupil. Painting
    // something between the two would recolour it. The halves meet at (26, 30.5).
    cairo_move_to(cr, 19, 31); cairo_curve_to(cr, 22, 28.5, 25, 29.5, 26, 30.5);
    cairo_move_to(cr, 33, 31); cairo_curve_to(cr, 30, 28.5, 27, 29.5, 26, 30.5);
    cairo_stroke(cr);
    // golden belly mark, the doll's own in every language
    Text t;
    t.family = "IPAGothic";
    t.size = 11;
    t.fill = gold;
    t.outline = line;
    t.outlineWidth = 0.8;
    text(cr, "福", 26, 45, t);
    // gold trim
    cairo_move_to(cr, 10, 38);
    cairo_curve_to(cr, 18, 41, 34, 41, 42, 38);
    setColor(cr, gold);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
}

void drawBane(cairo_t* cr, int frame) {
    // Height of the top plate's top above the picture's bottom edge, per frame.
    static const double top[5] = {0, 12.2, 7.0, 22.5, 15.5};
    // The height table is indexed by frame directly, so frame must be 0 to 4. Heights count up
    // from the bottom while y counts down, hence the subtraction: frame 1 puts the plate at 11.8
    // and frame 3 at 1.5.
    double H = 24, plateTop = H - top[frame], plateH = 3.6;
    Rgb line = hex(0x3a2a2a);
    // coil
    double y0 = H - 3.2, y1 = plateTop + plateH;
    int turns = 4;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The whole zigzag is drawn dark first and then light. Doing both strokes segment by segment
    // would put dark ends across the finished light parts.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, 7, y0);
        for (int i = 0; i < turns * 2; ++i) {
            // Eight straight segments divide the gap between base and plate evenly, so the coil
            // stretches and squashes with the plate. In frame 1 it spans 20.8 to 15.4, in frame 3
            // it spans 20.8 to 5.1.
            double y = y0 + (y1 - y0) * (i + 1) / (turns * 2.0);
            cairo_line_to(cr, (i % 2) ? 7 : 23, y);
        }
        if (pass == 0) {
            setColor(cr, line);
            cairo_set_line_width(cr, 3.4);
        } else {
            setColor(cr, hex(0xd8dde4));
            cairo_set_line_width(cr, 1.6);
        }
        cairo_stroke(cr);
    }
    // base
    roundRect(cr, 2, H - 3.6, 26, 3.4, 1.2);
    // The base and the plate come after the coil, so they cover its two ends.
    fillStroke(cr, hex(0x5a6270), line, 1.0);
    // top plate
    roundRect(cr, 1.2, plateTop, 27.6, plateH, 1.6);
    vgrad(cr, plateTop, plateTop + plateH, hex(0xff7a5a), hex(0xd0281a));
    fillStrokeKeepSource(cr, line, 1.0);
    if (frame == 3) {
        // motion lines when it snaps up
        setColor(cr, hex(0xffffff, 0.9));
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, 1, plateTop + 8); cairo_line_to(cr, 3, plateTop + 14);
        cairo_move_to(cr, 29, plateTop + 8); cairo_line_to(cr, 27, plateTop + 14);
        cairo_stroke(cr);
    }
}

void drawPower(cairo_t* cr, int type) {
    // Anything other than 1 gets the large size, 30 by 36, and the large flame below, but the
    // second star is drawn for exactly 2.
    double w = type == 1 ? 20 : 30, h = type == 1 ? 24 : 36;
    // halo so it reads as something to collect
    cairo_arc(cr, w / 2, h * 0.56, w * 0.5, 0, 2 * M_PI);
    radialFill(cr, w / 2, h * 0.56, w * 0.5, hex(0xfff2a0, 0.75), hex(0xffa040, 0));
    cairo_fill(cr);
    if (type == 1) {
        flameAt(cr, w / 2, h - 2.5, h - 3.5, 6.3, 1.0, 0.02, true);
    } else {
        // a big twin flame with a blue-white heart: the strong one
        flameAt(cr, w / 2 - 5, h - 5, h * 0.62, 5.2, -2.0, 0, true);
        // The side flames lean outwards, with sways of -2 and 2, and go first so that the taller
        // middle flame stands in front of them.
        flameAt(cr, w / 2 + 5, h - 5, h * 0.6, 5.0, 2.0, 0, true);
        flameAt(cr, w / 2, h - 2.5, h - 3.5, 9.2, 0.5, 0.04, true);
        ellipse(cr, w / 2, h - 9, 2.6, 3.4);
        setColor(cr, hex(0xcfefff, 0.9));
        cairo_fill(cr);
    }
    // sparkle
    double sx = type == 1 ? w - 4 : w - 5, sy = type == 1 ? 6 : 7, sr = type == 1 ? 3 : 4.5;
    star(cr, sx, sy, sr, sr * 0.35);
    setColor(cr, hex(0xffffff));
    cairo_fill(cr);
    if (type == 2) {
        star(cr, 4.5, h * 0.42, 3, 1.0);
        setColor(cr, hex(0xffffff));
        cairo_fill(cr);
    }
}

void drawGoal(cairo_t* cr) {
    Rgb line = hex(0x3a1a10);
    // poles with red and white stripes
    for (double px : {5.0, 55.0}) {
        roundRect(cr, px - 2.2, 8, 4.4, 112, 1.5);
        setColor(cr, hex(0xffffff));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        for (double y = 8; y < 120; y += 12) {
            cairo_rectangle(cr, px - 3, y, 6, 6);
        }
        setColor(cr, hex(0xe8402f));
        cairo_fill(cr);
        cairo_restore(cr);
        setColor(cr, line);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_arc(cr, px, 6, 3.6, 0, 2 * M_PI);
        fillStroke(cr, hex(0xf7c648), line, 1.0);
    }
    // banner
    roundRect(cr, 1, 13, 58, 22, 3);
    // The gradient runs over the banner's own top and bottom, 13 and 35; moving the banner means
    // changing both.
    vgrad(cr, 13, 35, hex(0xff6a3a), hex(0xd42a1a));
    fillStrokeKeepSource(cr, line, 1.2);
    Text t;
    t.family = "DejaVu Sans";
    t.size = 14;
    t.outline = hex(0x7a1a0a);
    t.outlineWidth = 1.3;
    text(cr, "GOAL", 30, 24.5, t);
    // pennants strung under the banner
    Rgb colours[4] = {hex(0xffd34a), hex(0x4ab4ff), hex(0x6ad04a), hex(0xff8ad0)};
    for (int i = 0; i < 5; ++i) {
        // Five pennants are centred at 9, 19.5, 30, 40.5 and 51, hanging from one unit below the
        // banner. There are only four colours, so the index wraps and the fifth repeats the first.
        double x = 9 + i * 10.5;
        cairo_move_to(cr, x - 4, 36);
        cairo_line_to(cr, x + 4, 36);
        cairo_line_to(cr, x, 44);
        cairo_close_path(cr);
        fillStroke(cr, colours[i % 4], line, 0.7);
    }
}

void drawBlockTile(cairo_t* cr, int width, int height) {
    // The game draws a tile 6 points above its block's body: those rows stay empty, so the drawn
    // top is the top the player runs on.
    constexpr int kAboveBody = 6;
    cairo_save(cr);
    cairo_translate(cr, 0, kAboveBody);
    // Square ends: tiles side by side draw one unbroken top, and feet at an edge stand on it.
    constexpr double kSquareEnds = 0.6;
    // The height passed on leaves out the empty rows: a tile 66 high holds a block 60 high, and
    // its bottom still meets the tile's bottom.
    drawBlock(cr, width, height - kAboveBody, kSquareEnds);
    cairo_restore(cr);
}

void drawBlock(cairo_t* cr, int width, int height, double topRadius) {
    double w = width, h = height;
    // Seeded from the width alone, so blocks of one width start from the same random sequence
    // whatever their height. The draws below share this generator, so adding or moving one changes
    // everything drawn after it.
    Rng rng(0xB10C0000u + width);
    Rgb line = hex(0x4a2a14);
    // earth body
    cairo_rectangle(cr, 1, 6, w - 2, h - 6);
    vgrad3(cr, 6, h, hex(0xc8894e), 0.35, hex(0x9a5f33), hex(0x5a341c));
    cairo_fill(cr);
    // strata
    for (int k = 0; k < 4; ++k) {
        // The four bands sit near 40, 95, 150 and 205, each shifted by up to 6. They are not
        // fitted to h, so on a block 60 high only the first lies on the earth. The draws happen
        // even then, which keeps the stones' starting point in the sequence the same.
        double y = 40 + k * 55 + rng.range(-6, 6);
        cairo_move_to(cr, 1, y);
        for (double x = 1; x <= w - 1; x += 8)
            cairo_line_to(cr, x, y + 1.6 * std::sin(x * 0.07 + k * 1.7));
        setColor(cr, hex(0x3a2010, 0.18));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    // stones
    int stones = static_cast<int>(w * h / 1400);
    // One stone for each full 1400 square units: a block of 200 by 140 gets 20, and one below 1400
    // gets none. Stones begin at y = 20, clear of the grass.
    for (int i = 0; i < stones; ++i) {
        double sx = rng.range(6, w - 6), sy = rng.range(20, h - 4);
        double rx = rng.range(2, 4.5), ry = rx * rng.range(0.55, 0.8);
        bool light = rng.uniform() < 0.6;
        ellipse(cr, sx, sy, rx, ry);
        setColor(cr, light ? hex(0xe0a878, 0.7) : hex(0x4a2a14, 0.45));
        cairo_fill(cr);
    }
    // side and top edges
    cairo_rectangle(cr, 0.8, 4, w - 1.6, h);
    // The rectangle starts at 4 and is h tall, so its lower side falls 4 below the block and no
    // line closes the bottom.
    setColor(cr, line);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // grass lip hanging over the front face
    cairo_move_to(cr, 0, 4);
    cairo_line_to(cr, w, 4);
    cairo_line_to(cr, w, 11);
    double period = 10;
    // Rounds to a whole number of scallops and then stretches them to fit: width 64 gives 6 of
    // about 10.67 each. The minimum of 1 keeps a very narrow block from dividing by zero.
    int n = std::max(1, static_cast<int>(std::round(w / period)));
    double step = w / n;
    // Counts down because the path has just reached the right side and has to work its way back to
    // x = 0.
    for (int i = n; i > 0; --i) {
        double x1 = (i - 1) * step;
        // Gives 11, 12.5 or 14 in a repeating pattern, not at random. The curve covers only three
        // quarters of the way to its control points, so the tips hang to about 13.3, 14.4 or 15.5,
        // within the gradient that ends at 16.
        double depth = 11 + ((i * 7) % 3) * 1.5;
        cairo_curve_to(cr, x1 + step * 0.8, depth + 3, x1 + step * 0.2, depth + 3, x1, 11);
    }
    cairo_close_path(cr);
    vgrad(cr, 4, 16, hex(0x4fb43a), hex(0x2f8a2a));
    fillStrokeKeepSource(cr, hex(0x1f5a1a), 1.2);
    // top face, seen slightly from above
    roundRect(cr, 0.6, 0.6, w - 1.2, 6.4, topRadius);
    // Painted over the lip, this hides its straight upper edge. A small topRadius leaves the ends
    // square so that neighbouring tiles join up.
    vgrad(cr, 0, 7, hex(0xb4f070), hex(0x72cc44));
    fillStrokeKeepSource(cr, hex(0x1f5a1a), 1.1);
    // grass tufts on the face
    for (double x = 6 + rng.range(0, 8); x < w - 4; x += rng.range(14, 30)) {
        // The first tuft stands between x = 6 and 14, and the next ones follow 14 to 30 apart
        // until 4 units from the right edge, so their number varies with the draws.
        cairo_move_to(cr, x - 2, 5);
        cairo_line_to(cr, x, 1.6);
        cairo_line_to(cr, x + 2, 5);
        setColor(cr, hex(0x4fa83a, 0.8));
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    }
}

}  // namespace gen
