/*
 * Turns a kind number into a creature whose pictures, distances and opacity come from one table
 * row, and plays that kind's movement as an action on the sprite. move() swaps in the moving
 * picture, and for all kinds but the gull a callback at the end of the sequence calls none() to
 * swap it back. The object holds both textures from construction to destruction, so a swap loads
 * nothing.
 */
#include "Hurdle.h"

#include "Picture.h"
#include "engine/Action.h"

using namespace eng;

namespace {
struct KindValues {
    const char* idle;
    const char* moving;
    float moveKyori, x1, x2, y1, y2;
    unsigned char opacity;
};

// Indexed by kind - 1.
const KindValues kKinds[] = {
    {"hurdle_kamome.png", "hurdle_kamome.png", 320, 11, 11, 18, 23, 255},
    {"hurdle_kaeru_1.png", "hurdle_kaeru_2.png", 150, 11, 16, 18, 23, 255},
    {"hurdle_ika.png", "hurdle_ika.png", 260, 11, 11, 29, 36, 255},
    {"hurdle_chame.png", "hurdle_chame.png", 160, 22, 16, 18, 23, 0},  // hidden until it moves
};

const KindValues* valuesFor(int kind) {
    // Kind 4 reads row 3; a number outside 1 to 4 gives null, which leaves the creature with zero
    // distances and no textures.
    if (kind < Hurdle::kKamome || kind > Hurdle::kChame) return nullptr;
    return &kKinds[kind - 1];
}

// The frog hops toward the player.
constexpr float kKaeruHopSeconds = 1.05f;
const Vec2 kKaeruHop(-50, 0);
constexpr float kKaeruHopHeight = 80;
// The squid leaps out of the course and falls back.
constexpr float kIkaLeapSeconds = 2.5f;
constexpr float kIkaLeapHeight = 430;
// The chameleon shows itself.
constexpr float kChameFadeSeconds = 0.5f;
}  // namespace

Hurdle::Hurdle(int k) : kind(k) {
    if (const KindValues* v = valuesFor(k)) {
        moveKyori = v->moveKyori;
        x1 = v->x1;
        x2 = v->x2;
        y1 = v->y1;
        y2 = v->y2;
        idleTexture = Picture::retainedTexture(v->idle);
        moveTexture = Picture::retainedTexture(v->moving);
        setOpacity(v->opacity);
    }
}

Hurdle::~Hurdle() {
    if (idleTexture) idleTexture->release();
    if (moveTexture) moveTexture->release();
}

Hurdle* Hurdle::create(int kind) {
    auto* h = new Hurdle(kind);
    if (!h->initWithTexture(h->idleTexture)) {
        h->release();
        return nullptr;
    }
    h->autorelease();
    return h;
}

void Hurdle::move() {
    // Stays set even after none(). This method does not test it, so the caller must, or a second
    // call would run another action.
    isMove = true;
    setTexture(moveTexture);
    // The gull's steps add up to 450 points left with no net change in height, over 6.4 s; its two
    // pictures are the same file, so it needs no callback.
    switch (kind) {
        case kKamome:
            // Glides in, dips toward the course and climbs back, then flies off to the left.
            runAction(Sequence::create(MoveBy::create(0.9f, Vec2(-60, 0)), MoveBy::create(0.5f, Vec2(-35, -80)),
                                       MoveBy::create(0.5f, Vec2(-35, 80)), MoveBy::create(4.5f, Vec2(-320, 0))));
            break;
        case kKaeru:
            runAction(Sequence::create(JumpBy::create(kKaeruHopSeconds, kKaeruHop, kKaeruHopHeight, 1),
                                       CallFunc::create([this] { none(); })));
            break;
        case kIka:
            runAction(Sequence::create(JumpBy::create(kIkaLeapSeconds, Vec2(0, 0), kIkaLeapHeight, 1),
                                       CallFunc::create([this] { none(); })));
            break;
        case kChame:
            runAction(Sequence::create(FadeIn::create(kChameFadeSeconds), CallFunc::create([this] { none(); })));
            break;
        default:
            break;
    }
}

void Hurdle::none() { setTexture(idleTexture); }
