#include "VolumeIndicator.h"

#include <algorithm>
#include <new>

#include "Constants.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr int kZOrder = 200;  // above every scene's content and dialogs
// The gauge as the round's HUD draws it, moved to the middle of the screen's upper part:
// the fill's right edge, and the frame (with the flame) slightly to the left of it.
const Vec2 kFillRightEdge(237, 420);
const Vec2 kFillAnchor(1, 0.5f);
const Vec2 kFramePosition(160, 423);
// The figure sits at the gauge's right end, white on the dark cover or the full fill.
const Vec2 kCaptionPosition(232, 421);
const Vec2 kCaptionAnchor(1, 0.5f);
constexpr float kCaptionFontSize = 13;
}  // namespace

VolumeIndicator* VolumeIndicator::create() {
    VolumeIndicator* v = new (std::nothrow) VolumeIndicator();
    if (!v) return nullptr;
    if (!v->init() || !v->build()) {
        delete v;
        return nullptr;
    }
    v->autorelease();
    return v;
}

bool VolumeIndicator::build() {
    Sprite* fill = Sprite::create("other_time_base.png");
    Sprite* cover = Sprite::create("other_time_black.png");
    Sprite* frame = Sprite::create("other_time_waku.png");
    Label* label = Label::createWithSystemFont("", FONT_BOLD, kCaptionFontSize);
    if (!fill || !cover || !frame || !label) return false;
    for (Sprite* s : {fill, cover}) {
        s->setAnchorPoint(kFillAnchor);
        s->setPosition(kFillRightEdge);
        addChild(s);
    }
    frame->setPosition(kFramePosition);
    addChild(frame);
    label->setAnchorPoint(kCaptionAnchor);
    label->setPosition(kCaptionPosition);
    label->setColor(Color3B::WHITE);
    addChild(label);
    cover_ = cover;
    label_ = label;
    setVisible(false);
    return true;
}

std::string VolumeIndicator::caption(int volumePercent, bool muted) {
    return muted ? std::string("ミュート") : std::to_string(volumePercent) + "%";
}

void VolumeIndicator::show(Scene* scene, int volumePercent, bool muted) {
    if (!scene) return;
    if (getParent() != scene) {
        retain();
        removeFromParent(true);
        scene->addChild(this, kZOrder);
        release();
    }
    const float level = muted ? 0.0f : float(std::clamp(volumePercent, 0, 100)) / 100.0f;
    cover_->setScaleX(1.0f - level);  // the cover hides the fill from the right, as time runs out
    static_cast<Label*>(label_)->setString(caption(volumePercent, muted));
    framesLeft_ = kShownFrames;
    setVisible(true);
}

void VolumeIndicator::frame() {
    if (framesLeft_ <= 0) return;
    if (--framesLeft_ == 0) setVisible(false);
}
