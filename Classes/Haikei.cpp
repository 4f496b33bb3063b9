#include "Haikei.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "BackImage.h"
#include "Bane.h"
#include "Constants.h"
#include "GameLayer.h"
#include "Hurdle.h"
#include "Manager.h"
#include "MyListener.h"
#include "Picture.h"
#include "Player.h"
#include "Power.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

using namespace eng;

namespace {
const char* const kTag = "Haikei";

// Points of slack around the creatures' wake and retire lines (see testHurdles).
constexpr float kHurdleWakeMargin = 64.0f;

// The course node stands 80 points above the bottom of the screen.
const Vec2 kCoursePosition(0, 80);

// Z-order of the course's children (higher draws on top).
constexpr int kZBlock = -10;
constexpr int kZGoal = -8;
constexpr int kZSpring = -6;
constexpr int kZDaruma = -6;
constexpr int kZPlayer = -5;
constexpr int kZPower = -4;
constexpr int kZHurdle = -3;

// Player: a 7 x 34 point box; the sprite sits 1 point right of and 13.5 points above the body.
constexpr float kPlayerHalfW = 3.5f;
constexpr float kPlayerHalfH = 17.0f;
constexpr float kPlayerStartX = 10.0f;
constexpr double kSpriteOffsetX = 1.0;
constexpr double kSpriteOffsetY = 13.5;

// Solid pieces.
constexpr float kDensity = 1.0f;
constexpr float kSolidFriction = 0.1f;
constexpr float kRestitution = 0.0f;
// Ground blocks reach 200 points below course y 0; tiles are 320 wide at most, their top rim
// 6 points above the body's top.
constexpr float kBlockBottom = -200.0f;
constexpr int kBlockDepth = 200;
constexpr int kTileWidth = 320;
constexpr float kTileTopOffset = -194.0f;
// The goal post stands on the last block, 120 points from its left edge.
constexpr int kGoalOffset = 120;
constexpr float kGoalPictureDrop = 3.4f;
constexpr int kGoalBlockWidth = 320;
// A tumbler doll is a 40 x 50 point box; its picture is shifted by (-6, -1).
constexpr float kDarumaHalfW = 20.0f;
constexpr float kDarumaHalfH = 25.0f;
const Vec2 kDarumaPictureShift(-6, -1);
// A spring is a 28 x 11 point pad; its picture is shifted by (-1, -1.2).
constexpr float kBaneHalfW = 14.0f;
constexpr float kBaneHalfH = 5.5f;
const Vec2 kBanePictureShift(-1, -1.2f);
// Creatures' places relative to their script position.
constexpr float kKamomeShiftX = 120.0f;
constexpr float kKaeruShiftY = 15.5f;
constexpr float kIkaShiftY = -430.0f;
constexpr float kChameShiftY = 8.0f;
// Knock-back of a side clash (m/s) and the friction that keeps the player from sliding on.
const b2Vec2 kClashVelocity(-3.0f, 6.0f);
constexpr float kClashFriction = 1000.0f;
// Fire items are taken inside this box around the player (points; y also offset by 13.5).
constexpr float kPowerLeft = 12.0f, kPowerRight = 20.0f, kPowerBelow = 40.0f, kPowerAbove = 20.0f;
constexpr float kPowerYOffset = 13.5f;

Manager* hud() { return Manager::getInstance(); }
}  // namespace

Haikei::Haikei() = default;

Haikei::~Haikei() {
    // The world first: destroying it frees every body (and calls no listener).
    delete world;
    world = nullptr;
    delete contactListener;
    contactListener = nullptr;
}

bool Haikei::init() { return Sprite::init(); }

void Haikei::onLoad() {
    setAnchorPoint(Vec2(0, 0));
    setPosition(kCoursePosition);
    createBox2d();
    createMap();
    createPlayer();
    playerBody->SetLinearVelocity(b2Vec2(kRunSpeed, 0));
    startFrame_ = Director::getInstance()->getTotalFrames();
    scheduleUpdate();
}

