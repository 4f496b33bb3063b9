// Linked into the test programs that use the network as the desktop does: the PNG reader as the
// HTTP client's picture decoder and curl as its transport, installed before main.
#include "engine/PngReader.h"
#include "engine/curl/Curl.h"

namespace {
const bool kInstalled = [] {
    eng::net::install();
    eng::curl::install();
    return true;
}();
}  // namespace
