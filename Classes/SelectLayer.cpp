#include "SelectLayer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "Constants.h"
#include "GameLayer.h"
#include "RecordLabel.h"
#include "RecordStore.h"
#include "SaveNotice.h"
#include "TitleLayer.h"
#include "UserTable.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr float kFadeSeconds = 0.5f;

// The grid: four columns, five rows, top left first.
constexpr int kColumns = 4;
constexpr float kGridLeft = 51, kGridTop = 408, kGridStep = 73;

// The round number on a button: digits from a 25 × 40 atlas starting at '0'.
const char* const kDigitAtlas = "number_25_40.png";
constexpr int kDigitW = 25, kDigitH = 40;
const Vec2 kNumberPos(29, 30);  // in the button's own space
constexpr float kNumberScale = 0.75f;

const Vec2 kBackMenuPos(160, 40);
const char* const kRecordTimer = "record";
// The record line on the sky between the heading and the grid; the save notice, when there is
// one, on the sky above the heading.
const Vec2 kRecordPos(160, 462);
const Vec2 kSaveNoticePos(160, 553);
}  // namespace

// init opens the indices below `no`, and the newest round is the one equal to `no`. The value one
// past the last round therefore means that every round is open and none is the newest.
static_assert(UserTable::kMaxNo == SelectLayer::kRounds + 1, "no 21 opens every round");

Scene* SelectLayer::scene() {
    Scene* s = Scene::create();
    if (SelectLayer* layer = create()) s->addChild(layer);
    return s;
}

SelectLayer* SelectLayer::create() {
    SelectLayer* l = new (std::nothrow) SelectLayer();
    if (!l) return nullptr;
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// The remainder gives the column and the quotient the row, with y falling from row to row. Index 0
// lies at (51, 408), index 6 (column 2, row 1) at (197, 335) and index 19 at (270, 116).
Vec2 SelectLayer::gridPoint(int i) {
    return Vec2(kGridLeft + kGridStep * float(i % kColumns),
                kGridTop - kGridStep * float(i / kColumns));
}

bool SelectLayer::init() {
    if (!Layer::init()) return false;

    if (Sprite* back = Sprite::create("select_back.png")) {
        back->setPosition(0, 0);
        back->setAnchorPoint(Vec2(0, 0));
        addChild(back);
    }

    // Round 1 is always open, so a record that could not be read still leaves the game playable.
    int no = 0;
    bool known = false;
    if (UserTable* user = UserTable::create()) {
        no = user->getNo();
        known = user->isLoaded();
    }
    no = UserTable::clampNo(no);
    // Another program has kept the row from being read since the launch: the scene is built
    // again once the row is known, so that it shows the real progress.
    if (!known)
        schedule(
            [this](float) {
                Director* d = Director::getInstance();
                if (!RecordStore::get().rowKnown() || d->isInTransition()) return;
                unschedule(kRecordTimer);
                d->replaceScene(SelectLayer::scene());
            },
            kRecordTimer, 0);

    // Without a focus ring (the phone) the line shows the round just played, which is what the
    // player has come back from, else the newest open round, the one the red button invites.
    const int newest = std::min(no, kRounds);
    const int played = RoundRecord::lastPlayed();
    RecordLabel* record = RecordLabel::create(played >= 1 && played <= newest ? played : newest);

    for (int i = 0; i < kRounds; ++i) {
        const int round = i + 1;
        if (i < no) {
            const char* picture = (round == no) ? "select_btn_red.png" : "select_btn_blue.png";
            MenuItem* item = Util::createMenuItem(picture, [this, round](Ref*) {
                Util::sound(SE_CURSOR);
                goGame(round);
            });
            if (!item) continue;
            item->setFocusDefault(round == no);  // the keys start on the newest open round
            if (record) record->follow(item, round);
            Menu* menu = Menu::create(item);
            menu->setPosition(gridPoint(i));
            addChild(menu);

            char text[8];
            std::snprintf(text, sizeof text, "%d", round);
            if (LabelAtlas* number = LabelAtlas::create(text, kDigitAtlas, kDigitW, kDigitH, '0')) {
                number->setPosition(kNumberPos);
                number->setAnchorPoint(Vec2(0.5f, 0.5f));
                number->setScale(kNumberScale);
                item->addChild(number);
            }
        } else if (Sprite* key = Sprite::create("select_btn_key.png")) {
            key->setPosition(gridPoint(i));
            addChild(key);
        }
    }

    if (MenuItem* backBtn = Util::createMenuItem("btn_back.png", [this](Ref*) { goTitle(); })) {
        Menu* menu = Menu::create(backBtn);
        menu->setPosition(kBackMenuPos);
        addChild(menu);
    }

    if (record) {
        record->setPosition(kRecordPos);
        addChild(record);
    }
    SaveNotice::addTo(this, kSaveNoticePos);

    EventListenerKeyboard* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void SelectLayer::goGame(int round) {
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, GameLayer::scene(round)));
}

// The back button and the Back key both come through here, so both make the sound.
void SelectLayer::goTitle() {
    Util::sound(SE_CURSOR);
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, TitleLayer::scene()));
}

void SelectLayer::onKeyReleased(KeyCode key, Event*) {
    if (key == KeyCode::KEY_BACK) goTitle();
}
