// A creature on the course (gull, frog, squid, chameleon): it waits until the player comes
// within its trigger distance, plays its movement once, and costs time if the player comes
// within its reach box. It has no physics; the course world runs both tests every frame.
#pragma once
#include "engine/Sprite.h"

class Hurdle : public eng::Sprite {
public:
    enum Kind { kKamome = 1, kKaeru = 2, kIka = 3, kChame = 4 };

    /// The creature of `kind` (1 to 4) showing its idle picture; auto-released.
    static Hurdle* create(int kind);
    ~Hurdle() override;

    /// Starts the movement (once): the moving picture and the kind's action.
    void move();
    /// End of the movement: the idle picture again.
    void none();

    float getX1() const { return x1; }
    void setX1(float v) { x1 = v; }
    float getX2() const { return x2; }
    void setX2(float v) { x2 = v; }
    float getY1() const { return y1; }
    void setY1(float v) { y1 = v; }
    float getY2() const { return y2; }
    void setY2(float v) { y2 = v; }
    bool getIsHit() const { return isHit; }
    void setIsHit(bool v) { isHit = v; }
    bool getIsMove() const { return isMove; }
    float getMoveKyori() const { return moveKyori; }
    int getKind() const { return kind; }

protected:
    explicit Hurdle(int kind);

private:
    /// Reach around the player's position: left, right, below, above (points).
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool isHit = false;
    int kind;
    bool isMove = false;
    /// Trigger distance (points): the movement starts when the player is this close.
    float moveKyori = 0;
    eng::Texture2D* idleTexture = nullptr;
    eng::Texture2D* moveTexture = nullptr;
};
