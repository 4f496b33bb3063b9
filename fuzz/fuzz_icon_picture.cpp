// Fuzzes the promotion icons' picture path: the input is the body of a picture response.
// Only bytes that pass the PNG header check are decoded; a picture that decodes has the size
// its header gave; anything refused leaves the slot empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "IconAdOne.h"
#include "engine/Http.h"
#include "engine/PngReader.h"

namespace {

constexpr int kMaxSide = 512;  // the largest icon side the panel takes
const char* const kPictureUrl = "http://fuzz.invalid/icon-hd";

std::uint32_t headerValue(const uint8_t* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
           std::uint32_t(b[3]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgame::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    const bool acceptable = IconAdOne::isAcceptablePng(bytes, kMaxSide);

    // The decoder on its own, as the transfer's worker calls it.
    bool decoded = false;
    if (acceptable) {
        eng::Pixels pixels;
        decoded = eng::PngReader::read(data, size, kMaxSide, pixels);
        if (decoded && (std::uint32_t(pixels.width) != headerValue(data + 16) ||
                        std::uint32_t(pixels.height) != headerValue(data + 20) ||
                        pixels.rgba.size() != std::size_t(pixels.width) * std::size_t(pixels.height) * 4))
            std::abort();
        if (!decoded && (pixels.width != 0 || pixels.height != 0 || !pixels.rgba.empty())) std::abort();
    }

    // The whole response path of one icon.
    IconAdOne* icon = IconAdOne::create({"fuzz", kPictureUrl, "https://fuzz.invalid/", "title", "1", "1"}, 0);
    if (!icon) std::abort();
    icon->retain();
    fuzzgame::settle();  // drop its own request: this input is its answer
    eng::HttpResponse* response = fuzzgame::makeResponse(kPictureUrl, bytes, true);
    response->decodePicture(kMaxSide);
    icon->onGetPng(eng::HttpClient::getInstance(), response);
    response->release();
    if (icon->getChildren().empty() == decoded) std::abort();

    icon->release();
    fuzzgame::settle();
    return 0;
}
