// assetgen: draws every picture and makes every sound effect of the game.
//
//   assetgen OUT_DIR [NAME_SUBSTRING]
//
// writes OUT_DIR/normal and OUT_DIR/Retina (pictures at 1 and 2 pixels per
// point, the same sound files in both). Everything is drawn from fixed seeds,
// so a second run reproduces the same files.
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "pictures.h"
#include "sounds.h"

namespace {

bool ensureDir(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return mkdir(path.c_str(), 0755) == 0;
}

bool render(const gen::Picture& p, int scale, const std::string& file) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w * scale, p.h * scale);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [NAME_SUBSTRING]\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    std::string only = argc > 2 ? argv[2] : "";
    const std::string normal = out + "/normal", retina = out + "/Retina";
    if (!ensureDir(out) || !ensureDir(normal) || !ensureDir(retina)) {
        std::fprintf(stderr, "cannot create %s\n", out.c_str());
        return 1;
    }
    int failures = 0;
    for (const gen::Picture& p : gen::allPictures()) {
        if (!only.empty() && p.name.find(only) == std::string::npos) continue;
        if (!p.retinaOnly && !render(p, 1, normal + "/" + p.name)) ++failures;
        if (!render(p, 2, retina + "/" + p.name)) ++failures;
    }
    for (const gen::Sound& s : gen::allSounds()) {
        if (!only.empty() && s.name.find(only) == std::string::npos) continue;
        for (const std::string& dir : {normal, retina})
            if (!gen::writeSound(s, dir + "/" + s.name)) ++failures;
    }
    if (failures) std::fprintf(stderr, "%d files failed\n", failures);
    return failures ? 1 : 0;
}
