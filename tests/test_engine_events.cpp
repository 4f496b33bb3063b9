// The event dispatcher over a real node tree: who is asked first (drawing order), claiming and
// swallowing, menus above their layer, hidden and off-stage nodes, keys, and changes made by
// callbacks during delivery.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Host.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {

// Gives each test a fresh running scene, hangs listeners on nodes in it, and compares the names
// they recorded with the expected order. listening() builds a node whose touch listener writes to
// asked_ when a touch begins and to ended_ when it ends; listeners_ keeps it reachable by name, so
// that a test can swap a callback or disable it. tap() sends a begin and an end at one point.
// SetUp has to run before listening(), because it makes the scene and resets the Director that
// hands out the dispatcher. The last test does without the fixture and sends keys through the
// Host.
class EventsTest : public ::testing::Test {
protected:
    // One frame is run after the scene is handed over, so a test starts with a scene that has
    // already been through the main loop.
    void SetUp() override {
        Director::reset();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        frame();
    }
    void TearDown() override { Director::reset(); }
    static void frame() { Director::getInstance()->mainLoop(nullptr); }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    /// A node with a touch listener that notes its name when asked and answers `claim`.
    Node* listening(Node* parent, const std::string& name, int z, bool claim = false,
                    bool swallow = false) {
        Node* n = Node::create();
        n->setContentSize(Size(320, 568));
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // name and claim are copied because the callback runs after this function has returned.
        // The fixture is reached through this, so listeners must not be called after the test
        // object is gone; TearDown resets the Director before that.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            asked_.push_back(name);
            return claim;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { ended_.push_back(name); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        // A name used twice replaces the earlier entry, so within one tree each name should be
        // given once.
        listeners_[name] = l;
        return n;
    }
    void tap(float x = 100, float y = 100) {
        // Every tap gets an id of its own, counted up from 0, so a later tap cannot be taken for
        // the rest of an earlier one.
        Touch t(next_++, Vec2(x, y));
        dispatcher()->dispatchTouchBegan(t);
        dispatcher()->dispatchTouchEnded(t);
    }

    Scene* scene_ = nullptr;
    std::vector<std::string> asked_, ended_;
    std::map<std::string, EventListenerTouchOneByOne*> listeners_;
    int next_ = 0;
};

TEST_F(EventsTest, WhatIsDrawnLastIsAskedFirst) {
    // Drawing order: behind (z -1 under a), a, front (z 1 under a), b, bChild, top (z 5).
    Node* a = listening(scene_, "a", 0);
    listening(a, "behind", -1);
    listening(a, "front", 1);
    Node* b = listening(scene_, "b", 0);  // same z as a, added later: drawn after a
    listening(b, "bChild", 0);
    listening(scene_, "top", 5);
    listening(scene_, "bottom", -2);
    // No listener claims the touch, so it passes through the whole tree and asked_ ends up as the
    // full drawing order reversed.
    tap();
    EXPECT_EQ(asked_, std::vector<std::string>({"top", "bChild", "b", "front", "a", "behind", "bottom"}));
}

TEST_F(EventsTest, ReorderingChangesWhoIsAskedFirst) {
    listening(scene_, "a", 0);
    Node* b = listening(scene_, "b", 0);
    // With equal z, b would be asked first as the later child. The change comes after both
    // listeners were registered, so an order fixed at registration would fail here.
    b->setLocalZOrder(-1);
    tap();
    EXPECT_EQ(asked_, std::vector<std::string>({"a", "b"}));
}

TEST_F(EventsTest, ClaimingAndSwallowing) {
    struct Case {
        const char* name;
        bool topClaims, topSwallows;
        std::vector<std::string> asked, ended;
    };
    // low claims in every row, so whether it appears depends on top alone. The first row has
    // swallowing set without a claim: swallowing then has no effect and low is still asked.
    const Case cases[] = {
        {"not claimed: passed on, no end", false, true, {"top", "low"}, {"low"}},
        {"claimed, not swallowed: passed on", true, false, {"top", "low"}, {"top", "low"}},
        {"claimed and swallowed: stops", true, true, {"top"}, {"top"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test body, so the scene is rebuilt by hand for each. SetUp does not
        // empty the two lists, which is why they are cleared separately.
        TearDown();
        SetUp();
        asked_.clear();
        ended_.clear();
        listening(scene_, "low", 0, true, false);
        listening(scene_, "top", 1, c.topClaims, c.topSwallows);
        tap();
        EXPECT_EQ(asked_, c.asked);
        EXPECT_EQ(ended_, c.ended);
    }
}

TEST_F(EventsTest, OnlyTheClaimingListenerHearsMovesAndTheEnd) {
    listening(scene_, "low", 0, true);
    // top is asked first but refuses the touch. Its end callback would write "top" to ended_, so
    // the final comparison also proves that it heard nothing more.
    listening(scene_, "top", 1, false);
    int movedLow = 0;
    listeners_["low"]->onTouchMoved = [&](Touch*, Event*) { ++movedLow; };
    Touch t(7, Vec2(10, 10));
    dispatcher()->dispatchTouchBegan(t);
    dispatcher()->dispatchTouchMoved(t);
    dispatcher()->dispatchTouchEnded(t);
    dispatcher()->dispatchTouchEnded(t);  // a second end of the same touch goes nowhere
    EXPECT_EQ(movedLow, 1);
    EXPECT_EQ(ended_, std::vector<std::string>({"low"}));
}

TEST_F(EventsTest, AMenuTakesTouchesOnItsItemsBeforeItsLayer) {
    Node* layer = listening(scene_, "layer", 0, true, true);
    Sprite* normal = Sprite::create();
    Sprite* pressed = Sprite::create();
    normal->setContentSize(Size(40, 40));
    pressed->setContentSize(Size(40, 40));
    int pressedCount = 0;
    auto* item = MenuItemSprite::create(normal, pressed, [&](Ref*) { ++pressedCount; });
    item->setContentSize(Size(40, 40));
    Menu* menu = Menu::create(item);
    menu->setPosition(Vec2(100, 100));  // the item is centred on (100, 100)
    layer->addChild(menu);
    frame();

    // The item covers 80 to 120 on both axes, so (105, 95) is inside it. The layer would claim
    // this touch if asked; the empty asked_ shows that the menu came first and kept it.
    tap(105, 95);
    EXPECT_EQ(pressedCount, 1);
    EXPECT_TRUE(asked_.empty());
    tap(200, 300);  // beside the button: the layer's
    EXPECT_EQ(pressedCount, 1);
    EXPECT_EQ(asked_, std::vector<std::string>({"layer"}));
}

TEST_F(EventsTest, HiddenOffStageAndDisabledListenersAreSkipped) {
    Node* hiddenParent = Node::create();
    scene_->addChild(hiddenParent, 3);
    hiddenParent->setVisible(false);
    listening(hiddenParent, "underHidden", 0);
    Node* hidden = listening(scene_, "hidden", 2);
    hidden->setVisible(false);
    listening(scene_, "disabled", 1);
    listeners_["disabled"]->setEnabled(false);
    Node* loose = Node::create();  // never added to the running scene
    // No parent owns this node, so the test holds a reference of its own until the release() at
    // the end.
    loose->retain();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) { asked_.push_back("loose"); return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, loose);
    listening(scene_, "shown", 0);

    tap();
    EXPECT_EQ(asked_, std::vector<std::string>({"shown"}));
    // Showing the two nodes brings their listeners back without registering them again. They come
    // in z order, 3 then 2, while the disabled listener and the loose node stay silent.
    hiddenParent->setVisible(true);
    hidden->setVisible(true);
    asked_.clear();
    tap();
    EXPECT_EQ(asked_, std::vector<std::string>({"underHidden", "hidden", "shown"}));
    loose->release();
}

TEST_F(EventsTest, NothingIsDeliveredWhileTheDispatcherIsOff) {
    // This listener claims, so a single delivered touch would leave an entry in both lists.
    listening(scene_, "a", 0, true);
    dispatcher()->setEnabled(false);
    tap();
    dispatcher()->setEnabled(true);
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(ended_.empty());
}

TEST_F(EventsTest, ListenersRemovedDuringDeliveryAreSafe) {
    Node* low = listening(scene_, "low", 0, true);
    listening(scene_, "top", 1, false);
    // The top listener removes the node below it (with its listener) and then itself.
    listeners_["top"]->onTouchBegan = [&](Touch*, Event*) {
        asked_.push_back("top");
        // low would claim the touch if it were still asked. Its absence from asked_ shows that a
        // removal counts at once, within the touch being delivered.
        low->removeFromParent();
        dispatcher()->removeEventListener(listeners_["top"]);
        return false;
    };
    tap();
    // The count is read only after a frame, when removals put off during delivery and autoreleased
    // objects have been dealt with.
    frame();
    EXPECT_EQ(asked_, std::vector<std::string>({"top"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(EventsTest, AListenerRemovingItselfWhileClaimingGetsNoEnd) {
    listening(scene_, "a", 0, true);
    listeners_["a"]->onTouchBegan = [&](Touch*, Event*) {
        dispatcher()->removeEventListener(listeners_["a"]);
        // The claim is returned after the listener has been removed. If the dispatcher still
        // recorded it, the end callback set by listening() would write "a" to ended_.
        return true;
    };
    tap();
    EXPECT_TRUE(ended_.empty());
}

TEST_F(EventsTest, EveryKeyboardListenerHearsEveryKey) {
    std::vector<std::string> heard;
    for (const char* name : {"first", "second"}) {
        Node* n = Node::create();
        scene_->addChild(n);
        auto* k = EventListenerKeyboard::create();
        std::string who = name;
        k->onKeyReleased = [&heard, who](KeyCode code, Event*) {
            heard.push_back(who + ":" + std::to_string(int(code)));
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(k, n);
    }
    listening(scene_, "touchOnly", 0);
    dispatcher()->dispatchKeyReleased(KeyCode::KEY_BACK);
    // Both nodes have the same z, so the later one hears the key first, as with touches. Unlike a
    // claimed and swallowed touch, the key still goes on to the other listener.
    EXPECT_EQ(heard, std::vector<std::string>({"second:6", "first:6"}));
    EXPECT_TRUE(asked_.empty());
}

// Keys through the host, as the platform and scripts send them.
TEST(HostKeys, TheBackKeyArrivesAsCode6) {
    EXPECT_EQ(int(KeyCode::KEY_BACK), 6);
    HostConfig cfg;
    cfg.offscreen = true;
    Host::get().init(cfg);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Host::get().stepFrame();
    std::vector<int> codes;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode c, Event*) { codes.push_back(int(c)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
    Host::get().key(6);
    Host::get().key(59);
    // The codes are compared after another frame, so the test holds whether the host delivers keys
    // at once or with the frame. Both numbers must come through unchanged and in order.
    Host::get().stepFrame();
    EXPECT_EQ(codes, std::vector<int>({6, 59}));
    Host::get().shutdown();
}

}  // namespace
