// Whole-file reads through SDL_RWops (engine_sdl) (files on the desktop, files and assets on the phone).
#include "SdlFile.h"

#include <SDL.h>
#include <sys/stat.h>

#include <memory>

namespace eng {
namespace sdlfile {

namespace {

struct RwClose {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using Rw = std::unique_ptr<SDL_RWops, RwClose>;

constexpr std::size_t kChunkBytes = 64 * 1024;

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool exists(const std::string& path) {
    if (path.empty()) return false;
#ifdef __ANDROID__
    // Assets are no files: opening one is the only way to know it is there.
    if (path[0] != '/') return Rw(SDL_RWFromFile(path.c_str(), "rb")) != nullptr;
#endif
    return isRegularFile(path);
}

bool readAll(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    if (!exists(path)) return false;
    Rw rw(SDL_RWFromFile(path.c_str(), "rb"));
    if (!rw) return false;
    // The size is a hint (a stream may not know it); the read goes on to the end either way.
    const Sint64 size = SDL_RWsize(rw.get());
    if (size > 0) out.reserve(std::size_t(size));
    for (;;) {
        const std::size_t have = out.size();
        out.resize(have + kChunkBytes);
        const std::size_t got = SDL_RWread(rw.get(), out.data() + have, 1, kChunkBytes);
        out.resize(have + got);
        if (got == 0) break;
    }
    if (size >= 0 && Sint64(out.size()) != size) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace sdlfile
}  // namespace eng
