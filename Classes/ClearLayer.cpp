/*
 * Builds the closing scene in one pass: scene() asks create() for a layer, and init() adds the
 * backdrop, the looping flame, the message, the two buttons and the save notice. A one-shot timer
 * later calls enableTouch(), which starts listening for keys. The title button and the Back key
 * then meet in goTitle(), which replaces the scene with a fade; sharing goes to NativeBridge and
 * stays here.
 */
#include "ClearLayer.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "Constants.h"
#include "NativeBridge.h"
#include "SaveNotice.h"
#include "TitleLayer.h"
#include "Util.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr float kFadeSeconds = 0.5f;

// The player's flame: four frames, 0.1 s each, looping.
constexpr int kFireFrames = 4;
constexpr float kFireFrameSeconds = 0.1f;
const Vec2 kFireAnchor(0.5f, 5.0f / 56.0f);  // the flame's base, 5 of its 56 points up
const Vec2 kFirePos(153, 158);
constexpr float kFireScale = 1.1f;

const Vec2 kMessagePos(160, 380);
const Vec2 kMenuPos(160, 39);
const Vec2 kSaveNoticePos(160, 76);  // on the ground above the buttons
constexpr float kButtonGap = 35.0f;
const char* const kSharePicture = "Retina/twitter_clear.png";
const char* const kKeyTimer = "enableTouch";
}  // namespace

Scene* ClearLayer::scene() {
    // When create() gives null the scene is still returned, just without a layer, so callers get a
    // scene to run either way.
    Scene* s = Scene::create();
    if (ClearLayer* layer = create()) s->addChild(layer);
    return s;
}

ClearLayer* ClearLayer::create() {
    ClearLayer* c = new (std::nothrow) ClearLayer();
    if (!c) return nullptr;
    // A layer whose init fails is deleted directly, because autorelease() has not been called on
    // it yet.
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    c->autorelease();
    return c;
}

bool ClearLayer::init() {
    if (!Layer::init()) return false;

    // A sprite that comes back null is left out, here and for the flame and the message below;
    // only a failing Layer::init makes this method return false.
    if (Sprite* back = Sprite::create("clear_back.png")) {
        back->setPosition(0, 0);
        back->setAnchorPoint(Vec2(0, 0));
        addChild(back);
    }

    Util::sound(SE_CLAP);

    std::vector<std::string> frames;
    // Names run from player_fire_1.png to player_fire_4.png. The first also serves as the sprite's
    // own picture, and one loop of the four takes 0.4 s.
    for (int k = 1; k <= kFireFrames; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "player_fire_%d.png", k);
        frames.push_back(name);
    }
    if (Sprite* fire = Sprite::create(frames.front())) {
        fire->setAnchorPoint(kFireAnchor);
        fire->setPosition(kFirePos);
        fire->setScale(kFireScale);
        addChild(fire);
        if (Animation* anim = Animation::createWithFiles(frames, kFireFrameSeconds))
            fire->runAction(RepeatForever::create(Animate::create(anim)));
    }

    if (Sprite* msg = Sprite::create("clear_msg.png")) {
        msg->setPosition(kMessagePos);
        addChild(msg);
    }

    std::vector<MenuItem*> items;
    if (MenuItem* title = Util::createMenuItem("clear_btn_title.png", [this](Ref*) {
            Util::sound(SE_CURSOR);
            goTitle();
        }))
        items.push_back(title);
    if (MenuItem* share = Util::createMenuItem("clear_btn_twitter.png", [](Ref*) {
            NativeBridge::btnTweete(SHARE_TEXT_CLEAR, kSharePicture);
        }))
        items.push_back(share);
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(kMenuPos);
    menu->alignItemsHorizontallyWithPadding(kButtonGap);
    addChild(menu);

    SaveNotice::addTo(this, kSaveNoticePos);

    scheduleOnce([this](float dt) { enableTouch(dt); }, kKeyTimer, kKeyDelaySeconds);
    return true;
}

void ClearLayer::enableTouch(float) {
    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void ClearLayer::goTitle() {
    // The title button plays its sound before coming here; the Back key arrives silently.
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, TitleLayer::scene()));
}

void ClearLayer::onKeyReleased(KeyCode key, Event*) {
    if (key == KeyCode::KEY_BACK) goTitle();
}
