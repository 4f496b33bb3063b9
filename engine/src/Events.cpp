// The event dispatcher: asks listeners in the reverse of drawing order (what is drawn on top
// first), tracks which listeners claimed which touch, and stays safe when callbacks add or
// remove listeners (or nodes) during delivery.
#include "engine/Events.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listener->retain();
    listener->setNode(node);
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [listener](const Claim& c) { return c.listener == listener; }),
                  claims_.end());
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : listeners_)
        if (l->getNode() == node) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> old;
    old.swap(listeners_);
    claims_.clear();
    for (EventListener* l : old) l->release();
}

namespace {

/// How many of a node's first children are drawn before it (the leading ones with z < 0).
std::size_t drawnBefore(const Node* n) {
    const std::vector<Node*>& children = n->getChildren();
    std::size_t i = 0;
    while (i < children.size() && children[i]->getLocalZOrder() < 0) ++i;
    return i;
}

/// A key that orders nodes as the tree is drawn (children with z < 0, then the node, then
/// the rest) when compared lexicographically: per level the branch taken, counting the
/// parent's own drawing as one more slot, then the node's own slot among its children. Only
/// the node's ancestors are looked at, never the whole tree. False when the node or one of
/// its ancestors is hidden, or it is not in `root`.
bool drawKey(const Node* n, const Node* root, std::vector<std::size_t>& key) {
    key.clear();
    for (const Node* c = n; c != root; c = c->getParent()) {
        const Node* p = c->getParent();
        if (!p || !c->isVisible()) return false;
        const std::vector<Node*>& siblings = p->getChildren();
        const auto at = std::find(siblings.begin(), siblings.end(), c);
        if (at == siblings.end()) return false;
        std::size_t index = std::size_t(at - siblings.begin());
        if (index >= drawnBefore(p)) ++index;  // after the parent's own slot
        key.push_back(index);
    }
    if (!root->isVisible()) return false;
    std::reverse(key.begin(), key.end());
    key.push_back(drawnBefore(n));
    return true;
}

bool isTouchListener(const EventListener* l) {
    return dynamic_cast<const EventListenerTouchOneByOne*>(l) != nullptr;
}

}  // namespace

std::vector<EventListener*> EventDispatcher::sortedListeners(bool touch) const {
    std::vector<EventListener*> out;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return out;
    // Only the listeners' nodes are placed: a touch must not cost a walk of the whole tree.
    struct Ranked {
        EventListener* l;
        std::vector<std::size_t> drawn;
    };
    std::vector<Ranked> ranked;
    std::vector<std::size_t> key;
    for (EventListener* l : listeners_) {
        if (isTouchListener(l) != touch) continue;
        if (!l->isEnabled()) continue;
        Node* n = l->getNode();
        if (!n || !n->isRunning()) continue;
        if (!drawKey(n, scene, key)) continue;  // hidden, or not in the running scene
        ranked.push_back({l, key});
    }
    // Drawn last is asked first; listeners of one node keep their registration order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.drawn > b.drawn; });
    out.reserve(ranked.size());
    for (const Ranked& r : ranked) out.push_back(r.l);
    return out;
}

namespace {

/// Keeps a snapshot of listeners alive while their callbacks run.
class RetainedList {
public:
    explicit RetainedList(std::vector<EventListener*> v) : v_(std::move(v)) {
        for (EventListener* l : v_) l->retain();
    }
    ~RetainedList() {
        for (EventListener* l : v_) l->release();
    }
    RetainedList(const RetainedList&) = delete;
    RetainedList& operator=(const RetainedList&) = delete;
    const std::vector<EventListener*>& get() const { return v_; }

private:
    std::vector<EventListener*> v_;
};

/// Whether a listener may still hear an event after earlier callbacks ran.
bool stillEligible(const std::vector<EventListener*>& registered, EventListener* l) {
    if (std::find(registered.begin(), registered.end(), l) == registered.end()) return false;
    if (!l->isEnabled()) return false;
    Node* n = l->getNode();
    return n && n->isRunning() && n->isVisibleInTree();
}

}  // namespace

