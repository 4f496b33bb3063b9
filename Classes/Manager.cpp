/*
 * Runs a round's clock and draws what depends on it. A repeating timer lowers the remaining time,
 * and each redraw turns that one value into the width of the gauge's dark cover and the size of
 * the player's flame, reached through the current game layer. Pickups and hits change the same
 * value between ticks. When it drops below zero the timer is removed and the course is told; a
 * goal or miss stops the timer and pops up its message instead.
 */
#include "Manager.h"

#include <algorithm>

#include "Constants.h"
#include "GameLayer.h"
#include "Haikei.h"
#include "Picture.h"
#include "Player.h"
#include "RoundRecord.h"
#include "Util.h"
#include "engine/Action.h"

using namespace eng;

namespace {
Manager* g_instance = nullptr;

const char* const kTimerKey = "startTimer";
const Vec2 kMessagePosition(160, 280);
const Vec2 kJumpFlashPosition(160, 40);
// The gauge's right edge; the cover widens leftwards from it as time runs out.
const Vec2 kGaugePosition(177, 480);
const Vec2 kGaugeAnchor(1, 0.5f);
const Vec2 kGaugeFramePosition(100, 483);
constexpr float kMessageScale = 1.2f;
constexpr float kMessageSeconds = 0.4f;
constexpr float kJumpFlashSeconds = 0.1f;
constexpr float kJumpFadeSeconds = 0.01f;
// The flame is drawn at least this small, and at full size from 9 s on.
constexpr float kFlameMin = 0.1f;
constexpr float kFlameMax = 1.0f;
// The "new record" line: above the goal message, in the message's warm yellow, growing in with it.
const Vec2 kNewBestPosition(160, 342);
const Color3B kNewBestColor{255, 214, 64};
// A dark copy just below and to the right, the edge the game's lettering has.
const Color3B kNewBestShadowColor{110, 40, 16};
const Vec2 kNewBestShadowOffset(1.5f, -1.5f);
constexpr float kNewBestStartScale = 0.5f;

// The parent's child list keeps the sprite alive, so the returned pointer is only borrowed. All
// pictures share z-order 0, which leaves their stacking to the order of the calls.
Sprite* addPicture(Node* parent, const char* file, const Vec2& pos) {
    Sprite* s = Picture::sprite(file);
    s->setPosition(pos);
    parent->addChild(s, 0);
    return s;
}
}  // namespace

Manager* Manager::create(int round) {
    auto* m = new Manager(round);
    if (!m->init()) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    m->onLoad();
    // A newer HUD takes over even while an older one still exists, which is why the destructor
    // clears the pointer only if it is its own.
    g_instance = m;
    return m;
}

Manager* Manager::getInstance() { return g_instance; }

Manager::~Manager() {
    // Nobody may reach a HUD that is gone.
    if (g_instance == this) g_instance = nullptr;
}

void Manager::onLoad() {
    goalSprite_ = addPicture(this, "moji_goal.png", kMessagePosition);
    goalSprite_->setVisible(false);
    missSprite_ = addPicture(this, "moji_miss.png", kMessagePosition);
    missSprite_->setVisible(false);
    jumpSprite_ = addPicture(this, "game_btn_jump.png", kJumpFlashPosition);
    // Hidden by opacity rather than visibility, because the flash works by raising the opacity and
    // fading it out again.
    jumpSprite_->setOpacity(0);
    Sprite* base = addPicture(this, "other_time_base.png", kGaugePosition);
    base->setAnchorPoint(kGaugeAnchor);
    // Added after the base and before the frame, so the cover darkens the base but stays under the
    // frame.
    blackSprite_ = addPicture(this, "other_time_black.png", kGaugePosition);
    blackSprite_->setAnchorPoint(kGaugeAnchor);
    blackSprite_->setScaleX(0);
    addPicture(this, "other_time_waku.png", kGaugeFramePosition);

    // The key lets the other methods query and remove this timer. With no pickups or hits, a full
    // clock lasts about 10.3 s: the 0.3 s lead, then 0.05 s steps.
    schedule([this](float dt) { startTimer(dt); }, kTimerKey, kTickSeconds, kRepeatForever, kFirstTickSeconds);
}

