// The node tree: reference counting, z-order, stage life, transforms, pictures, menus, labels
// and the scene dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace eng;

namespace {

// Builds small node trees, takes them through frames, pool drains and touches, and checks
// ownership, order, geometry, drawing sizes and the JSON dump. This counter is shared by Probe and
// Chain, whose destructors raise it, so a test can tell at which step an object dies. Created
// objects start in the autorelease pool, and frame() runs the main loop once, which also drains
// that pool; a node without a parent or a retain() does not survive it. Tests that need stage life
// call stage() first, and picture tests rely on useFolder() to set a folder and its matching scale
// together.
int g_destroyed = 0;

// Counts its destruction and records its stage calls.
class Probe : public Node {
public:
    // The new object's one reference is handed to the pool, so the caller owns nothing until it
    // calls retain() or adds the probe to a parent.
    static Probe* create() {
        auto* p = new Probe();
        p->init();
        p->autorelease();
        return p;
    }
    ~Probe() override { ++g_destroyed; }
    // This and the next three overrides call Node first and then add a word, so calls lists the
    // stages of this one node in the order they were completed. Leaving out the base call would
    // drop Node's own part of the stage change.
    void onEnter() override {
        Node::onEnter();
        calls += "enter ";
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        calls += "finish ";
    }
    void onExit() override {
        Node::onExit();
        calls += "exit ";
    }
    void cleanup() override {
        Node::cleanup();
        calls += "cleanup ";
    }
    std::string calls;
};

// A Ref that autoreleases another object while it is being destroyed by a drain.
class Chain : public Ref {
public:
    // next is not retained here. The caller must already hold a reference to it, and that
    // reference is the one the destructor gives up.
    explicit Chain(Ref* next) : next_(next) {}
    ~Chain() override {
        ++g_destroyed;
        if (next_) next_->autorelease();
    }

private:
    Ref* next_;
};

class NodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        useFolder("normal", 1.0f);
        // Zeroed last, because resetting the Director may destroy probes left from an earlier test
        // and raise the count.
        g_destroyed = 0;
    }
    void TearDown() override {
        Director::reset();
        FileUtils::getInstance()->reset();
    }
    static void useFolder(const std::string& folder, float scale) {
        FileUtils* fu = FileUtils::getInstance();
        // reset() has to come first, since it would wipe the root, path and folder set below.
        fu->reset();
        fu->setResourceRoot(BLAZE_TEST_RESOURCES);
        fu->setSearchPaths({folder});
        fu->setSearchResolutionsOrder({folder});
        Director::getInstance()->setContentScaleFactor(scale);
    }
    // A running scene to put things on.
    static Scene* stage() {
        Scene* s = Scene::create();
        Director::getInstance()->runWithScene(s);
        frame();
        return s;
    }
    static void frame() { Director::getInstance()->mainLoop(nullptr); }
};

// --- reference counting --------------------------------------------------------------------

TEST_F(NodesTest, AutoreleasedNodeLivesUntilTheEndOfTheFrameUnlessRetained) {
    Probe* kept = Probe::create();
    Probe* dropped = Probe::create();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::contains(kept));
    // This makes two references, the pool's and the test's. The frame takes away the pool's, which
    // leaves kept at 1 and dropped at 0.
    kept->retain();
    frame();
    EXPECT_EQ(g_destroyed, 1);  // `dropped` is gone, `kept` is ours now
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_FALSE(AutoreleasePool::contains(kept));
    kept->release();
    EXPECT_EQ(g_destroyed, 2);
    (void)dropped;
}

