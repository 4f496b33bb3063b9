// Linked into every test program: the SDL backend, installed before main.
#include "engine/sdl/SdlBackend.h"

namespace {
const bool kInstalled = [] {
    eng::sdl::install();
    return true;
}();
}  // namespace