void EventDispatcher::dispatchTouchBegan(Touch& t) {
    if (!enabled_) return;
    // A new touch with an id still claimed replaces the old one.
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&t](const Claim& c) { return c.touchId == t.getId(); }),
                  claims_.end());
    RetainedList list(sortedListeners(true));
    Event event;
    for (EventListener* base : list.get()) {
        if (!enabled_) break;
        if (!stillEligible(listeners_, base)) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (!l->onTouchBegan) continue;
        auto began = l->onTouchBegan;  // the callback may replace its own function
        if (!began(&t, &event)) continue;
        // It may have removed itself while claiming.
        if (std::find(listeners_.begin(), listeners_.end(), base) == listeners_.end()) continue;
        claims_.push_back(Claim{t.getId(), l});
        if (l->isSwallowTouches()) break;
    }
}

namespace {
enum class Phase { Moved, Ended, Cancelled };

void deliverClaimed(const std::vector<EventListener*>& registered,
                    const std::vector<EventListenerTouchOneByOne*>& claimed, Touch& t, Phase phase) {
    std::vector<EventListener*> asBase(claimed.begin(), claimed.end());
    RetainedList list(asBase);
    Event event;
    for (EventListenerTouchOneByOne* l : claimed) {
        if (std::find(registered.begin(), registered.end(), l) == registered.end()) continue;
        std::function<void(Touch*, Event*)> fn;
        switch (phase) {
            case Phase::Moved: fn = l->onTouchMoved; break;
            case Phase::Ended: fn = l->onTouchEnded; break;
            case Phase::Cancelled: fn = l->onTouchCancelled; break;
        }
        if (fn) fn(&t, &event);
    }
}

}  // namespace

void EventDispatcher::dispatchTouchMoved(Touch& t) {
    if (!enabled_) return;
    std::vector<EventListenerTouchOneByOne*> claimed;
    for (const Claim& c : claims_)
        if (c.touchId == t.getId()) claimed.push_back(c.listener);
    deliverClaimed(listeners_, claimed, t, Phase::Moved);
}

void EventDispatcher::dispatchTouchEnded(Touch& t) {
    std::vector<EventListenerTouchOneByOne*> claimed;
    for (const Claim& c : claims_)
        if (c.touchId == t.getId()) claimed.push_back(c.listener);
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&t](const Claim& c) { return c.touchId == t.getId(); }),
                  claims_.end());
    // While delivery is off the claims are dropped without a callback.
    if (enabled_) deliverClaimed(listeners_, claimed, t, Phase::Ended);
}

void EventDispatcher::dispatchTouchCancelled(Touch& t) {
    std::vector<EventListenerTouchOneByOne*> claimed;
    for (const Claim& c : claims_)
        if (c.touchId == t.getId()) claimed.push_back(c.listener);
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&t](const Claim& c) { return c.touchId == t.getId(); }),
                  claims_.end());
    if (enabled_) deliverClaimed(listeners_, claimed, t, Phase::Cancelled);
}

void EventDispatcher::dispatchKeyPressed(KeyCode k) {
    if (!enabled_) return;
    RetainedList list(sortedListeners(false));
    Event event;
    for (EventListener* base : list.get()) {
        if (!enabled_) break;
        if (!stillEligible(listeners_, base)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        auto fn = l->onKeyPressed;
        if (fn) fn(k, &event);
    }
}

void EventDispatcher::dispatchKeyReleased(KeyCode k) {
    if (!enabled_) return;
    RetainedList list(sortedListeners(false));
    Event event;
    for (EventListener* base : list.get()) {
        if (!enabled_) break;
        if (!stillEligible(listeners_, base)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        auto fn = l->onKeyReleased;
        if (fn) fn(k, &event);
    }
}

}  // namespace eng