TEST_F(NodesTest, ObjectsAutoreleasedDuringADrainWaitForTheNextOne) {
    Probe* last = Probe::create();
    last->retain();  // its own autorelease happens in the first drain
    // After this frame the pool has let go of last, and the test's reference is the only one left.
    // Chain passes exactly that one back to the pool.
    frame();
    auto* chain = new Chain(last);
    chain->autorelease();
    // Draining destroys the chain, whose destructor adds last to the pool in the middle of the
    // drain. last must stay there untouched until the second drain, so the count is 1 here and 2
    // after it.
    AutoreleasePool::drain();
    EXPECT_EQ(g_destroyed, 1);  // the chain only
    EXPECT_TRUE(AutoreleasePool::contains(last));
    AutoreleasePool::drain();
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(NodesTest, ParentRetainsChildrenAndReleasesThemWhenGone) {
    Node* parent = Node::create();
    parent->retain();
    Probe* child = Probe::create();
    parent->addChild(child);
    // One reference is the pool's and one the parent's. The frame removes the first, so from then
    // on the child lives only through its parent.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    frame();
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), parent);
    parent->release();
    EXPECT_EQ(g_destroyed, 1);
}

// --- tree order and stage life ---------------------------------------------------------------

TEST_F(NodesTest, ChildrenSortByZThenKeepInsertionOrder) {
    Node* parent = Node::create();
    const int zs[] = {0, -1, 0, 2, -1, 0, 2};
    // Each tag is the index in zs, so the tags show the order among equals too: z -1 holds 1 and
    // 4, z 0 holds 0, 2 and 5, z 2 holds 3 and 6.
    for (int i = 0; i < 7; ++i) parent->addChild(Node::create(), zs[i], i);
    std::vector<int> tags;
    for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 0, 2, 5, 3, 6}));
    // A new z-order puts the child after the others of that z.
    parent->getChildByTag(0)->setLocalZOrder(2);
    tags.clear();
    for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{1, 4, 2, 5, 3, 6, 0}));
}

TEST_F(NodesTest, AddChildKeepsAnEarlierTagUnlessGivenOne) {
    Node* parent = Node::create();
    Node* a = Node::create();
    a->setTag(7);
    parent->addChild(a, 1);
    Node* b = Node::create();
    b->setTag(7);
    // The third argument replaces the 7 set before; the call above has none and leaves the tag
    // alone.
    parent->addChild(b, 1, 9);
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_EQ(b->getTag(), 9);
    EXPECT_EQ(parent->getChildByTag(9), b);
}

TEST_F(NodesTest, ChildAddedToARunningParentEntersAndLeavesWithCleanup) {
    Scene* s = stage();
    Probe* p = Probe::create();
    Probe* grandchild = Probe::create();
    // Joined before p is on stage, so the grandchild can only start running if entering is passed
    // down the tree.
    p->addChild(grandchild);
    s->addChild(p);
    EXPECT_TRUE(p->isRunning());
    EXPECT_TRUE(grandchild->isRunning());
    // The scene is already on stage, so both calls arrive within addChild(), without waiting for a
    // frame.
    EXPECT_EQ(p->calls, "enter finish ");
    int ticks = 0;
    // Interval 0 means once per frame, so one frame gives exactly one tick.
    grandchild->schedule([&](float) { ++ticks; }, "tick", 0);
    grandchild->runAction(MoveBy::create(1, Vec2(5, 5)));
    frame();
    EXPECT_EQ(ticks, 1);
    // Keeps p, and through it the grandchild, alive after the removal so that their state can
    // still be read.
    p->retain();
    p->removeFromParent();
    EXPECT_EQ(p->calls, "enter finish exit cleanup ");
    EXPECT_FALSE(grandchild->isRunning());
    // Only p was removed, yet the timer and the action of its child are gone: cleanup reaches the
    // whole subtree.
    EXPECT_FALSE(grandchild->isScheduled("tick"));
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 0u);
    frame();
    EXPECT_EQ(ticks, 1);
    p->release();
    // Both probes die here, since p was the only owner of the grandchild.
    EXPECT_EQ(g_destroyed, 2);
}

