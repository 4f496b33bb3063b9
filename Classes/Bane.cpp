#include "Bane.h"

#include <string>
#include <vector>

#include "Picture.h"

using namespace eng;

namespace {
// bane_2.png to bane_4.png: the pad pressed down and springing up.
constexpr int kSpringFrames = 3;
}  // namespace

Bane* Bane::create() {
    auto* b = new Bane();
    if (!b->initWithFile("bane_1.png") && !b->init()) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    b->onLoad();
    return b;
}

Bane::~Bane() {
    if (springAction) springAction->release();
}

void Bane::onLoad() {
    setAnchorPoint(Vec2(0.5f, 0));
    // The pictures are numbered from 2: the first picture is the resting pad.
    std::vector<std::string> files = {"bane_2.png", "bane_3.png", "bane_4.png"};
    Animation* animation = Animation::createWithFiles(files, kFrameSeconds);
    if (animation && !animation->getFrames().empty())
        springAction = Animate::create(animation);
    else
        springAction = DelayTime::create(kFrameSeconds * kSpringFrames);
    springAction->retain();
}

void Bane::start() {
    stopAction(springAction);
    runAction(springAction);
}
