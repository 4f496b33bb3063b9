// The list of every picture the game loads, with its size in points and its
// painter. Normal pictures are rendered at 1 pixel per point, Retina at 2.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace gen {

struct Picture {
    std::string name;
    int w = 0, h = 0;  // points
    std::function<void(cairo_t*)> paint;
    bool retinaOnly = false;  // the share pictures
    bool localized = false;   // has words in the player's language: drawn once per language
};

// The same picture marked as one with words, drawn in every language.
inline Picture localized(Picture p) {
    p.localized = true;
    return p;
}

std::vector<Picture> allPictures();

// Scenery shared by the backgrounds (scenery.cpp).
void paintSky(cairo_t* cr, double w, double h, double horizon);
void paintSun(cairo_t* cr, double x, double y, double r);
void paintClouds(cairo_t* cr, double w, double yTop, double yBottom, unsigned seed, double alpha);
void paintSea(cairo_t* cr, double x0, double w, double horizon, double bottom, unsigned seed,
              double period);
void paintIslands(cairo_t* cr, double w, double horizon, unsigned seed, double period);
void paintGameBack(cairo_t* cr);     // 320 x 488
void paintGameBackAll(cairo_t* cr);  // 949 x 240
// A floating ground block with its top at (x, y) in cairo space, h deep.
void paintBlockAt(cairo_t* cr, double x, double y, int w, int h);
// A sprite painter placed with its top-left corner at (x, y), scaled by s.
void placed(cairo_t* cr, double x, double y, double s, const std::function<void(cairo_t*)>& f);

// Menu and HUD pictures (ui.cpp) and full screens (scenes.cpp).
void addUiPictures(std::vector<Picture>& out);
void addScenePictures(std::vector<Picture>& out);
// The desktop's options screen: its panel, buttons and the button that opens it (options.cpp).
void addOptionsPictures(std::vector<Picture>& out);
// A cream dialog panel with a brown rim, as the game's dialogs have (ui.cpp).
void paintDialogPanel(cairo_t* cr, double w, double h);
// The game's name as word art, centred at (cx, cy), `scale` 1 = 280 wide.
void paintLogo(cairo_t* cr, double cx, double cy, double scale);

// The app icon (icon.cpp), kAppIconSize points square: the window's icon picture and, at other
// scales, the desktop's icons.
constexpr int kAppIconSize = 64;
void paintAppIcon(cairo_t* cr);
// The phone's adaptive launcher icon (icon.cpp): two layers of kAdaptiveLayerSize units square.
constexpr int kAdaptiveLayerSize = 108;
void paintAdaptiveBackground(cairo_t* cr);
void paintAdaptiveForeground(cairo_t* cr);

}  // namespace gen
