#include "BackImage.h"

#include <cmath>

#include "Picture.h"

using namespace eng;

namespace {
BackImage* g_instance = nullptr;
constexpr int kCopyZ = -2;
// The second copy starts one copy-width (at a quarter speed) to the left of the first.
constexpr float kSecondStartX = -1898.0f;
constexpr float kFarLimit = -1.0e7f;
}  // namespace

BackImage* BackImage::create() {
    auto* b = new BackImage();
    if (!b->init()) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    b->onLoad();
    g_instance = b;
    return b;
}

BackImage* BackImage::getInstance() { return g_instance; }

BackImage::~BackImage() {
    if (g_instance == this) g_instance = nullptr;
}

void BackImage::onLoad() {
    first_ = Picture::sprite("game_back_all.png");
    first_->setAnchorPoint(Vec2(0, 0));
    first_->setPosition(0, 0);
    addChild(first_, kCopyZ);
    second_ = Picture::sprite("game_back_all.png");
    second_->setAnchorPoint(Vec2(0, 0));
    second_->setPosition(kSecondStartX, 0);
    addChild(second_, kCopyZ);
}

float BackImage::calc2(float v) {
    // Far-off values (which no course reaches) are folded first so the loop always ends.
    if (!std::isfinite(v)) return 0.0f;
    if (v < kFarLimit) v = std::fmod(v, kWrapStep);
    while (v < kWrapLimit) v += kWrapStep;
    return v;
}

void BackImage::move(float x) {
    first_->setPositionX(calc2(x) / kSpeedDivisor);
    second_->setPositionX(calc2(x - kSecondShift) / kSpeedDivisor);
}