bool Manager::isCounting() const { return isScheduled(kTimerKey); }

void Manager::startTimer(float) {
    // Subtracts the fixed step, not the measured frame time, so the clock counts ticks.
    time_ -= kTickSeconds;
    if (time_ < 0) {
        time_ = 0;
        unschedule(kTimerKey);
        timeUp();
        return;
    }
    dispTime();
}

// Does nothing if there is no game layer or it has no course.
void Manager::timeUp() {
    GameLayer* layer = GameLayer::getInstance();
    if (Haikei* haikei = layer ? layer->getHaikei() : nullptr) haikei->timeUp();
}

void Manager::dispTime() {
    const float r = time_ / kFullTime;
    // With 7 s left, r is 0.7: the cover is at 0.3 of its width and the flame at 0.8.
    blackSprite_->setScaleX(1 - r);
    const float flame = std::min(r + kFlameMin, kFlameMax);
    GameLayer* layer = GameLayer::getInstance();
    Haikei* haikei = layer ? layer->getHaikei() : nullptr;
    if (Player* player = haikei ? haikei->getPlayerObj() : nullptr) player->setFireScale(flame);
}

void Manager::cancelTimer() { unschedule(kTimerKey); }

void Manager::addTime(int kind) {
    if (kind == 2) {
        Util::sound(SE_POWER_LARGE);
        time_ += kLargeFireSeconds;
    } else {
        Util::sound(SE_POWER_SMALL);
        time_ += kSmallFireSeconds;
    }
    // Extra time is lost at the cap: 6 s plus a large fire gives 10, not 13. A stopped countdown
    // is not restarted here.
    if (time_ >= kFullTime) time_ = kFullTime;
    dispTime();
}

void Manager::decTime() {
    Util::sound(SE_DAMAGE);
    time_ -= kHitSeconds;
    if (time_ < 0) {
        time_ = 0;
        unschedule(kTimerKey);
        timeUp();
    }
    dispTime();
}

namespace {
void showMessage(Sprite* message) {
    message->setVisible(true);
    message->runAction(EaseBackOut::create(ScaleTo::create(kMessageSeconds, kMessageScale)));
}
}  // namespace

void Manager::dispGoal() {
    showMessage(goalSprite_);
    cancelTimer();
    // The clear is counted before the label is checked, so every call reaches the record, but the
    // line is built only once.
    if (!RoundRecord::countClear(round_, time_) || newBestLabel_) return;
    const std::string text = RoundRecord::newBestText(RoundRecord::toCs(time_));
    newBestLabel_ =
        Label::createWithSystemFont(text, FONT_BOLD, RoundRecord::kNewBestFontSize, Size(), TextHAlignment::CENTER);
    if (!newBestLabel_) return;
    newBestLabel_->setColor(kNewBestColor);
    if (Label* shadow =
            Label::createWithSystemFont(text, FONT_BOLD, RoundRecord::kNewBestFontSize, Size(), TextHAlignment::CENTER)) {
        const Size size = newBestLabel_->getContentSize();
        shadow->setColor(kNewBestShadowColor);
        // Child positions start at the label's lower left corner, so half its size centres the
        // copy before the offset. As a child it also follows the label's scaling.
        shadow->setPosition(Vec2(size.width / 2, size.height / 2) + kNewBestShadowOffset);
        newBestLabel_->addChild(shadow, -1);
    }
    newBestLabel_->setPosition(kNewBestPosition);
    newBestLabel_->setScale(kNewBestStartScale);
    newBestLabel_->runAction(EaseBackOut::create(ScaleTo::create(kMessageSeconds, 1.0f)));
    addChild(newBestLabel_, 0);
}

void Manager::dispMiss() {
    showMessage(missSprite_);
    cancelTimer();
}

void Manager::dispJump() {
    // A jump during the previous flash starts a fresh one.
    jumpSprite_->stopAllActions();
    // The previous fade may have left the opacity at 0.
    jumpSprite_->setOpacity(255);
    jumpSprite_->runAction(Sequence::create(DelayTime::create(kJumpFlashSeconds), FadeOut::create(kJumpFadeSeconds)));
}
