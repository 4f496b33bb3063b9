/*
 * Builds the result screen, where two buttons and the keyboard all end in goScene, which fades to
 * the title or to a new game of the same round. The buttons carry only a scene kind and look the
 * layer up through sInstance when pressed, so the layer has to be made by scene(), not by create()
 * alone. init shows the overlay views and goScene hides them, so leaving by another way would not
 * take them down.
 */
#include "ResultLayer.h"

#include <new>

#include "Constants.h"
#include "GameLayer.h"
#include "NativeBridge.h"
#include "TitleLayer.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
ResultLayer* sInstance = nullptr;

constexpr float kFadeSeconds = 0.5f;
constexpr float kMenuY = 200;
constexpr float kButtonGap = 10.0f;

MenuItem* resultButton(const char* picture, int kind) {
    return Util::createMenuItem(picture, [kind](Ref*) {
        if (ResultLayer* r = ResultLayer::getInstance()) r->goScene(kind);
    });
}
}  // namespace

Scene* ResultLayer::scene(int round) {
    Scene* s = Scene::create();
    ResultLayer* layer = create(round);
    // Assigned before the null check, so a failed create() clears the pointer instead of leaving
    // an earlier layer in it.
    sInstance = layer;
    if (layer) s->addChild(layer);
    return s;
}

ResultLayer* ResultLayer::create(int round) {
    ResultLayer* r = new (std::nothrow) ResultLayer(round);
    if (!r) return nullptr;
    if (!r->init()) {
        // Deleted directly, because the layer enters the autorelease pool only after init has
        // succeeded.
        delete r;
        return nullptr;
    }
    r->autorelease();
    return r;
}

ResultLayer* ResultLayer::getInstance() { return sInstance; }

bool ResultLayer::init() {
    if (!Layer::init()) return false;
    Director* d = Director::getInstance();
    Size vs = d->getVisibleSize();

    if (Sprite* back = Sprite::create("result_back.png")) {
        back->setAnchorPoint(Vec2(0.5f, 0));
        back->setPosition(vs.width / 2, 0);
        addChild(back, 0);
    }

    std::vector<MenuItem*> items;
    // A button whose picture does not load is left out, and the menu is laid out with whatever
    // remains.
    if (MenuItem* no = resultButton("result_btn_no.png", kSceneTitle)) items.push_back(no);
    if (MenuItem* yes = resultButton("result_btn_yes.png", kSceneGame)) {
        yes->setFocusDefault(true);  // the keys start on trying the round again
        items.push_back(yes);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(vs.width / 2, kMenuY);
    menu->alignItemsHorizontallyWithPadding(kButtonGap);
    addChild(menu);

    NativeBridge::showAll();

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void ResultLayer::goScene(int kind) {
    Util::sound(SE_CURSOR);
    NativeBridge::hideAll();
    // Any kind other than kSceneGame leads to the title.
    Scene* next = (kind == kSceneGame) ? GameLayer::scene(round_) : TitleLayer::scene();
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, next));
}

void ResultLayer::onKeyReleased(KeyCode, Event*) { goTitle(); }
