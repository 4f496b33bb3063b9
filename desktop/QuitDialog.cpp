#include "QuitDialog.h"

#include <new>

#include "Constants.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr int kZOrder = 100;  // above the title's panel and buttons
// Where the buttons sit in the dialog's picture, as in the round's pause dialog.
const Vec2 kMenuPosition(122, 48);
constexpr float kButtonPadding = 15;
}  // namespace

QuitDialog* QuitDialog::showOn(Scene* scene) {
    if (!scene) return nullptr;
    QuitDialog* d = new (std::nothrow) QuitDialog();
    if (!d) return nullptr;
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    scene->addChild(d, kZOrder);
    return d;
}

QuitDialog* QuitDialog::findOn(const Scene* scene) {
    if (!scene) return nullptr;
    for (Node* n : scene->getChildren())
        if (auto* d = dynamic_cast<QuitDialog*>(n)) return d;
    return nullptr;
}

bool QuitDialog::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    const Size vs = director->getVisibleSize();
    Sprite* back = Sprite::create("quit_base.png");
    MenuItem* no = Util::createMenuItem("pause_btn_no.png", [this](Ref*) { stay(); });
    MenuItem* yes = Util::createMenuItem("pause_btn_yes.png", [this](Ref*) { quit(); });
    if (!back || !no || !yes) return false;
    // A modal dialog: touches outside its buttons end here.
    EventListenerTouchOneByOne* modal = EventListenerTouchOneByOne::create();
    modal->setSwallowTouches(true);
    modal->onTouchBegan = [](Touch*, Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(modal, this);

    back->setPosition(vs.width / 2, vs.height / 2);
    addChild(back);
    no->setFocusDefault(true);
    Menu* menu = Menu::createWithArray({no, yes});
    menu->alignItemsHorizontallyWithPadding(kButtonPadding);
    menu->setPosition(kMenuPosition);
    menu->setModal(true);  // the keys stay in the dialog
    back->addChild(menu);
    return true;
}

void QuitDialog::stay() {
    Util::sound(SE_CURSOR);
    // The press that closes the dialog is still being handled by its own menu.
    retain();
    autorelease();
    removeFromParent(true);
}

void QuitDialog::quit() { Director::getInstance()->end(); }
