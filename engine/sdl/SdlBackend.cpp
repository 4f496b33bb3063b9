// The SDL backend (engine_sdl): the engine core's platforms, pictures, text and file reads
// through SDL, SDL_image and SDL_ttf.
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

#include "SdlFile.h"
#include "SdlText.h"
#include "engine/Log.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Platform.h"

namespace eng {
namespace sdl {

namespace {

constexpr int kBytesPerPixel = 4;

// Holds no state of its own: platforms, text and file reads are forwarded to the functions that do
// them, and only `decodePicture` does its work here.
class SdlBackend : public platform::Backend {
public:
    std::unique_ptr<platform::Platform> makeWindowed() override { return sdl::makeWindowed(); }
    std::unique_ptr<platform::Platform> makeOffscreen() override { return sdl::makeOffscreen(); }

    // SDL keeps a thread's error text until told; a thread it did not make never tells it.
    void workerThreadEnds() override { SDL_TLSCleanup(); }

    bool decodePicture(const unsigned char* data, std::size_t len, Pixels& out) override {
        // Emptied first, so that each early return below leaves no old picture in `out`.
        out = Pixels();
        // SDL takes the size as an int, so a longer buffer is refused before the cast could change
        // its value.
        if (!data || len == 0 || len > std::size_t(INT32_MAX)) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(len));
        if (!rw) return false;
        // The 1 makes SDL_image close `rw` whether or not decoding succeeds, so no path here
        // closes it.
        SDL_Surface* decoded = IMG_Load_RW(rw, 1);
        if (!decoded) return false;
        // RGBA32 means the bytes R, G, B, A in memory order on any endianness. The conversion
        // makes a new surface, so the decoded one is freed before the result is checked and
        // neither outcome leaks it.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!rgba) return false;
        bool ok = false;
        if (SDL_LockSurface(rgba) == 0) {
            ok = rgba->w > 0 && rgba->h > 0;
            if (ok) {
                out.width = rgba->w;
                out.height = rgba->h;
                const std::size_t row = std::size_t(rgba->w) * kBytesPerPixel;
                out.rgba.assign(row * std::size_t(rgba->h), 0);
                const auto* src = static_cast<const uint8_t*>(rgba->pixels);
                // Copied row by row because a surface's pitch may be larger than its pixels need,
                // while `out` is packed. At width 3 a row is 12 bytes: row 2 is written at byte 24
                // but read from twice the pitch.
                for (int y = 0; y < rgba->h; ++y)
                    std::memcpy(out.rgba.data() + row * std::size_t(y),
                                src + std::size_t(rgba->pitch) * std::size_t(y), row);
            }
            SDL_UnlockSurface(rgba);
        }
        SDL_FreeSurface(rgba);
        if (!ok) out = Pixels();
        return ok;
    }

    bool fitText(const platform::TextStyle& style, const std::string& text, int maxPixels,
                 std::string& out) override {
        return sdl::fitText(style, text, maxPixels, out);
    }
    bool renderText(const platform::TextStyle& style, const std::string& text, int wrapPixels, int boxW, int boxH,
                    int maxSide, Pixels& out) override {
        return sdl::renderText(style, text, wrapPixels, boxW, boxH, maxSide, out);
    }

    bool fileExists(const std::string& path) override { return sdlfile::exists(path); }
    bool readFile(const std::string& path, std::vector<unsigned char>& out) override {
        return sdlfile::readAll(path, out);
    }
};

}  // namespace

platform::Backend& backend() {
    // Built on the first call and shared by all later ones, so installing again passes the same
    // object.
    static SdlBackend b;
    return b;
}

void install() { platform::install(&backend()); }

}  // namespace sdl
}  // namespace eng
