// Decoded pixels as a plain value, handed between the engine and its backends.
#pragma once
#include <cstdint>
#include <vector>

namespace eng {

/// Decoded pixels as a plain value (no reference counting, so any thread may make one):
/// 32-bit RGBA, rows top to bottom, `width * height * 4` bytes.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

}  // namespace eng
