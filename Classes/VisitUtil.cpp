#include "VisitUtil.h"

#include <new>
#include <string>

#include "Constants.h"
#include "NativeBridge.h"
#include "Settings.h"
#include "UserTable.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr float kButtonGap = 10.0f;       // points between the two buttons
constexpr float kMenuBelowCentre = 15.0f;  // the buttons sit this far below the centre
}  // namespace

void VisitUtil::countUp(int n) { UserTable::addVisits(n); }

bool VisitUtil::isDialog() {
    UserTable* t = UserTable::create();
    if (!t) return false;
    int cnt = t->getVisitCnt();
    return cnt == 4 || cnt == 8 || cnt == 12;
}

VisitUtil* VisitUtil::create() {
    VisitUtil* v = new (std::nothrow) VisitUtil();
    if (!v) return nullptr;
    if (!v->init()) {
        delete v;
        return nullptr;
    }
    v->autorelease();
    return v;
}

bool VisitUtil::init() {
    if (!Layer::init()) return false;
    Director* d = Director::getInstance();
    Size vs = d->getVisibleSize();

    // A modal dialog: every touch that its own buttons do not take ends here.
    EventListenerTouchOneByOne* modal = EventListenerTouchOneByOne::create();
    modal->setSwallowTouches(true);
    modal->onTouchBegan = [](Touch*, Event*) { return true; };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(modal, this);

    if (Sprite* back = Sprite::create("mModalBack.png")) {
        back->setPosition(vs.width / 2, vs.height / 2);
        addChild(back);
    }

    std::vector<MenuItem*> items;
    if (MenuItem* no = Util::createMenuItem("mBtnNo.png", [this](Ref*) { onNo(); }))
        items.push_back(no);
    if (MenuItem* yes = Util::createMenuItem("mBtnYes.png", [this](Ref*) { onYes(); }))
        items.push_back(yes);
    Menu* menu = Menu::createWithArray(items);
    menu->alignItemsHorizontallyWithPadding(kButtonGap);
    menu->setPosition(vs.width / 2, vs.height / 2 - kMenuBelowCentre);
    menu->setModal(true);  // the keys stay in the dialog, starting on "no"
    addChild(menu);
    return true;
}

void VisitUtil::onNo() {
    countUp(kDeclineBonus);
    close();
}

void VisitUtil::onYes() {
    std::string url = Settings::storeProductUrl(APP_NAME, "&hl=ja");
    NativeBridge::showBrowser(url.c_str());
    countUp(kAcceptBonus);
    close();
}

void VisitUtil::close() {
    // The press that closes the dialog is still being handled by its own menu: keep the
    // dialog alive until the end of the frame.
    retain();
    autorelease();
    removeFromParent(true);
}