TEST_F(NodesTest, RemovingWithoutCleanupKeepsTimersForLater) {
    Scene* s = stage();
    Node* n = Node::create();
    s->addChild(n);
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick", 0);
    n->retain();
    // With false the timer stays registered but does not fire off stage. Adding the node again
    // lets it go on, without a new schedule() call.
    n->removeFromParent(false);
    frame();
    EXPECT_EQ(ticks, 0);  // off stage: waits
    s->addChild(n);
    // Safe only after addChild(), when the scene holds a reference again.
    n->release();
    frame();
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodesTest, DestroyedNodeLeavesNoTimerActionOrListenerBehind) {
    Scene* s = stage();
    Node* n = Node::create();
    s->addChild(n);
    n->schedule([](float) {}, "tick", 0.1f);
    n->scheduleUpdate();
    n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    // Taken before the listener is added, so the checks do not depend on how many listeners exist
    // already.
    std::size_t before = ed->listenerCount();
    ed->addEventListenerWithSceneGraphPriority(l, n);
    EXPECT_EQ(ed->listenerCount(), before + 1);
    n->retain();
    n->removeFromParent(false);  // no cleanup: everything is still registered
    n->release();
    // n is still alive: no frame has run since it was created, so the pool's reference remains
    // after the scene's and the test's are gone.
    EXPECT_EQ(ed->listenerCount(), before + 1);
    AutoreleasePool::drain();  // ...until the node goes away
    EXPECT_EQ(ed->listenerCount(), before);
    for (int i = 0; i < 10; ++i) frame();  // no stale pointer is touched (sanitizer builds)
    // The touch is sent after the node's death, so a listener entry left behind would be called
    // with a node that no longer exists.
    Touch t(1, Vec2(5, 5));
    ed->dispatchTouchBegan(t);
    ed->dispatchTouchEnded(t);
}

// --- transforms -----------------------------------------------------------------------------

struct TransformCase {
    const char* name;
    Vec2 parentPos;
    // Angles are in degrees and turn clockwise, with y pointing up: at 90 the point (40, 0) goes
    // to (0, -40).
    float parentScale, parentRotation;
    // The anchor is a fraction of childSize, not a distance: (0.5, 0.5) of 40 x 20 is the point
    // (20, 10), which lands on childPos.
    Vec2 childPos, childAnchor;
    Size childSize;
    float childScale, childRotation;
    Vec2 local;     // a point in the child's space...
    Vec2 expected;  // ...and where it is on the screen
};

