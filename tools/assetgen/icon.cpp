// The app icon: Popo with his flame on a block against the evening sky, in a rounded square.
// One painter serves the window icon (a resource picture) and the desktop's icon sizes.
#include <cmath>

#include "paint.h"
#include "pictures.h"
#include "sprites.h"

namespace gen {

void paintAppIcon(cairo_t* cr) {
    const double s = kAppIconSize;
    const double inset = 2, radius = 12;
    const double horizon = 45, blockTop = 53;
    cairo_save(cr);
    roundRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, radius);
    cairo_clip(cr);
    paintSky(cr, s, s, horizon);
    paintSun(cr, 48, horizon - 2, 5);
    paintBlockAt(cr, 10, blockTop, 44, 40);
    // Popo stands on the block, large enough that the flame reaches the top edge.
    const double scale = 0.56;
    const double x = s / 2 - kWickX * scale, y = blockTop - kPlayerH * scale + 0.5;
    placed(cr, x, y, scale, [](cairo_t* c) { drawPlayerWithFlame(c, Pose::Stand, 0, 0.8); });
    cairo_restore(cr);
    // A light rim so the icon reads on dark and light panels alike.
    roundRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, radius);
    setColor(cr, hex(0xffffff, 0.85));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

}  // namespace gen
