#include "Player.h"

#include "Picture.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "Player";
// The flame stands on the head; its anchor is the base of the flame picture (5 of 56 points).
const Vec2 kFireAnchor(0.5f, 5.0f / 56.0f);
const Vec2 kFirePosition(32.5f, 43.0f);
// After a miss the flame is blown back.
constexpr float kMissFireRotation = -16.0f;
const Vec2 kMissFirePosition(21.0f, 37.0f);
constexpr int kFireFrames = 4;
constexpr int kRunFrames = 6;
}  // namespace

Player* Player::create() {
    auto* p = new Player();
    // A missing picture leaves the player without one rather than without a player.
    if (!p->initWithFile("player_none.png") && !p->init()) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    p->onLoad();
    return p;
}

Player::~Player() {
    for (Texture2D* t : {noneTexture, jumpTexture, missTexture, timeUpTexture})
        if (t) t->release();
    if (runAction_) runAction_->release();
    if (blinkAction_) blinkAction_->release();
}

void Player::onLoad() {
    noneTexture = Picture::retainedTexture("player_none.png");
    jumpTexture = Picture::retainedTexture("player_jump.png");
    missTexture = Picture::retainedTexture("player_miss.png");
    timeUpTexture = Picture::retainedTexture("player_timeUp.png");

    Action* fire = RepeatForever::create(Picture::animate("player_fire_%d.png", kFireFrames, kFrameSeconds));
    fireSprite = Picture::sprite("player_fire_1.png");
    fireSprite->setAnchorPoint(kFireAnchor);
    fireSprite->setPosition(kFirePosition);
    addChild(fireSprite);
    fireSprite->runAction(fire);

    runAction_ = RepeatForever::create(Picture::animate("player_run_%d.png", kRunFrames, kFrameSeconds));
    runAction_->retain();
}

void Player::run() {
    log(LOG_DEBUG, kTag, "Player run()");
    // A landing while the animation already plays restarts it rather than running it twice.
    stopAction(runAction_);
    runAction(runAction_);
    running_ = true;
}

void Player::jump() {
    stopAction(runAction_);
    running_ = false;
    setTexture(jumpTexture);
}

void Player::miss() {
    fireSprite->setRotation(kMissFireRotation);
    fireSprite->setPosition(kMissFirePosition);
    stopAction(runAction_);
    running_ = false;
    setRotation(0);
    setTexture(missTexture);
}

void Player::timeUp() {
    fireSprite->setVisible(false);
    stopAction(runAction_);
    running_ = false;
    setTexture(timeUpTexture);
}

void Player::setFireScale(float scale) { fireSprite->setScale(scale); }

void Player::hitHurdle() {
    unschedule("hitHurdleE");
    // A second hit restarts the blink instead of letting two blinks fight over visibility.
    if (blinkAction_) {
        stopAction(blinkAction_);
        blinkAction_->release();
    }
    blinkAction_ = Blink::create(kBlinkSeconds, kBlinkTimes);
    blinkAction_->retain();
    runAction(blinkAction_);
    scheduleOnce([this](float dt) { hitHurdleE(dt); }, "hitHurdleE", kBlinkEndSeconds);
}

void Player::hitHurdleE(float) { setVisible(true); }
