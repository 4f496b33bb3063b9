// The desktop's options screen: a panel as the game's dialogs have, plain buttons whose texts
// the game writes over them (in the player's language), and a gear button that opens it.
#include <cmath>

#include "paint.h"
#include "pictures.h"

namespace gen {

namespace {

constexpr uint32_t kBlue = 0x3a86e0, kOrange = 0xff7a1a, kGreen = 0x34b45a;
constexpr int kPanelW = 300, kPanelH = 540;
constexpr int kValueW = 116, kValueH = 30, kSmallW = 36, kKeyW = 86;
constexpr int kOpenSize = 40;
constexpr int kGearTeeth = 8;

void plainButton(cairo_t* cr, double w, double h, uint32_t colour) {
    ButtonStyle s = buttonStyle(colour);
    s.radius = std::min(12.0, h * 0.3);
    buttonFace(cr, 0, 0, w, h, s);
}

// A white gear with a hole, centred at (cx, cy).
void gear(cairo_t* cr, double cx, double cy, double rOuter, double rInner, double rHole) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < kGearTeeth * 2; ++i) {
        const double a0 = i * M_PI / kGearTeeth, a1 = (i + 1) * M_PI / kGearTeeth;
        const double r = i % 2 == 0 ? rOuter : rInner;
        cairo_arc(cr, cx, cy, r, a0, a1);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, rHole, 2 * M_PI, 0);
    cairo_close_path(cr);
}

void paintOpen(cairo_t* cr) {
    const double s = kOpenSize;
    ButtonStyle style = buttonStyle(kOrange);
    style.radius = s * 0.5 - 1;
    buttonFace(cr, 0, 0, s, s, style);
    const double mid = (s - 5.5) / 2 + 1;
    gear(cr, s / 2, mid, 12, 9, 4);
    fillStroke(cr, hex(0xffffff), style.rim, 1.5);
}

}  // namespace

void addOptionsPictures(std::vector<Picture>& out) {
    out.push_back({"options_panel.png", kPanelW, kPanelH,
                   [](cairo_t* cr) { paintDialogPanel(cr, kPanelW, kPanelH); }});
    out.push_back({"options_value.png", kValueW, kValueH,
                   [](cairo_t* cr) { plainButton(cr, kValueW, kValueH, kBlue); }});
    out.push_back({"options_small.png", kSmallW, kValueH,
                   [](cairo_t* cr) { plainButton(cr, kSmallW, kValueH, kBlue); }});
    out.push_back({"options_key.png", kKeyW, kValueH,
                   [](cairo_t* cr) { plainButton(cr, kKeyW, kValueH, kGreen); }});
    out.push_back({"options_open.png", kOpenSize, kOpenSize, paintOpen});
}

}  // namespace gen
