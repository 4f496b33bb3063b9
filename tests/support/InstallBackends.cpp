// Linked into every test program: the backends a desktop run has, installed before main.
#include "engine/PngReader.h"
#include "engine/curl/Curl.h"
#include "engine/sdl/SdlBackend.h"

namespace {
const bool kInstalled = [] {
    eng::sdl::install();
    eng::net::install();
    eng::curl::install();
    return true;
}();
}  // namespace