void Haikei::createBox2d() {
    world = new b2World(b2Vec2(0, kGravity));
    contactListener = new MyListener();
    world->SetContactListener(contactListener);
}

void Haikei::createMap() { log(LOG_DEBUG, kTag, "Haikei createMap()"); }

void Haikei::createPlayer() {
    playerObj = Player::create();
    playerObj->setPosition(kPlayerStartX + float(kSpriteOffsetX), startHeight + kPlayerHalfH + float(kSpriteOffsetY));
    addChild(playerObj, kZPlayer);

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.position.Set(kPlayerStartX / kPtm, (startHeight + kPlayerHalfH) / kPtm);
    playerBody = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(kPlayerHalfW / kPtm, kPlayerHalfH / kPtm);
    b2FixtureDef fix;
    fix.shape = &box;
    fix.density = kDensity;
    fix.friction = 0.0f;
    fix.restitution = kRestitution;
    playerBody->CreateFixture(&fix);
}

void Haikei::update(float) {
    ++frames_;
    world->Step(kStepSeconds, kVelocityIterations, kPositionIterations);
    if (eng::Trace::get().bodies()) {
        const b2Vec2 p = playerBody->GetPosition(), v = playerBody->GetLinearVelocity();
        eng::Trace::get().body("player", p.x, p.y, v.x, v.y);
    }
    launchPending_ = false;
    if (knockBackPending_) {
        knockBackPending_ = false;
        playerBody->SetLinearVelocity(kClashVelocity);
    }
    if (throwPending_) {
        throwPending_ = false;
        springHold_ = false;
    }

    if (!inAir && state != kMissed) playerBody->SetLinearVelocity(b2Vec2(kRunSpeed, 0));

    const b2Vec2 body = playerBody->GetPosition();
    playerObj->setPosition(float(double(body.x) * kPtm + kSpriteOffsetX), float(double(body.y) * kPtm + kSpriteOffsetY));
    const float px = body.x * kPtm;
    const float py = body.y * kPtm;

    if (state == kPlaying) testHurdles(px, py);

    if (state != kPlaying) return;

    // Scrolling: the player stays 60 points from the left edge until the goal is 160 points
    // from it.
    if (px > kScrollX && getPositionX() > float(kGoalScreenX - goalX)) {
        setPositionX(kScrollX - px);
        if (BackImage* back = BackImage::getInstance()) back->move(getPositionX());
    }

    for (Sprite* s : powers) {
        auto* p = static_cast<Power*>(s);
        const float x = p->getPositionX();
        const float y = p->getPositionY();
        if (px - kPowerLeft < x && px + kPowerRight > x && (py - kPowerBelow) + kPowerYOffset < y &&
            (py + kPowerAbove) + kPowerYOffset > y && !p->getIsGet()) {
            const int type = p->pickUp();
            if (Manager* m = hud()) m->addTime(type);
        }
    }

    if (playerObj->getPositionX() > float(goalX)) goal();
    if (playerObj->getPositionY() < kFallY) miss();
}

