// Painters for the game's figures and course pieces. Each one draws into its
// own box with the origin at the box's top-left corner (cairo's y-down space),
// in points; the box sizes are the picture sizes listed in pictures.cpp.
#pragma once

#include <cairo.h>

namespace gen {

enum class Pose { Stand, Run, Jump, Miss, TimeUp };

// Popo-kun, 65 x 61. The wick tip, where the flame's base sits, is at
// (32.5, 18); the feet touch the bottom edge.
constexpr double kPlayerW = 65, kPlayerH = 61;
constexpr double kWickX = 32.5, kWickY = kPlayerH - 43;
void drawPlayer(cairo_t* cr, Pose pose, int frame);

// The flame on his head, 28 x 56, its base 5 points above the bottom edge.
constexpr double kFlameW = 28, kFlameH = 56;
constexpr double kFlameBaseY = kFlameH - 5;
void drawFlame(cairo_t* cr, int frame);
// Player and flame together as the game shows them (for scene pictures).
void drawPlayerWithFlame(cairo_t* cr, Pose pose, int frame, double flameScale = 1.0);

void drawKamome(cairo_t* cr);             // gull, 40 x 30, facing left
void drawKaeru(cairo_t* cr, bool jump);   // frog, 32 x 31, feet on the bottom edge
void drawIka(cairo_t* cr);                // squid, 30 x 50, pointing up
void drawChame(cairo_t* cr);              // chameleon, 46 x 30, feet 7 above the bottom
void drawDaruma(cairo_t* cr);             // tumbler doll, 52 x 56
void drawBane(cairo_t* cr, int frame);    // spring, 30 x 24, frame 1 rest, 2..4 action
void drawPower(cairo_t* cr, int type);    // fire item: 1 small 20 x 24, 2 large 30 x 36
void drawGoal(cairo_t* cr);               // goal gate, 60 x 120
void drawBlock(cairo_t* cr, int width, int height, double topRadius = 2.5);  // ground, grass rim on top
void drawBlockTile(cairo_t* cr, int width, int height);  // the game's tile: empty rows above the rim
// The small flame used as an icon (HUD, help), fitting a w x h box.
void drawFlameIcon(cairo_t* cr, double x, double y, double w, double h);

}  // namespace gen
