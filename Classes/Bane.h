// A spring: a small pad on the course that plays its animation and throws the player upwards
// when the player lands on it (the throw itself is the course world's).
#pragma once
#include "engine/Action.h"
#include "engine/Sprite.h"

class Bane : public eng::Sprite {
public:
    /// A spring at rest ("bane_1.png"), anchored at its middle bottom; auto-released.
    static Bane* create();
    ~Bane() override;

    /// Builds the spring animation.
    void onLoad();
    /// Plays the spring animation from its first picture; it stays on the last one.
    void start();

    static constexpr float kFrameSeconds = 0.01f;

protected:
    Bane() = default;

private:
    eng::Action* springAction = nullptr;
};
