// The named colours of Color3B.
#include "engine/Types.h"

namespace eng {
const Color3B Color3B::BLACK = {0, 0, 0};
const Color3B Color3B::WHITE = {255, 255, 255};
}  // namespace eng
