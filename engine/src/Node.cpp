// Node, Scene and Layer: the scene graph, transforms, life on stage and the scene dump.
#include "engine/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {

// Arrival stamps for stable z sorting: a later addChild (or z change) sorts after earlier ones.
unsigned long g_nextArrival = 0;

constexpr double kPi = 3.14159265358979323846;

// Holds a reference to each node of a list while code that may change the tree runs over it.
class RetainedList {
public:
    // The vector is copied before the retains, so the loop walks a fixed snapshot even when
    // callbacks add or remove children in the live list.
    explicit RetainedList(const std::vector<Node*>& nodes) : nodes_(nodes) {
        for (Node* n : nodes_) n->retain();
    }
    ~RetainedList() {
        for (Node* n : nodes_) n->release();
    }
    // A copy would release the same nodes a second time in its destructor, so copying is ruled
    // out.
    RetainedList(const RetainedList&) = delete;
    RetainedList& operator=(const RetainedList&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

}  // namespace

Node::Node() = default;

// The new node's first reference goes to the autorelease pool, so a caller that wants to keep the
// node must retain it or add it to a parent before the pool is next drained. When init fails, that
// reference is dropped at once and the caller gets null.
Node* Node::create() {
    Node* n = new Node();
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool Node::init() { return true; }

Node::~Node() {
    // Nothing may keep pointing at a node that is gone: timers, actions, listeners.
    Director* d = Director::getInstance();
    // The managers are tested for null because a node may be destroyed when the Director has none
    // to offer.
    if (Scheduler* s = d->getScheduler()) s->unscheduleAllForTarget(this);
    if (ActionManager* am = d->getActionManager()) am->removeAllActionsFromTarget(this);
    if (EventDispatcher* ed = d->getEventDispatcher()) ed->removeEventListenersForTarget(this);
    std::vector<Node*> kids;
    // The list is emptied before the releases, so code run by a dying child finds no half-released
    // siblings here. Each parent_ is cleared first because a child with other owners outlives this
    // node.
    kids.swap(children_);
    for (Node* c : kids) {
        c->parent_ = nullptr;
        c->release();
    }
}

// --- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        log(LOG_ERROR, "engine", "addChild: the %s already has a parent", child->getClassName().c_str());
        return;
    }
    child->retain();
    child->parent_ = this;
    child->z_ = localZOrder;
    // A tag of -1 means that none was given, and the child keeps the one it has.
    if (tag != -1) child->tag_ = tag;
    child->arrival_ = ++g_nextArrival;
    children_.push_back(child);
    dirtyOrder_ = true;
    // A child added to a running parent goes on stage at once, through both phases. Otherwise it
    // waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// The parent may hold the last reference, so this node can be gone when the call returns.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The child exits and is cleaned up while still attached, so its callbacks can still reach the
    // parent. Without cleanup its timers stay registered, and the scheduler skips them until the
    // node runs again.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit/cleanup of game code may have changed the list: look the child up again.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // The release comes last because it may delete the child.
    child->release();
}

void Node::removeAllChildren() {
    RetainedList kids(children_);
    // Going through removeChild gives each child its exit and cleanup. A child that a callback has
    // already removed is ignored there, and one added meanwhile stays.
    for (Node* c : kids.nodes()) removeChild(c, true);
}

// Searches direct children only. With duplicate tags the first in the current list order wins, and
// that order may not be sorted yet.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

// Sorting is put off until the order is needed. The result refers to the live list, so adding or
// removing children while iterating over it invalidates the iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::setLocalZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    // A fresh stamp puts the node last among siblings of its new z. With A stamped 1 and B stamped
    // 2, both at z 0, moving A to z 1 and back stamps it 3, then 4, so A now follows B.
    arrival_ = ++g_nextArrival;
    if (parent_) parent_->dirtyOrder_ = true;
}

void Node::sortChildren() const {
    if (!dirtyOrder_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    dirtyOrder_ = false;
}

// --- transform ----------------------------------------------------------------------------

Affine Node::getNodeToParentTransform() const {
    double rad = double(rotation_) * kPi / 180.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    Affine t;
    // Clockwise rotation in a y-up space, applied after the scale.
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    double ax = double(anchor_.x) * size_.width, ay = double(anchor_.y) * size_.height;
    // The translation makes the anchor point land on pos_. For size 100x50, anchor (0.5, 0.5),
    // position (200, 100) and rotation 90, a and d are 0, b is -1 and c is 1, so tx = 200 - 25 =
    // 175 and ty = 100 + 50 = 150. The centre (50, 25) then maps to (200, 100).
    t.tx = pos_.x - (t.a * ax + t.c * ay);
    t.ty = pos_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform is applied first and the root's
    // last, as in visit.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

// Local coordinates start at the bottom-left corner of the content rectangle, not at the anchor.
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return getNodeToWorldTransform().inverse().apply(world);
}

// The box is in the parent's space and leaves children out. All four corners are needed because
// rotation or a negative scale can make any of them the extreme: a 100x50 node turned by 90
// degrees gives a box 50 wide and 100 high.
Rect Node::getBoundingBox() const {
    Affine t = getNodeToParentTransform();
    Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size_.width, 0)),
                       t.apply(Vec2(size_.width, size_.height)), t.apply(Vec2(0, size_.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- timers -------------------------------------------------------------------------------

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this); }

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

