// A fire item floating over the course: running or jumping through it picks it up (it rises
// and fades out) and feeds the flame with more time.
#pragma once
#include "engine/Sprite.h"

class Power : public eng::Sprite {
public:
    enum Type { kSmall = 1, kLarge = 2 };

    /// A small (1, "power_1.png") or large (2, "power_2.png") item; auto-released.
    static Power* create(int type);

    /// Marks the item taken, lets it rise and fade, and returns its type.
    int pickUp();

    int getType() const { return type; }
    void setType(int t) { type = t; }
    bool getIsGet() const { return isGet; }
    void setIsGet(bool g) { isGet = g; }

    static constexpr float kPickUpSeconds = 0.2f;
    static constexpr float kPickUpRise = 30.0f;

protected:
    explicit Power(int t) : type(t) {}

private:
    int type;
    bool isGet = false;
};
