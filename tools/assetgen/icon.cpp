// The app icon: Popo with his flame on a block against the evening sky, in a rounded square.
// One painter serves the window icon (a resource picture) and the desktop's icon sizes; the
// phone's launcher icons are drawn from the same pieces (the square icon at every density, and
// the adaptive icon's two layers: the sky behind, Popo on his block in front).
#include <cmath>

#include "paint.h"
#include "pictures.h"
#include "sprites.h"

namespace gen {

namespace {

constexpr double kHorizon = 45;

// Popo on his block, in the square icon's units; his flame reaches the icon's top edge.
void paintPopoOnBlock(cairo_t* cr) {
    const double blockTop = 53;
    paintBlockAt(cr, 10, blockTop, 44, 40);
    const double scale = 0.56;
    const double x = kAppIconSize / 2.0 - kWickX * scale, y = blockTop - kPlayerH * scale + 0.5;
    placed(cr, x, y, scale, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Stand, 0, 0.8); });
}

}  // namespace

void paintAppIcon(cairo_t* cr) {
    const double s = kAppIconSize;
    const double inset = 2, radius = 12;
    cairo_save(cr);
    roundRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, radius);
    cairo_clip(cr);
    paintSky(cr, s, s, kHorizon);
    paintSun(cr, 48, kHorizon - 2, 5);
    paintPopoOnBlock(cr);
    cairo_restore(cr);
    // A light rim so the icon reads on dark and light panels alike.
    roundRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, radius);
    setColor(cr, hex(0xffffff, 0.85));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

namespace {

// The adaptive icon's layers are 108 units square; the launcher's mask shows at least the
// circle of 66 units around the centre. The square icon's art (64 units) is drawn around the
// same centre, enlarged so that Popo and his flame fill that circle.
constexpr double kLayerScale = 1.25;
constexpr double kIconOffset = (kAdaptiveLayerSize - kAppIconSize * kLayerScale) / 2;

void toIconUnits(cairo_t* cr) {
    cairo_translate(cr, kIconOffset, kIconOffset);
    cairo_scale(cr, kLayerScale, kLayerScale);
}

}  // namespace

void paintAdaptiveBackground(cairo_t* cr) {
    cairo_save(cr);
    toIconUnits(cr);
    // The sky reaches every edge of the layer, whatever shape the launcher cuts out of it.
    const double margin = kIconOffset / kLayerScale;
    cairo_translate(cr, -margin, -margin);
    const double side = kAppIconSize + 2 * margin;
    paintSky(cr, side, side, kHorizon + margin);
    cairo_translate(cr, margin, margin);
    paintSun(cr, 48, kHorizon - 2, 5);
    cairo_restore(cr);
}

void paintAdaptiveForeground(cairo_t* cr) {
    cairo_save(cr);
    toIconUnits(cr);
    paintPopoOnBlock(cr);
    cairo_restore(cr);
}

}  // namespace gen
