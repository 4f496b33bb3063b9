/*
 * Runs one round's scene from entry to exit. initWithRound() stacks the scenery, course, HUD,
 * panel and pause controls, and installs the touch and key listeners. Taps in the strip go to the
 * course world's jump(), while pausing stops the whole director and shows a dialog that is built
 * in advance and kept hidden. Winning, losing and giving up all end in goLayer(), which builds the
 * next scene, saves waiting records and fades over. The button callbacks find the layer through a
 * shared instance pointer, which sceneWith() sets.
 */
#include "GameLayer.h"

#include "BackImage.h"
#include "ClearLayer.h"
#include "Constants.h"
#include "Haikei.h"
#include "Haikei1.h"
#include "Manager.h"
#include "Picture.h"
#include "ResultLayer.h"
#include "RoundRecord.h"
#include "SelectLayer.h"
#include "RecordStore.h"
#include "UserTable.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
// Set by sceneWith(), not by create(), so a layer that was never wrapped in a scene does not
// receive the button callbacks.
GameLayer* g_instance = nullptr;
const char* const kTag = "GameLayer";

// Drawing order from back to front. The panel covers the course's lower part, the HUD lies over
// the panel, and the dialog lies over the pause button.
constexpr int kZBackground = -3;
constexpr int kZBackImage = -2;
constexpr int kZCourse = 0;
constexpr int kZPanel = 3;
constexpr int kZHud = 4;
constexpr int kZPauseButton = 10;
constexpr int kZPauseDialog = 12;

// Both backgrounds stand on the bottom panel, 80 points above the screen's bottom.
const Vec2 kBackgroundPosition(0, 80);
// The pause button sits this far in from the top right corner.
constexpr float kPauseButtonInsetX = 43, kPauseButtonInsetY = 85;
// The dialog's buttons, in the dialog picture's own coordinates.
const Vec2 kDialogMenuPosition(122, 48);
constexpr float kDialogButtonPadding = 15;

constexpr float kJumpStripTop = 110, kJumpStripLeft = 20, kJumpStripRight = 300;

Menu* menuOf(const std::vector<MenuItem*>& candidates) {
    std::vector<MenuItem*> items;
    for (MenuItem* i : candidates)
        if (i) items.push_back(i);  // a button whose picture is missing is left out
    return Menu::createWithArray(items);
}
}  // namespace

Scene* GameLayer::scene(int round) { return sceneWith(create(round)); }

Scene* GameLayer::sceneWith(GameLayer* layer) {
    Scene* s = Scene::create();
    // A null layer yields an empty scene and leaves the current instance as it was.
    if (!layer) {
        log(LOG_ERROR, kTag, "game layer could not be made");
        return s;
    }
    g_instance = layer;
    s->addChild(layer);
    return s;
}