void Haikei::testHurdles(float px, float py) {
    if (indexedHurdles_ != hurdles.size()) indexHurdles();
    // While the round is played the player only moves right, and creatures only ever move left
    // or straight up and down: a creature whose trigger line is still far ahead can neither
    // start nor hit, and one left behind beyond its reach can never hit again. The margin
    // covers the tiny back-steps of contact solving.
    while (nextToWake_ < hurdlesByWake_.size()) {
        const std::size_t i = hurdlesByWake_[nextToWake_];
        const Hurdle* h = hurdles.at(i);
        if (h->getPositionX() - h->getMoveKyori() >= px + kHurdleWakeMargin) break;
        awakeHurdles_.insert(std::lower_bound(awakeHurdles_.begin(), awakeHurdles_.end(), i), i);
        ++nextToWake_;
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < awakeHurdles_.size(); ++k) {
        const std::size_t i = awakeHurdles_[k];
        Hurdle* h = hurdles.at(i);
        const float hx = h->getPositionX();
        const float hy = h->getPositionY();
        if (!h->getIsMove() && hx - h->getMoveKyori() < px) h->move();
        if (px - h->getX1() < hx && h->getX2() + px > hx && py - h->getY1() < hy && h->getY2() + py > hy &&
            !h->getIsHit()) {
            h->setIsHit(true);
            if (Manager* m = hud()) m->decTime();
            playerObj->hitHurdle();
        }
        const bool leftBehind = h->getIsMove() && hx < px - h->getX1() - kHurdleWakeMargin;
        if (!leftBehind) awakeHurdles_[kept++] = i;
    }
    awakeHurdles_.resize(kept);
}

void Haikei::indexHurdles() {
    // Pieces may be added after the course was first tested (tests build courses by hand):
    // index every creature again; the already awake and retired ones are skipped by the tests
    // exactly as in the first index, since waking early changes nothing.
    hurdlesByWake_.clear();
    awakeHurdles_.clear();
    for (std::size_t i = 0; i < hurdles.size(); ++i) {
        if (hurdles.at(i)->getIsMove()) awakeHurdles_.push_back(i);
        else hurdlesByWake_.push_back(i);
    }
    std::stable_sort(hurdlesByWake_.begin(), hurdlesByWake_.end(), [this](std::size_t a, std::size_t b) {
        const Hurdle* ha = hurdles.at(a);
        const Hurdle* hb = hurdles.at(b);
        return ha->getPositionX() - ha->getMoveKyori() < hb->getPositionX() - hb->getMoveKyori();
    });
    nextToWake_ = 0;
    indexedHurdles_ = hurdles.size();
}

void Haikei::jump() {
    if (state != kPlaying) return;
    // On a spring, from the landing to the throw's step, the spring is throwing: a tap then is
    // dropped (the air jump stays for later), since pushed together the two would throw far
    // higher than either.
    if (springHold_) return;
    // A second tap before the world step (two keys, two fingers) is the same press: forces
    // applied in one step would add up to a jump several times as high.
    if (launchPending_) return;
    if (inAir && jumpCount > 1) return;
    inAir = true;
    ++jumpCount;
    playerObj->jump();
    Util::sound(jumpCount == 1 ? SE_JUMP : SE_JUMP2);
    if (Manager* m = hud()) m->dispJump();
    // Every jump starts from zero vertical speed, so both reach the same height.
    playerBody->SetLinearVelocity(b2Vec2(playerBody->GetLinearVelocity().x, 0));
    playerBody->ApplyForceToCenter(b2Vec2(0, kJumpForce), true);
    launchPending_ = true;
}

void Haikei::goal() {
    state = kGoal;
    Util::sound(SE_GOAL);
    if (Manager* m = hud()) m->dispGoal();
    // Seconds of game time since the course was ready (frames, so that runs replay exactly).
    const double seconds =
        double(Director::getInstance()->getTotalFrames() - startFrame_) * Director::getInstance()->getAnimationInterval();
    log(LOG_DEBUG, kTag, "TIME : [%f]", seconds);
    scheduleOnce([this](float dt) { goalE(dt); }, "goalE", kGoalSeconds);
}

void Haikei::goalE(float) {
    if (GameLayer* layer = GameLayer::getInstance()) layer->clear();
}

void Haikei::miss() {
    if (state != kPlaying) return;
    Util::sound(SE_MISS);
    state = kMissed;
    if (Manager* m = hud()) m->dispMiss();
    scheduleOnce([this](float dt) { missE(dt); }, "missE", kMissSeconds);
}

void Haikei::missE(float) {
    if (GameLayer* layer = GameLayer::getInstance()) layer->gameOver();
}

