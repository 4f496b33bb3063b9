/*
 * Builds the list of pictures by pairing each file name and size in points with a painter, without
 * painting anything. Sprites and the app icon are added here, then three helpers append the
 * interface, scene and options pictures to the same vector. Painters run later, when the caller
 * invokes them, so words follow the language set at that moment.
 */
#include "pictures.h"

#include <string>

#include "sprites.h"

namespace gen {

std::vector<Picture> allPictures() {
    std::vector<Picture> out;
    // Entries added this way keep retinaOnly and localized false.
    auto add = [&](const std::string& name, int w, int h, std::function<void(cairo_t*)> f) {
        out.push_back({name, w, h, std::move(f)});
    };
    const int pw = static_cast<int>(kPlayerW), ph = static_cast<int>(kPlayerH);
    add("player_none.png", pw, ph, [](cairo_t* c) { drawPlayer(c, Pose::Stand, 0); });
    // File names count from 1 but run frames from 0, so player_run_1.png shows frame 0. The
    // painter outlives the loop, so it must capture i by value.
    for (int i = 1; i <= 6; ++i)
        add("player_run_" + std::to_string(i) + ".png", pw, ph,
            [i](cairo_t* c) { drawPlayer(c, Pose::Run, i - 1); });
    add("player_jump.png", pw, ph, [](cairo_t* c) { drawPlayer(c, Pose::Jump, 0); });
    add("player_miss.png", pw, ph, [](cairo_t* c) { drawPlayer(c, Pose::Miss, 0); });
    add("player_timeUp.png", pw, ph, [](cairo_t* c) { drawPlayer(c, Pose::TimeUp, 0); });
    for (int i = 1; i <= 4; ++i)
        add("player_fire_" + std::to_string(i) + ".png", static_cast<int>(kFlameW),
            static_cast<int>(kFlameH), [i](cairo_t* c) { drawFlame(c, i); });
    for (int w : {40, 70, 140, 200, 320})
        add("block_" + std::to_string(w) + ".png", w, 300, [w](cairo_t* c) { drawBlockTile(c, w, 300); });
    add("other_goal.png", 60, 120, drawGoal);
    add("hurdle_daruma.png", 52, 56, drawDaruma);
    add("hurdle_kamome.png", 40, 30, drawKamome);
    add("hurdle_kaeru_1.png", 32, 31, [](cairo_t* c) { drawKaeru(c, false); });
    add("hurdle_kaeru_2.png", 32, 31, [](cairo_t* c) { drawKaeru(c, true); });
    add("hurdle_ika.png", 30, 50, drawIka);
    add("hurdle_chame.png", 46, 30, drawChame);
    for (int i = 1; i <= 4; ++i)
        add("bane_" + std::to_string(i) + ".png", 30, 24, [i](cairo_t* c) { drawBane(c, i); });
    add("power_1.png", 20, 24, [](cairo_t* c) { drawPower(c, 1); });
    add("power_2.png", 30, 36, [](cairo_t* c) { drawPower(c, 2); });
    add("app_icon.png", kAppIconSize, kAppIconSize, paintAppIcon);
    addUiPictures(out);
    addScenePictures(out);
    addOptionsPictures(out);
    return out;
}

}  // namespace gen