// A timer with the same key on this node is replaced. The first call waits for delay, later ones
// for interval, and repeat counts the calls after the first: delay 1, interval 0.5 and repeat 2
// give calls at about 1.0, 1.5 and 2.0 seconds.
void Node::schedule(TimerCallback cb, const std::string& key, float interval, unsigned repeat, float delay) {
    Director::getInstance()->getScheduler()->schedule(this, std::move(cb), key, interval, repeat, delay);
}

void Node::scheduleOnce(TimerCallback cb, const std::string& key, float delay) {
    // With repeat 0 the timer dies at its first call, so the zero interval is never waited for.
    Director::getInstance()->getScheduler()->schedule(this, std::move(cb), key, 0.0f, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

// This also ends the per-frame update, not just the keyed timers.
void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

// --- life on stage ------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their callbacks enters
    // through addChild. The running_ test below keeps a child from entering twice.
    running_ = true;
    RetainedList kids(children_);
    for (Node* c : kids.nodes())
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    RetainedList kids(children_);
    for (Node* c : kids.nodes())
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExit() {
    // Cleared first, so a child added during the exit is not put on stage.
    running_ = false;
    RetainedList kids(children_);
    for (Node* c : kids.nodes())
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    RetainedList kids(children_);
    for (Node* c : kids.nodes())
        if (c->parent_ == this) c->cleanup();
}

// --- drawing and inspection -----------------------------------------------------------------

void Node::visit(Renderer& r, const Affine& parent, bool parentVisible) {
    if (!parentVisible || !visible_) return;
    Affine toWorld = parent.concat(getNodeToParentTransform());
    sortChildren();
    // Drawing must not change the tree; a copy keeps the loop safe if it does anyway.
    std::vector<Node*> kids = children_;
    std::size_t i = 0;
    // Children with negative z are drawn beneath this node and the rest above it, which relies on
    // the sort: z values -1, 0 and 3 give -1, the node itself, 0, 3.
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(r, toWorld, true);
    draw(r, toWorld);
    for (; i < kids.size(); ++i) kids[i]->visit(r, toWorld, true);
}

void Node::draw(Renderer&, const Affine&) {}

std::string Node::getClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name is a malloc'd buffer, so it is copied into the string before being freed.
    // If demangling fails, the raw name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    std::size_t colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

void Node::dump(JsonWriter& w) const {
    w.beginObject();
    w.field("class", getClassName());
    w.field("tag", tag_);
    w.field("z", z_);
    w.pair("pos", pos_.x, pos_.y);
    // The world position is that of the anchor point, so for a node without a parent it equals
    // pos.
    Vec2 world = convertToWorldSpace(Vec2(anchor_.x * size_.width, anchor_.y * size_.height));
    w.pair("world", world.x, world.y);
    w.pair("anchor", anchor_.x, anchor_.y);
    w.pair("size", size_.width, size_.height);
    w.pair("scale", scaleX_, scaleY_);
    w.field("rotation", double(rotation_));
    w.field("opacity", int(opacity_));
    w.field("visible", visible_);
    dumpExtra(w);
    w.beginArray("children");
    // getChildren sorts first, so the dump lists children by z and then arrival.
    for (const Node* c : getChildren()) c->dump(w);
    w.endArray();
    w.endObject();
}

void Node::dumpExtra(JsonWriter&) const {}

// --- Scene and Layer ----------------------------------------------------------------------

namespace {
// Scenes and layers cover the visible area from its bottom-left corner.
void fillVisibleArea(Node* n) {
    n->setAnchorPoint(Vec2(0, 0));
    n->setPosition(Vec2(0, 0));
    // The size is taken once, at init; nothing here follows a later change of the visible area.
    n->setContentSize(Director::getInstance()->getVisibleSize());
}
}  // namespace

Scene* Scene::create() {
    Scene* s = new Scene();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    // A failed base init is passed on, and create then releases the scene and returns null.
    if (!Node::init()) return false;
    fillVisibleArea(this);
    return true;
}

Layer* Layer::create() {
    Layer* l = new Layer();
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layer::init() {
    if (!Node::init()) return false;
    fillVisibleArea(this);
    return true;
}

}  // namespace eng