void Haikei::timeUp() {
    playerObj->timeUp();
    playerBody->SetLinearVelocity(b2Vec2(0, 0));
    miss();
}

// --- contacts ------------------------------------------------------------------------------

void Haikei::beginContact(b2Contact* contact) {
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    const b2Vec2 n = contact->GetManifold()->localNormal;
    const bool withPlayer = a == playerBody || b == playerBody;

    if (state == kMissed) {
        // A lost player stops dead on the top of what it falls onto.
        if (withPlayer && n.x == 0 && n.y > 0) playerBody->SetLinearVelocity(b2Vec2(0, 0));
        return;
    }
    if (!withPlayer) return;

    if (-0.01f < n.x && n.x < 0.01f && (n.y < -0.09f || n.y > 0.09f)) {
        for (b2Body* s : springBodies) {
            if (a == s || b == s) {
                // A player taking off in this very step is leaving the pad, not landing on it.
                if (launchPending_) return;
                springHold_ = true;
                if (auto* bane = reinterpret_cast<Bane*>(s->GetUserData().pointer)) bane->start();
                scheduleOnce([this](float dt) { baneJump(dt); }, "baneJump", kBaneJumpSeconds);
                return;
            }
        }
        inAir = false;
        jumpCount = 0;
        playerObj->run();
    } else if (movesInto(contact)) {
        playerClash();
    }
}

bool Haikei::movesInto(b2Contact* contact) const {
    // A side face is run into only when the player moves against it; the back face of a doll
    // or spring already passed is brushed in passing, not hit.
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    b2Vec2 towardsPlayer = manifold.normal;  // points from body A to body B
    if (contact->GetFixtureA()->GetBody() == playerBody) towardsPlayer = -towardsPlayer;
    return towardsPlayer.x * playerBody->GetLinearVelocity().x < 0;
}

void Haikei::endContact(b2Contact*) {
    if (state != kPlaying) return;
    // Leaving a surface without jumping uses up the first jump.
    if (jumpCount == 0) jumpCount = 1;
    inAir = true;
    playerObj->jump();
}

void Haikei::playerClash() {
    // The knock-back starts after this world step: the frame of the clash shows the player
    // where it touched what it ran into.
    knockBackPending_ = true;
    playerBody->GetFixtureList()->SetFriction(kClashFriction);
    playerObj->miss();
    miss();
}

void Haikei::baneJump(float) {
    Util::sound(SE_SPRING);
    playerBody->ApplyForceToCenter(b2Vec2(0, kSpringForce), true);
    jumpCount = 1;
    launchPending_ = true;
    throwPending_ = true;
}

// --- builders ------------------------------------------------------------------------------

b2Body* Haikei::createStaticBox(float cx, float cy, float halfW, float halfH, void* userData) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(cx, cy);
    def.userData.pointer = reinterpret_cast<uintptr_t>(userData);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfW, halfH);
    b2FixtureDef fix;
    fix.shape = &box;
    fix.density = kDensity;
    fix.friction = kSolidFriction;
    fix.restitution = kRestitution;
    body->CreateFixture(&fix);
    return body;
}

void Haikei::createJimen(int width, int height) {
    createBlock(float(cursorX), kBlockBottom, width, height + kBlockDepth);
    cursorX += width;
}

void Haikei::createBlock(float x, float y, int width, int height) {
    const int tiles = width <= kTileWidth ? 1 : width / kTileWidth;
    int rest = width;
    for (int i = 0; i < tiles; ++i) {
        const int tileWidth = rest < kTileWidth ? rest : kTileWidth;
        char file[32];
        std::snprintf(file, sizeof file, "block_%d.png", tileWidth);
        Sprite* tile = Picture::sprite(file);
        tile->setAnchorPoint(Vec2(0, 1));
        tile->setPosition(x + float(kTileWidth * i), float(height) + kTileTopOffset);
        if (Texture2D* tex = tile->getTexture()) tex->setAliasTexParameters();
        addChild(tile, kZBlock);
        rest -= kTileWidth;
    }
    // Integer halves, as the course has always been laid out.
    const int halfW = width / 2;
    const int halfH = height / 2;
    if (halfW <= 0 || halfH <= 0) {
        // Box2D cannot make an empty box; such a block is only a picture.
        log(LOG_WARN, kTag, "createBlock: no body for a %d x %d block", width, height);
        return;
    }
    solidBodies_.push_back(createStaticBox((float(halfW) + x) / kPtm, (float(halfH) + y) / kPtm, float(halfW) / kPtm,
                                           float(halfH) / kPtm, nullptr));
}

