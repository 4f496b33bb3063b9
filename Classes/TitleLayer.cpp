/*
 * Assembles the title screen and turns each menu press into a scene change or a call to the
 * platform. The buttons hold only a kind number and find the layer through sInstance, so the layer
 * has to come from scene(); touchBtn then acts for all of them. init adds the dialog after the
 * background, the buttons and the icon panel, so that it is drawn over them.
 */
#include "TitleLayer.h"

#include <new>
#include <string>

#include "Constants.h"
#include "HelpLayer.h"
#include "IconAd.h"
#include "NativeBridge.h"
#include "SelectLayer.h"
#include "Settings.h"
#include "Util.h"
#include "VisitUtil.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
TitleLayer* sInstance = nullptr;

constexpr float kFadeSeconds = 0.5f;
const Vec2 kStartMenuPos(160, 242);
const Vec2 kRowMenuPos(160, 163);
constexpr float kRowGap = 6.0f;  // points between help, other apps and share
const char* const kSharePicture = "Retina/twitter_title.png";

MenuItem* titleButton(const char* picture, int kind) {
    return Util::createMenuItem(picture, [kind](Ref*) {
        if (TitleLayer* t = TitleLayer::getInstance()) t->touchBtn(kind);
    });
}
}  // namespace

Scene* TitleLayer::scene() {
    Scene* s = Scene::create();
    TitleLayer* layer = create();
    // Stored even when create() returned null, so the buttons' lookup has a null to test rather
    // than an earlier layer.
    sInstance = layer;
    if (layer) s->addChild(layer);
    return s;
}

TitleLayer* TitleLayer::create() {
    TitleLayer* t = new (std::nothrow) TitleLayer();
    if (!t) return nullptr;
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

TitleLayer* TitleLayer::getInstance() { return sInstance; }

bool TitleLayer::init() {
    if (!Layer::init()) return false;
    Director* d = Director::getInstance();
    Size vs = d->getVisibleSize();

    if (Sprite* back = Sprite::create("title_back.png")) {
        back->setPosition(vs.width / 2, 0);
        back->setAnchorPoint(Vec2(0.5f, 0));
        addChild(back);
    }

    createBtn();

    if (IconAd* ad = IconAd::create()) {
        ad->showIcon();
        addChild(ad);
    }

    // The stored count is read anew for each title layer, so an unanswered dialog can return with
    // the next one. Answering "no" turns a count of 4 into 5 and "yes" turns it into 24, and
    // neither matches again.
    if (VisitUtil::isDialog()) {
        if (VisitUtil* dialog = VisitUtil::create()) addChild(dialog);
    }

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void TitleLayer::createBtn() {
    if (MenuItem* start = titleButton("title_btn_start.png", kBtnStart)) {
        Menu* menu = Menu::create(start);
        menu->setPosition(kStartMenuPos);
        addChild(menu);
    }

    // The order of the pushes is the order in the row. A button that could not be made is skipped,
    // and the others are spaced without a hole for it.
    std::vector<MenuItem*> row;
    if (MenuItem* help = titleButton("title_btn_help.png", kBtnHelp)) row.push_back(help);
    if (MenuItem* other = titleButton("title_btn_other.png", kBtnOther)) row.push_back(other);
    if (MenuItem* share = titleButton("title_btn_tweete.png", kBtnTweete)) row.push_back(share);
    Menu* menu = Menu::createWithArray(row);
    menu->setPosition(kRowMenuPos);
    menu->alignItemsHorizontallyWithPadding(kRowGap);
    addChild(menu);
}

void TitleLayer::touchBtn(int kind) {
    // Played before the switch, so even a kind that matches no case makes the sound.
    Util::sound(SE_CURSOR);
    Director* d = Director::getInstance();
    switch (kind) {
        case kBtnStart:
            d->replaceScene(TransitionFade::create(kFadeSeconds, SelectLayer::scene()));
            break;
        case kBtnHelp:
            d->replaceScene(TransitionFade::create(kFadeSeconds, HelpLayer::scene()));
            break;
        // The braces give `url` its own scope; without them the later case labels would jump past
        // its initialisation, which C++ does not allow.
        case kBtnOther: {
            std::string url = "https://" + Settings::appStoreHost +
                              "/store/apps/developer?id=" + Settings::developerId + "&hl=ja";
            NativeBridge::showBrowser(url.c_str());
            break;
        }
        case kBtnTweete:
            NativeBridge::btnTweete(SHARE_TEXT_TITLE, kSharePicture);
            break;
        default:
            break;
    }
}

void TitleLayer::onKeyReleased(KeyCode key, Event*) {
    // Goes straight to the director, not through touchBtn, so no cursor sound is played.
    if (key == KeyCode::KEY_BACK) Director::getInstance()->end();
}
