/*
 * Makes pickup sprites whose picture follows from their type, and plays the rise and fade when one
 * is taken.
 */
#include "Power.h"

#include <cstdio>

#include "engine/Action.h"

using namespace eng;

Power* Power::create(int type) {
    auto* p = new Power(type);
    char file[32];
    std::snprintf(file, sizeof file, "power_%d.png", type);
    // A missing picture still gives an item, only without its image; null comes back when the
    // plain init fails too.
    if (!p->initWithFile(file) && !p->init()) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

int Power::pickUp() {
    isGet = true;
    runAction(Spawn::create(MoveBy::create(kPickUpSeconds, Vec2(0, kPickUpRise)), FadeOut::create(kPickUpSeconds)));
    return type;
}