TEST_F(NodesTest, WorldPositionsThroughTheTree) {
    // Scaling works from the anchor: corner (40, 20) is (20, 10) away from it, doubled (40, 20),
    // and so at (140, 120). With a parent, its scale and rotation apply to the child's position:
    // (10, 0) doubled is (20, 0), turned by 90 it is (0, -20), and from (100, 100) that gives
    // (100, 80).
    const TransformCase cases[] = {
        {"plain offset", {100, 50}, 1, 0, {10, 20}, {0, 0}, {0, 0}, 1, 0, {0, 0}, {110, 70}},
        {"anchor sits at the position", {0, 0}, 1, 0, {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 0, {0, 0}, {80, 90}},
        {"top-right corner", {0, 0}, 1, 0, {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 0, {40, 20}, {120, 110}},
        {"scale about the anchor", {0, 0}, 1, 0, {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 0, {40, 20}, {140, 120}},
        {"rotation is clockwise", {0, 0}, 1, 0, {100, 100}, {0, 0}, {40, 20}, 1, 90, {40, 0}, {100, 60}},
        {"parent scale and rotation", {100, 100}, 2, 90, {10, 0}, {0, 0}, {0, 0}, 1, 0, {0, 0}, {100, 80}},
        {"both rotate", {0, 0}, 1, 90, {0, 0}, {0, 0}, {0, 0}, 1, 90, {10, 0}, {-10, 0}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither node belongs to a scene, so the conversion has to work from the chain of parents
        // alone.
        Node* parent = Node::create();
        parent->setPosition(c.parentPos);
        parent->setScale(c.parentScale);
        parent->setRotation(c.parentRotation);
        Node* child = Node::create();
        child->setPosition(c.childPos);
        child->setAnchorPoint(c.childAnchor);
        child->setContentSize(c.childSize);
        child->setScale(c.childScale);
        child->setRotation(c.childRotation);
        parent->addChild(child);
        Vec2 w = child->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.expected.x, 1e-3);
        EXPECT_NEAR(w.y, c.expected.y, 1e-3);
        // The way back must undo scale, rotation and anchor exactly. The small tolerance is for
        // float rounding in the rotations.
        Vec2 back = child->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST_F(NodesTest, BoundingBoxOfARotatedSpriteAndVisibilityInTheTree) {
    Sprite* s = Sprite::create("block_40.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(100, 200);
    s->setRotation(90);
    // The 40 x 300 picture lies on its side, so the box is 300 x 40 around (100, 200): it starts
    // at 100 - 150 = -50 and 200 - 20 = 180.
    Rect r = s->getBoundingBox();
    EXPECT_NEAR(r.origin.x, -50, 1e-3);
    EXPECT_NEAR(r.origin.y, 180, 1e-3);
    EXPECT_NEAR(r.size.width, 300, 1e-3);
    EXPECT_NEAR(r.size.height, 40, 1e-3);
    Node* parent = Node::create();
    parent->addChild(s);
    EXPECT_TRUE(s->isVisibleInTree());
    parent->setVisible(false);
    // isVisible() reports the node's own flag, which hiding the parent leaves alone;
    // isVisibleInTree() takes the parents into account.
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->isVisibleInTree());
}

TEST_F(NodesTest, LayerAndSceneCoverTheVisibleArea) {
    Layer* l = Layer::create();
    Scene* s = Scene::create();
    // The casts give both pointers one type, which the braced list needs.
    for (Node* n : {static_cast<Node*>(l), static_cast<Node*>(s)}) {
        EXPECT_EQ(n->getPosition(), Vec2(0, 0));
        EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(n->getContentSize(), Director::getInstance()->getVisibleSize());
    }
}

// --- pictures -------------------------------------------------------------------------------

struct PictureCase {
    const char* folder;
    // Pixels per point: at 2 the texture must be 80 x 600 pixels for a sprite that is still 40 x
    // 300 points.
    float scale;
    int pixelsWide, pixelsHigh;
};

TEST_F(NodesTest, SpriteSizeIsInPointsAtEveryContentScale) {
    const PictureCase cases[] = {{"normal", 1.0f, 40, 300}, {"Retina", 2.0f, 80, 600}};
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.folder);
        // Both folders hold a picture of this name and textures are shared by name. Without a
        // fresh Director the second case could get the texture loaded for the first.
        Director::reset();
        useFolder(c.folder, c.scale);
        Sprite* s = Sprite::create("block_40.png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTexture()->getPixelsWide(), c.pixelsWide);
        EXPECT_EQ(s->getTexture()->getPixelsHigh(), c.pixelsHigh);
        EXPECT_EQ(s->getContentSize(), Size(40, 300));
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(s->getTexture()->getName(), "block_40.png");
        // The cache shares one texture per name.
        EXPECT_EQ(Sprite::create("block_40.png")->getTexture(), s->getTexture());
    }
}

TEST_F(NodesTest, MissingOrBrokenPictureGivesNoSprite) {
    EXPECT_EQ(Sprite::create("no_such_picture.png"), nullptr);
    // Not a picture at all: the SQL script.
    EXPECT_EQ(Sprite::create("res/createTable.sql"), nullptr);
    Image img;
    const unsigned char junk[] = {1, 2, 3, 4, 5};
    // A failed decode returns false and leaves the width at 0, so the image does not pass for a
    // loaded one.
    EXPECT_FALSE(img.initWithImageData(junk, sizeof junk));
    EXPECT_EQ(img.getWidth(), 0);
}

TEST_F(NodesTest, ImageDecodesFromMemoryToRGBA) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile("arrow.png");
    ASSERT_FALSE(bytes.empty());
    Image img;
    ASSERT_TRUE(img.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(img.getWidth(), 57);
    EXPECT_EQ(img.getHeight(), 57);
    // Four bytes for each pixel, so 57 x 57 x 4 = 12996.
    EXPECT_EQ(img.getRGBA().size(), 57u * 57u * 4u);
    // The picture has no file name here, so the caller supplies the key under which the cache must
    // find it again.
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(&img, "icon:arrow");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("icon:arrow"), t);
    // The content scale is 1 in this test, so the size in points equals the size in pixels.
    EXPECT_EQ(Sprite::createWithTexture(t)->getContentSize(), Size(57, 57));
}

// --- menus ----------------------------------------------------------------------------------

// A button as the game builds one from a single picture: the pressed image is the same
// picture, half transparent.
MenuItemSprite* button(const std::string& file, int* presses) {
    // Two sprites are needed although the file is the same, because opacity and visibility belong
    // to the sprite and differ between the two states.
    Sprite* normal = Sprite::create(file);
    Sprite* pressed = Sprite::create(file);
    pressed->setOpacity(128);
    // The counter is held by pointer, so it must outlive the item.
    return MenuItemSprite::create(normal, pressed, [presses](Ref*) { ++*presses; });
}

TEST_F(NodesTest, MenuItemShowsItsSelectedImageWhilePressed) {
    Scene* s = stage();
    int presses = 0;
    MenuItemSprite* item = button("arrow.png", &presses);
    Menu* menu = Menu::create(item);
    s->addChild(menu);
    // A menu starts at the centre of the 320 x 568 area, and its item is centred on that point.
    EXPECT_EQ(menu->getPosition(), Vec2(160, 284));
    EXPECT_EQ(item->getContentSize(), Size(57, 57));
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();

    // 20 points off the centre on each axis, inside the item's half size of 28.5.
    Touch t(1, Vec2(160 + 20, 284 - 20));
    ed->dispatchTouchBegan(t);
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(item->getSelectedImage()->getOpacity(), 128);
    ed->dispatchTouchEnded(t);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());

    // Pressed on the item but released elsewhere: no press.
    Touch slide(2, Vec2(160, 284));
    ed->dispatchTouchBegan(slide);
    // No move is sent between begin and end, so the place of the release alone decides that this
    // is no press.
    slide.setLocation(Vec2(20, 20));
    ed->dispatchTouchEnded(slide);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(item->isSelected());

    // Outside, disabled, hidden: nothing.
    Touch miss(3, Vec2(160 + 40, 284));
    ed->dispatchTouchBegan(miss);
    ed->dispatchTouchEnded(miss);
    item->setEnabled(false);
    // The same touch can be used again because its earlier begin was closed by an end.
    ed->dispatchTouchBegan(t);
    ed->dispatchTouchEnded(t);
    // Enabled again before the menu is hidden, so that only the visibility can stop the last
    // touch.
    item->setEnabled(true);
    menu->setVisible(false);
    ed->dispatchTouchBegan(t);
    ed->dispatchTouchEnded(t);
    EXPECT_EQ(presses, 1);
}

TEST_F(NodesTest, MenuTakesTheTouchBeforeTheLayerBeneath) {
    Scene* s = stage();
    Layer* layer = Layer::create();
    s->addChild(layer);
    int layerTouches = 0, presses = 0;
    auto* l = EventListenerTouchOneByOne::create();
    // This listener claims every touch it is asked about, so a touch on the button that leaked
    // through the menu would be counted.
    l->onTouchBegan = [&](Touch*, Event*) {
        ++layerTouches;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    Menu* menu = Menu::create(button("arrow.png", &presses));
    layer->addChild(menu);
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    Touch on(1, Vec2(160, 284)), off(2, Vec2(10, 10));
    ed->dispatchTouchBegan(on);
    ed->dispatchTouchEnded(on);
    ed->dispatchTouchBegan(off);
    ed->dispatchTouchEnded(off);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(layerTouches, 1);  // only the touch that missed the button
}

TEST_F(NodesTest, MenuCallbackMayRemoveTheMenu) {
    Scene* s = stage();
    // Declared before the item because the callback captures it by reference; it is filled in
    // below, before any touch is sent.
    Menu* menu = nullptr;
    Sprite* normal = Sprite::create("arrow.png");
    // The item has no selected image, so press and release must work without one. The callback
    // takes the menu off the stage while that menu is still handling the touch.
    MenuItemSprite* item = MenuItemSprite::create(normal, nullptr, [&](Ref*) { menu->removeFromParent(); });
    menu = Menu::create(item);
    s->addChild(menu);
    Touch t(1, Vec2(160, 284));
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(t);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(t);
    // No frame has run since the menu was created, so the pool's reference kept it alive through
    // its own callback. This frame gives that reference up.
    frame();
    EXPECT_TRUE(s->getChildren().empty());
}

TEST_F(NodesTest, PressedItemRemovedMidTouchIsForgotten) {
    Scene* s = stage();
    int presses = 0;
    MenuItemSprite* item = button("arrow.png", &presses);
    Menu* menu = Menu::create(item);
    s->addChild(menu);
    frame();  // the item's only owner is now the menu
    EventDispatcher* ed = Director::getInstance()->getEventDispatcher();
    Touch t(1, Vec2(160, 284));
    // The frame above matters: with the pool's reference still open, the item would outlive its
    // removal, and a pointer kept by the menu would never be put to the test.
    ed->dispatchTouchBegan(t);
    item->removeFromParent();  // freed while pressed
    // The end reaches a menu whose pressed item no longer exists, so the menu must have forgotten
    // it when it was removed.
    ed->dispatchTouchEnded(t);
    EXPECT_EQ(presses, 0);
    MenuItemSprite* again = button("arrow.png", &presses);
    menu->addChild(again);
    Touch t2(2, Vec2(160, 284));
    ed->dispatchTouchBegan(t2);
    ed->dispatchTouchEnded(t2);
    EXPECT_EQ(presses, 1);  // the menu still takes new touches
}

TEST_F(NodesTest, HorizontalLayoutCentresTheRowOnTheMenu) {
    int presses = 0;
    MenuItemSprite* a = button("arrow.png", &presses);  // 57 wide
    MenuItemSprite* b = button("title_btn_start.png", &presses);  // 200 wide
    MenuItemSprite* c = button("arrow.png", &presses);
    // Set before the layout, which counts the scaled width: 57 x 0.5 = 28.5.
    c->setScale(0.5f);
    Menu* menu = Menu::createWithArray({a, b, c});
    menu->alignItemsHorizontallyWithPadding(10);
    // Total 57 + 200 + 28.5 + 2 x 10 = 305.5, starting at -152.75.
    EXPECT_FLOAT_EQ(a->getPositionX(), -152.75f + 28.5f);
    // Positions are centres. b begins at -152.75 + 57 + 10 = -85.75, and half its width of 200
    // puts it at 14.25. c ends at the right edge, 152.75, so its centre is 14.25 before that, at
    // 138.5.
    EXPECT_FLOAT_EQ(b->getPositionX(), -152.75f + 57 + 10 + 100);
    EXPECT_FLOAT_EQ(c->getPositionX(), 152.75f - 14.25f);
    for (Node* n : {a, b, c}) EXPECT_EQ(n->getPositionY(), 0);
}

// --- labels ---------------------------------------------------------------------------------

int coveredPixels(const Texture2D* t) {
    int n = 0;
    const auto& px = t->getRGBA();
    // Alpha is the last of the four bytes of a pixel, so the walk starts at index 3. Pixels of
    // half opacity or less, such as soft glyph edges, are not counted.
    for (std::size_t i = 3; i < px.size(); i += 4)
        if (px[i] > 128) ++n;
    return n;
}

TEST_F(NodesTest, SystemFontLabelsRenderAtEveryScale) {
    const struct {
        const char* text;
        float scale;
    } cases[] = {{"ROUND 12", 1.0f}, {"ROUND 12", 2.0f}, {"\xe3\x83\xa9\xe3\x82\xa6\xe3\x83\xb3\xe3\x83\x89", 1.0f}};
    // Keeps the size from the first case at scale 1 for the comparison at scale 2, so that case
    // has to come first. The check for width 0 stops the last case from replacing it.
    Size atOne;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Director::getInstance()->setContentScaleFactor(c.scale);
        Label* l = Label::createWithSystemFont(c.text, "Arial-BoldMT", 20);
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->getTexture(), nullptr);
        Size s = l->getContentSize();
        EXPECT_GT(s.width, 20);
        EXPECT_GT(s.height, 18);
        EXPECT_LT(s.height, 40);
        EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
        // The texture is drawn at the content scale: its pixel height is the height in points
        // times the scale, give or take one pixel for rounding.
        EXPECT_NEAR(l->getTexture()->getPixelsHigh(), s.height * c.scale, 1);
        // Covered area grows with the square of the scale, so the minimum is 30 pixels at scale 1
        // and 120 at scale 2.
        EXPECT_GT(coveredPixels(l->getTexture()), 30 * c.scale * c.scale);
        if (c.scale == 1.0f && atOne.width == 0) atOne = s;
        if (c.scale == 2.0f) {
            // The same text should take the same room in points at both scales; 10 percent is
            // allowed because glyph widths may round differently.
            EXPECT_NEAR(s.width, atOne.width, atOne.width * 0.1);
        }
    }
}

TEST_F(NodesTest, LabelTextChangesItsSize) {
    Label* l = Label::createWithSystemFont("1", "Arial-BoldMT", 10);
    float narrow = l->getContentSize().width;
    l->setString("1000");
    EXPECT_GT(l->getContentSize().width, narrow * 2);
    EXPECT_EQ(l->getString(), "1000");
    // An empty text is valid and takes no width.
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    // A size passed in fixes the box, so the content size no longer follows the text.
    Label* boxed = Label::createWithSystemFont("hi", "Arial-BoldMT", 10, Size(100, 30), TextHAlignment::CENTER);
    EXPECT_EQ(boxed->getContentSize(), Size(100, 30));
}

TEST_F(NodesTest, LabelAtlasSizeIsCellsTimesText) {
    for (float scale : {1.0f, 2.0f}) {
        Director::reset();
        useFolder(scale == 2.0f ? "Retina" : "normal", scale);
        // The cell is given in points at both scales, so two characters make 2 x 25 = 50 wide and
        // four make 100, whichever folder the picture came from.
        LabelAtlas* l = LabelAtlas::create("12", "number_25_40.png", 25, 40, '0');
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getContentSize(), Size(50, 40));
        EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 0));
        l->setString("2048");
        EXPECT_EQ(l->getContentSize(), Size(100, 40));
    }
    // A missing picture gives a null pointer instead of an empty label, so callers have to check
    // the result.
    EXPECT_EQ(LabelAtlas::create("1", "no_such_atlas.png", 25, 40, '0'), nullptr);
}

