// Text for labels (engine_sdl), behind the backend's text functions.
#pragma once
#include <string>

#include "engine/platform/Backend.h"

namespace eng {
namespace sdl {

bool fitText(const platform::TextStyle& style, const std::string& text, int maxPixels, std::string& out);
bool renderText(const platform::TextStyle& style, const std::string& text, int wrapPixels, int boxW, int boxH,
                int maxSide, Pixels& out);

}  // namespace sdl
}  // namespace eng
