// assetgen: draws every picture and makes every sound effect of the game.
//
//   assetgen OUT_DIR [NAME_SUBSTRING]
//   assetgen --icons ICON_DIR
//   assetgen --android-icons RES_DIR
//
// The first form writes OUT_DIR/normal and OUT_DIR/Retina (pictures at 1 and 2
// pixels per point, the same sound files in both), and the English pictures of those with
// words under the same names into OUT_DIR/en/normal and OUT_DIR/en/Retina. The second writes the app
// icon at the desktop's sizes into the hicolor layout under ICON_DIR
// (ICON_DIR/48x48/apps/jp.mori.blaze.png ...). Everything is drawn from fixed
// seeds, so a second run reproduces the same files. The third writes the phone's
// launcher icons into an Android resource folder: RES_DIR/mipmap-<density>/
// ic_launcher.png, and the adaptive icon's two layers ic_launcher_foreground.png
// and ic_launcher_background.png beside it (mipmap-anydpi-v26/ic_launcher.xml,
// kept with the app's resources, puts them together).
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "paint.h"
#include "pictures.h"
#include "sounds.h"

namespace {

bool ensureDir(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path.c_str(), 0755) == 0;
}

// The icon's file name is the app's reverse-DNS id, the same as its desktop entry's.
const char kAppIconName[] = "jp.mori.blaze.png";
// The folder of the English pictures, beside normal/ and Retina/.
const char kEnglishFolder[] = "en";
// Pixel sizes of the desktop icons.
const int kIconSizes[] = {48, 64, 128, 256, 512};

bool render(const gen::Picture& p, double scale, const std::string& file) {
    cairo_surface_t* s = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(p.w * scale)),
        static_cast<int>(std::lround(p.h * scale)));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    p.paint(cr);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (!ok) std::fprintf(stderr, "%s: %s\n", p.name.c_str(), cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    ok = ok && cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

int writeIcons(const std::string& dir) {
    const gen::Picture icon{"app icon", gen::kAppIconSize, gen::kAppIconSize, gen::paintAppIcon};
    int failures = 0;
    if (!ensureDir(dir)) {
        std::fprintf(stderr, "cannot create %s\n", dir.c_str());
        return 1;
    }
    for (int px : kIconSizes) {
        const std::string sizeDir = dir + "/" + std::to_string(px) + "x" + std::to_string(px);
        if (!ensureDir(sizeDir) || !ensureDir(sizeDir + "/apps")) {
            std::fprintf(stderr, "cannot create %s/apps\n", sizeDir.c_str());
            return 1;
        }
        if (!render(icon, double(px) / gen::kAppIconSize, sizeDir + "/apps/" + kAppIconName))
            ++failures;
    }
    return failures ? 1 : 0;
}

// The launcher's densities and their pixels per density-independent unit.
struct Density {
    const char* name;
    double scale;
};
const Density kDensities[] = {{"mdpi", 1}, {"hdpi", 1.5}, {"xhdpi", 2}, {"xxhdpi", 3}, {"xxxhdpi", 4}};
// The launcher icon is 48 units square at every density.
constexpr double kLauncherIconUnits = 48;

int writeAndroidIcons(const std::string& dir) {
    const gen::Picture icon{"app icon", gen::kAppIconSize, gen::kAppIconSize, gen::paintAppIcon};
    const gen::Picture back{"adaptive background", gen::kAdaptiveLayerSize, gen::kAdaptiveLayerSize,
                            gen::paintAdaptiveBackground};
    const gen::Picture front{"adaptive foreground", gen::kAdaptiveLayerSize, gen::kAdaptiveLayerSize,
                             gen::paintAdaptiveForeground};
    if (!ensureDir(dir)) {
        std::fprintf(stderr, "cannot create %s\n", dir.c_str());
        return 1;
    }
    int failures = 0;
    for (const Density& d : kDensities) {
        const std::string folder = dir + "/mipmap-" + d.name;
        if (!ensureDir(folder)) {
            std::fprintf(stderr, "cannot create %s\n", folder.c_str());
            return 1;
        }
        if (!render(icon, kLauncherIconUnits * d.scale / gen::kAppIconSize, folder + "/ic_launcher.png")) ++failures;
        if (!render(back, d.scale, folder + "/ic_launcher_background.png")) ++failures;
        if (!render(front, d.scale, folder + "/ic_launcher_foreground.png")) ++failures;
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") return writeIcons(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--android-icons") return writeAndroidIcons(argv[2]);
    if (argc < 2 || std::string(argv[1]).compare(0, 2, "--") == 0) {
        std::fprintf(stderr, "usage: %s OUT_DIR [NAME_SUBSTRING] | --icons ICON_DIR | --android-icons RES_DIR\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    std::string only = argc > 2 ? argv[2] : "";
    const std::string english = out + "/" + kEnglishFolder;
    for (const std::string& dir : {out, out + "/normal", out + "/Retina", english, english + "/normal",
                                   english + "/Retina"})
        if (!ensureDir(dir)) {
            std::fprintf(stderr, "cannot create %s\n", dir.c_str());
            return 1;
        }
    int failures = 0;
    for (gen::Lang lang : {gen::Lang::Ja, gen::Lang::En}) {
        gen::setLanguage(lang);
        const std::string base = lang == gen::Lang::En ? english : out;
        for (const gen::Picture& p : gen::allPictures()) {
            if (!only.empty() && p.name.find(only) == std::string::npos) continue;
            if (lang == gen::Lang::En && !p.localized) continue;
            if (!p.retinaOnly && !render(p, 1, base + "/normal/" + p.name)) ++failures;
            if (!render(p, 2, base + "/Retina/" + p.name)) ++failures;
        }
    }
    gen::setLanguage(gen::Lang::Ja);
    const std::string normal = out + "/normal", retina = out + "/Retina";
    for (const gen::Sound& s : gen::allSounds()) {
        if (!only.empty() && s.name.find(only) == std::string::npos) continue;
        for (const std::string& dir : {normal, retina})
            if (!gen::writeSound(s, dir + "/" + s.name)) ++failures;
    }
    if (failures) std::fprintf(stderr, "%d files failed\n", failures);
    return failures ? 1 : 0;
}