// --- inspection -----------------------------------------------------------------------------

class GameLayerLike : public Layer {
public:
    // The class states its name nowhere, so getClassName() has to find it from the object's own
    // type.
    static GameLayerLike* create() {
        auto* l = new GameLayerLike();
        l->init();
        l->autorelease();
        return l;
    }
};

TEST_F(NodesTest, ClassNamesAreTheMostDerivedWithoutNamespace) {
    EXPECT_EQ(GameLayerLike::create()->getClassName(), "GameLayerLike");
    EXPECT_EQ(Sprite::create()->getClassName(), "Sprite");
    EXPECT_EQ(Menu::create()->getClassName(), "Menu");
    EXPECT_EQ(Label::createWithSystemFont("a", "Arial-BoldMT", 10)->getClassName(), "Label");
}

TEST_F(NodesTest, DumpWritesOneObjectPerNodeWithChildrenInDrawingOrder) {
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("arrow.png");
    s->setPosition(100, 50);
    s->setScale(2);
    s->setOpacity(200);
    scene->addChild(s, 3, 7);
    // Added second but with z -1, so it must come before the sprite in the dump.
    Node* under = Node::create();
    scene->addChild(under, -1);
    JsonWriter w;
    scene->dump(w);
    // The whole string is compared, so the order of the fields is fixed too. Size is written
    // before scaling: the sprite stays 57 x 57 at scale 2. Its world position equals its own
    // because the scene sits at the origin.
    EXPECT_EQ(w.str(),
              "{\"class\":\"Scene\",\"tag\":-1,\"z\":0,\"pos\":[0,0],\"world\":[0,0],\"anchor\":[0,0],"
              "\"size\":[320,568],\"scale\":[1,1],\"rotation\":0,\"opacity\":255,\"visible\":true,"
              "\"children\":["
              "{\"class\":\"Node\",\"tag\":-1,\"z\":-1,\"pos\":[0,0],\"world\":[0,0],\"anchor\":[0,0],"
              "\"size\":[0,0],\"scale\":[1,1],\"rotation\":0,\"opacity\":255,\"visible\":true,\"children\":[]},"
              "{\"class\":\"Sprite\",\"tag\":7,\"z\":3,\"pos\":[100,50],\"world\":[100,50],\"anchor\":[0.5,0.5],"
              "\"size\":[57,57],\"scale\":[2,2],\"rotation\":0,\"opacity\":200,\"visible\":true,"
              "\"picture\":\"arrow.png\",\"children\":[]}]}");
}