GameLayer* GameLayer::create(int round) {
    auto* layer = new GameLayer();
    if (!layer->initWithRound(round)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GameLayer* GameLayer::getInstance() { return g_instance; }

GameLayer::~GameLayer() {
    // A newer layer may have become the instance while this one was still alive, so the pointer is
    // cleared only if it still points here.
    if (g_instance == this) g_instance = nullptr;
}

Haikei* GameLayer::createHaikei(int round) { return Haikei1::create(round); }

bool GameLayer::initWithRound(int round) {
    if (!Layer::init()) return false;
    isPause_ = false;
    round_ = round;

    Sprite* back = Picture::sprite("game_back.png");
    back->setAnchorPoint(Vec2(0, 0));
    back->setPosition(kBackgroundPosition);
    addChild(back, kZBackground);

    BackImage* backImage = BackImage::create();
    backImage->setAnchorPoint(Vec2(0, 0));
    backImage->setPosition(kBackgroundPosition);
    addChild(backImage, kZBackImage);

    Manager* hud = Manager::create(round);
    haikei_ = createHaikei(round);
    // The HUD and the course may each be null and are then skipped; onTouchBegan() checks haikei_
    // again before it jumps.
    if (hud) addChild(hud, kZHud);
    if (haikei_) addChild(haikei_, kZCourse);

    Sprite* panel = Picture::sprite("game_btn_back.png");
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(0, 0);
    addChild(panel, kZPanel);

    auto* touch = EventListenerTouchOneByOne::create();
    touch->setEnabled(true);
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

    const Size visible = Director::getInstance()->getVisibleSize();
    // The callback looks up the instance at the moment of the press instead of capturing this
    // layer, and does nothing when there is none.
    Menu* pauseMenu = menuOf({Util::createMenuItem("pause_btn_stop.png", [](Ref*) {
        if (GameLayer* g = GameLayer::getInstance()) g->btnStop();
    })});
    // For a visible size of 320 by 568 this gives (277, 483).
    pauseMenu->setPosition(visible.width - kPauseButtonInsetX, visible.height - kPauseButtonInsetY);
    pauseMenu->setFocusable(false);  // during play the keys jump; P and Escape pause
    addChild(pauseMenu, kZPauseButton);

    Sprite* dialog = Picture::sprite("pause_base.png");
    dialog->setPosition(visible.width / 2, visible.height / 2);
    dialog->setVisible(false);
    // The tag is how stop() and no() find the dialog again, as no pointer to it is kept.
    addChild(dialog, kZPauseDialog, kPauseDialogTag);
    Menu* dialogMenu = menuOf({Util::createMenuItem("pause_btn_no.png",
                                                    [](Ref*) {
                                                        if (GameLayer* g = GameLayer::getInstance()) g->no();
                                                    }),
                               Util::createMenuItem("pause_btn_yes.png", [](Ref*) {
                                   if (GameLayer* g = GameLayer::getInstance()) g->yes();
                               })});
    dialogMenu->alignItemsHorizontallyWithPadding(kDialogButtonPadding);
    dialogMenu->setPosition(kDialogMenuPosition);
    dialogMenu->setModal(true);  // the keys stay in the dialog, starting on "no" (play on)
    dialog->addChild(dialogMenu);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void GameLayer::onEnter() {
    Layer::onEnter();
    // The try is counted on entering the stage, not on creation, so a layer that is made but never
    // shown adds nothing to the record.
    RoundRecord::countTry(round_);
}

bool GameLayer::inJumpStrip(const Vec2& p) {
    // A touch at (21, 110) is inside; (20, 110) and (21, 111) are not.
    return p.y <= kJumpStripTop && p.x > kJumpStripLeft && p.x < kJumpStripRight;
}

bool GameLayer::onTouchBegan(Touch* touch, Event*) {
    // While the engine is paused the touch is refused, so tapping the strip behind the dialog
    // causes no jump.
    if (Director::getInstance()->isPaused()) return false;
    if (inJumpStrip(touch->getLocation()) && haikei_) haikei_->jump();
    return true;
}

void GameLayer::onKeyReleased(KeyCode, Event*) {
    Util::sound(SE_CURSOR);
    stop();
}

void GameLayer::btnStop() {
    Util::sound(SE_CURSOR);
    stop();
}

void GameLayer::stop() {
    Director* d = Director::getInstance();
    // Button and key handlers both come here; a second call during a pause returns before it
    // changes anything.
    if (d->isPaused()) return;
    d->pause();
    if (Node* dialog = getChildByTag(kPauseDialogTag)) dialog->setVisible(true);
    setIsPause(true);
}

void GameLayer::cancelPause() {
    Util::sound(SE_CURSOR);
    Director* d = Director::getInstance();
    // Shared by both dialog answers. The director is resumed only if it is paused, but the flag is
    // cleared in either case.
    if (d->isPaused()) d->resume();
    setIsPause(false);
}

void GameLayer::no() {
    cancelPause();
    if (Node* dialog = getChildByTag(kPauseDialogTag)) dialog->setVisible(false);
}

void GameLayer::yes() {
    // The director must run again before goLayer(), since the fade cannot advance while it is
    // paused. The dialog is not hidden here, unlike in no(), and leaves with the scene.
    cancelPause();
    goLayer(kSceneResult);
}

void GameLayer::gameOver() { goLayer(kSceneResult); }

void GameLayer::clear() {
    // Progress is saved before goLayer(), which builds the next scene at once. If no record object
    // can be made, the save is skipped but the scene still changes.
    if (UserTable* record = UserTable::create()) record->saveClear(round_);
    goLayer(round_ == kLastRound ? kSceneClear : kSceneSelect);
}

void GameLayer::goLayer(int kind) {
    // If the player gives up through yes() and a gameOver() call arrives during the fade, it stops
    // here before a second result scene is built.
    if (leaving_) return;
    Scene* next = nullptr;
    switch (kind) {
        case kSceneSelect: next = SelectLayer::scene(); break;
        case kSceneResult: next = ResultLayer::scene(round_); break;
        case kSceneClear: next = ClearLayer::scene(); break;
        default: return;
    }
    if (!next) return;
    // Set only once a next scene exists, so an unknown kind or a null scene leaves the layer free
    // to try again.
    leaving_ = true;
    // The round's record (its try, and its clear if the progress did not take it along) is
    // written as the round ends; a change that failed before is tried again at once.
    RoundRecord::saveWaiting();
    RecordStore::get().retryNow();
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, next, Color3B::BLACK));
}
