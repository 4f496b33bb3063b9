// Pictures of the game scene, made so that a missing picture file never takes the scene down:
// the piece is still built (an empty sprite, an animation of the frames that exist) and the
// texture cache logs the missing file.
#pragma once
#include <string>

#include "engine/Action.h"
#include "engine/Sprite.h"

class Picture {
public:
    Picture() = delete;
    /// A sprite of `file`, or an empty sprite when the picture cannot be loaded.
    static eng::Sprite* sprite(const std::string& file);
    /// A one-shot animation of the pictures printf-formatted from `pattern` with 1..`count`,
    /// `delay` seconds each. When none of them loads, a wait of the same length stands in, so
    /// timing and "is it running" stay the same.
    static eng::ActionInterval* animate(const char* pattern, int count, float delay);
    /// The texture of `file` through the texture cache, retained for the caller (null if missing).
    static eng::Texture2D* retainedTexture(const std::string& file);
};
