// The distant scenery: two copies of one wide picture that scroll at a quarter of the course's
// speed and leapfrog each other.
#pragma once
#include "engine/Sprite.h"

class BackImage : public eng::Sprite {
public:
    /// The two copies in their start places; becomes the instance. Auto-released.
    static BackImage* create();
    /// The background made last (null once it is gone).
    static BackImage* getInstance();
    ~BackImage() override;

    void onLoad();
    /// Places both copies for the course's horizontal position `x` (0 at the start, negative
    /// once scrolled).
    void move(float x);
    /// Wraps `v` into [-3796, 3796) by steps of 7592 (values at or above -3796 unchanged).
    static float calc2(float v);

    eng::Sprite* getFirst() const { return first_; }
    eng::Sprite* getSecond() const { return second_; }

    static constexpr float kWrapLimit = -3796.0f;
    static constexpr float kWrapStep = 7592.0f;
    static constexpr float kSecondShift = 3796.0f;
    static constexpr float kSpeedDivisor = 4.0f;

protected:
    BackImage() = default;

private:
    eng::Sprite* first_ = nullptr;
    eng::Sprite* second_ = nullptr;
};