void Haikei::createDelay(float gap) { cursorX = int(float(cursorX) + gap); }

void Haikei::createGoal(float height) {
    goalX = cursorX + kGoalOffset;
    log(LOG_DEBUG, kTag, "ゴールまでの距離 [ %d ]", goalX);
    Sprite* post = Picture::sprite("other_goal.png");
    post->setAnchorPoint(Vec2(0.5f, 0));
    post->setPosition(float(goalX), height - kGoalPictureDrop);
    addChild(post, kZGoal);
    createJimen(kGoalBlockWidth, int(height));
}

void Haikei::createBane(float dx, float y) {
    Bane* bane = Bane::create();
    bane->setAnchorPoint(Vec2(0, 0));
    bane->setPosition(float(cursorX) + dx + kBanePictureShift.x, y + kBanePictureShift.y);
    addChild(bane, kZSpring);
    b2Body* body = createStaticBox((float(cursorX) + dx + kBaneHalfW) / kPtm, (kBaneHalfH + y) / kPtm, kBaneHalfW / kPtm,
                                   kBaneHalfH / kPtm, bane);
    springBodies.push_back(body);
}

void Haikei::power1(float dx, float y) {
    Power* p = Power::create(Power::kSmall);
    p->setPosition(float(cursorX) + dx, y);
    addChild(p, kZPower);
    powers.pushBack(p);
}

void Haikei::power2(float dx, float y) {
    Power* p = Power::create(Power::kLarge);
    p->setPosition(float(cursorX) + dx, y);
    addChild(p, kZPower);
    powers.pushBack(p);
}

void Haikei::createDaruma(float dx, float y) {
    Sprite* doll = Picture::sprite("hurdle_daruma.png");
    doll->setAnchorPoint(Vec2(0, 0));
    doll->setPosition(float(cursorX) + dx + kDarumaPictureShift.x, y + kDarumaPictureShift.y);
    addChild(doll, kZDaruma);
    solidBodies_.push_back(createStaticBox((float(cursorX) + dx + kDarumaHalfW) / kPtm, (kDarumaHalfH + y) / kPtm,
                                           kDarumaHalfW / kPtm, kDarumaHalfH / kPtm, doll));
}

namespace {
void placeHurdle(Haikei* course, RefVector<Hurdle>& list, int kind, float x, float y) {
    Hurdle* h = Hurdle::create(kind);
    if (!h) return;
    h->setPosition(x, y);
    if (kind == Hurdle::kChame) h->setOpacity(0);
    course->addChild(h, kZHurdle);
    list.pushBack(h);
}
}  // namespace

void Haikei::createKamome(float dx, float y) {
    placeHurdle(this, hurdles, Hurdle::kKamome, float(cursorX) + dx + kKamomeShiftX, y);
}

void Haikei::createKaeru(float dx, float y) {
    placeHurdle(this, hurdles, Hurdle::kKaeru, float(cursorX) + dx, y + kKaeruShiftY);
}

void Haikei::createIka(float dx, float y) { placeHurdle(this, hurdles, Hurdle::kIka, float(cursorX) + dx, y + kIkaShiftY); }

void Haikei::createChame(float dx, float y) {
    placeHurdle(this, hurdles, Hurdle::kChame, float(cursorX) + dx, y + kChameShiftY);
}
