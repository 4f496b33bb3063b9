/*
 * Wraps one layer in a scene that shows a picture and waits for input. scene() calls create(),
 * which runs init() to place the picture and register the touch and key listeners; either input
 * ends in goTitle(), which replaces the whole scene with a fade.
 */
#include "HelpLayer.h"

#include <new>

#include "Constants.h"
#include "TitleLayer.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr float kFadeSeconds = 0.5f;
}

Scene* HelpLayer::scene() {
    Scene* s = Scene::create();
    // If the layer cannot be made, the caller still gets a scene, but an empty one that reacts to
    // nothing.
    if (HelpLayer* layer = create()) s->addChild(layer);
    return s;
}

HelpLayer* HelpLayer::create() {
    HelpLayer* h = new (std::nothrow) HelpLayer();
    if (!h) return nullptr;
    // Until autorelease() this function is the sole owner, so a failed init() is undone with a
    // plain delete.
    if (!h->init()) {
        delete h;
        return nullptr;
    }
    h->autorelease();
    return h;
}

bool HelpLayer::init() {
    if (!Layer::init()) return false;
    Director* d = Director::getInstance();
    Size vs = d->getVisibleSize();

    // A missing picture is skipped and the listeners are still registered, so the player can
    // leave.
    if (Sprite* back = Sprite::create("help_back.png")) {
        back->setPosition(vs.width / 2, vs.height / 2);
        back->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(back);
    }

    EventListenerTouchOneByOne* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

bool HelpLayer::onTouchBegan(Touch*, Event*) {
    Util::sound(SE_CURSOR);
    goTitle();
    return true;
}

void HelpLayer::onKeyReleased(KeyCode key, Event*) {
    if (key == KeyCode::KEY_BACK) goTitle();
}

void HelpLayer::goTitle() {
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, TitleLayer::scene()));
}
