// The character: a sprite showing its pose (standing, running, in the air, missed, out of
// time) with the burning flame on its head as a child. The course world moves it and picks
// the pose; the HUD sizes the flame from the remaining time.
#pragma once
#include "engine/Action.h"
#include "engine/Sprite.h"

class Player : public eng::Sprite {
public:
    /// A standing player ("player_none.png") with its flame burning; auto-released.
    static Player* create();
    ~Player() override;

    /// Loads the pose pictures, starts the flame and builds the run animation.
    void onLoad();
    /// Starts (or restarts) the looping run animation.
    void run();
    /// The pose in the air.
    void jump();
    /// The pose after a clash or a fall: the flame tilts back.
    void miss();
    /// The pose when the time is up: the flame goes out.
    void timeUp();
    /// Size of the flame, 1 at full.
    void setFireScale(float scale);
    /// Blinks for 0.3 s; a hit during the blink restarts it.
    void hitHurdle();
    /// End of the hit blink: visible again (the blink may end hidden).
    void hitHurdleE(float dt);

    eng::Sprite* getFireSprite() const { return fireSprite; }
    /// True while the run animation plays.
    bool isRunAnimating() const { return running_; }

    static constexpr float kFrameSeconds = 0.1f;
    static constexpr float kBlinkSeconds = 0.3f;
    static constexpr int kBlinkTimes = 4;
    static constexpr float kBlinkEndSeconds = 0.35f;

protected:
    Player() = default;

private:
    // Named with a trailing underscore: Node::runAction is the engine's method.
    eng::Action* runAction_ = nullptr;
    eng::Texture2D* noneTexture = nullptr;
    eng::Texture2D* jumpTexture = nullptr;
    eng::Texture2D* missTexture = nullptr;
    eng::Texture2D* timeUpTexture = nullptr;
    eng::Sprite* fireSprite = nullptr;
    eng::Action* blinkAction_ = nullptr;
    bool running_ = false;
};
