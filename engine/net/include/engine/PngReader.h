// Reading PNG pictures from memory that may come from anywhere: bounded in size and in work
// (engine_net, with libpng). `eng::net::install()` makes it the HTTP client's picture decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Pixels.h"

namespace eng {

/// What reading pictures cost: compressed bytes handed to the decoder and image rows made.
struct PngReadCost {
    std::size_t bytesRead = 0;
    std::size_t rowsRead = 0;
};

/// Reads a PNG without trusting it. A picture wider or higher than `maxSide` pixels is refused
/// from its header, before any pixel is made. The bytes are handed to the decoder in small
/// steps and no more are handed once the last image row is complete, so compressed data after
/// the rows (however much it would inflate to) is never inflated; text chunks and colour
/// profiles are skipped unread. Every colour type and bit depth comes out as 8-bit RGBA.
/// Safe to call from any thread.
class PngReader {
public:
    /// Fills `out` and returns true, or returns false and leaves `out` empty. `cost`, if given,
    /// receives what this read cost.
    static bool read(const unsigned char* data, std::size_t len, int maxSide, Pixels& out,
                     PngReadCost* cost = nullptr);
    /// True when `data` starts with the PNG signature.
    static bool isPng(const unsigned char* data, std::size_t len);
    /// The cost of every read in this process so far (tests and benchmarks).
    static PngReadCost totals();
    static void resetTotals();
};

namespace net {
/// Makes `PngReader::read` decode the pictures that HTTP requests ask for.
void install();
}  // namespace net

}  // namespace eng
