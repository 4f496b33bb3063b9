// The HUD of a round: the countdown (which is also the size of the player's flame), its gauge,
// the goal and miss messages and the flash of the jump button.
#pragma once
#include "engine/Label.h"
#include "engine/Sprite.h"

class Manager : public eng::Sprite {
public:
    /// The HUD for `round` with 10 s on the clock; its countdown starts 0.3 s after it goes on
    /// stage. Becomes the instance. Auto-released; null if it cannot be made.
    static Manager* create(int round);
    /// The HUD made last (null once it is gone).
    static Manager* getInstance();
    ~Manager() override;

    /// Builds the gauge, the messages and the jump flash, and schedules the countdown.
    void onLoad();
    /// One countdown tick (every 0.05 s).
    void startTimer(float dt);
    /// Shows the remaining time on the gauge and on the flame.
    void dispTime();
    /// Stops the countdown.
    void cancelTimer();
    /// A picked fire item: kind 2 adds 7 s, any other 3 s, up to 10 s.
    void addTime(int kind);
    /// A creature's hit: 2 s less; at 0 the time is up.
    void decTime();
    /// Shows the goal message, stops the countdown and counts the clear in the round's record,
    /// with a "new record" line above the message when the time left beats the best.
    void dispGoal();
    void dispMiss();
    /// Flashes the jump button for 0.1 s.
    void dispJump();

    float getTime() const { return time_; }
    /// For tools and tests: sets the remaining time (no redraw, no end of round).
    void setTime(float t) { time_ = t; }
    int getRound() const { return round_; }
    bool isCounting() const;
    eng::Sprite* getGoalSprite() const { return goalSprite_; }
    eng::Sprite* getMissSprite() const { return missSprite_; }
    eng::Sprite* getJumpSprite() const { return jumpSprite_; }
    eng::Sprite* getBlackSprite() const { return blackSprite_; }
    /// The "new record" line (null unless this goal set one).
    eng::Label* getNewBestLabel() const { return newBestLabel_; }

    static constexpr float kFullTime = 10.0f;
    static constexpr float kTickSeconds = 0.05f;
    static constexpr float kFirstTickSeconds = 0.3f;
    static constexpr float kSmallFireSeconds = 3.0f;
    static constexpr float kLargeFireSeconds = 7.0f;
    static constexpr float kHitSeconds = 2.0f;

protected:
    explicit Manager(int round) : round_(round) {}

private:
    /// Time is up: the course world ends the round.
    void timeUp();
    int round_;
    float time_ = kFullTime;
    eng::Sprite* goalSprite_ = nullptr;
    eng::Sprite* missSprite_ = nullptr;
    eng::Sprite* jumpSprite_ = nullptr;
    eng::Sprite* blackSprite_ = nullptr;
    eng::Label* newBestLabel_ = nullptr;
};