TEST_F(NodesTest, DumpNamesMenuPicturesAndLabelTexts) {
    int presses = 0;
    Menu* menu = Menu::create(button("arrow.png", &presses));
    // The quotes and the line end must come out escaped, or the dump would not be valid JSON.
    menu->addChild(Label::createWithSystemFont("\"Go\"\n", "Arial-BoldMT", 10));
    menu->addChild(LabelAtlas::create("12", "number_25_40.png", 25, 40, '0'));
    JsonWriter w;
    menu->dump(w);
    // Label sizes depend on the font, so fragments are looked for instead of comparing the whole
    // text. On failure the full dump is printed.
    const std::string& j = w.str();
    EXPECT_NE(j.find("\"class\":\"MenuItemSprite\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"picture\":\"arrow.png\",\"selected\":\"arrow.png\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"class\":\"Label\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"text\":\"\\\"Go\\\"\\n\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"class\":\"LabelAtlas\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"text\":\"12\""), std::string::npos) << j;
    EXPECT_NE(j.find("\"world\":[160,284]"), std::string::npos) << j;
}

TEST(JsonWriterTest, NumbersAndStrings) {
    JsonWriter w;
    w.beginObject();
    w.field("i", 3);
    // Numbers are written in short form: 0.1 without a tail of binary rounding, 12.0 without a
    // decimal part and -0.0 without its sign.
    w.field("d", 0.1);
    w.field("whole", 12.0);
    w.field("neg0", -0.0);
    w.field("b", false);
    w.field("s", std::string("\xe3\x81\x82\x01\t"));
    // Inside an object an array needs a key; inside the array, values and objects go without one.
    // The writer sets the commas itself, and each begin needs its matching end.
    w.beginArray("a");
    w.value(1.5);
    w.beginObject();
    w.endObject();
    w.endArray();
    w.endObject();
    EXPECT_EQ(w.str(), "{\"i\":3,\"d\":0.1,\"whole\":12,\"neg0\":0,\"b\":false,"
                       "\"s\":\"\xe3\x81\x82\\u0001\\t\",\"a\":[1.5,{}]}");
}

}  // namespace
