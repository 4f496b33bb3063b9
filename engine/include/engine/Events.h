// Input: touches and key releases, and the dispatcher that hands them to listeners.
//
// Listeners registered with scene-graph priority are asked in the reverse of drawing order:
// what is drawn on top is asked first. A one-by-one touch listener "claims" a touch by
// returning true from onTouchBegan; only the claiming listener gets the touch's move and end.
// A claiming listener that swallows stops the touch from reaching listeners below it.
// Listeners of nodes that are invisible (in the tree) or not running are skipped. Keyboard
// listeners all hear every key, in the same order.
#pragma once
#include <functional>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Event {};

/// One touch, located in design points.
class Touch {
public:
    Touch(int id, const Vec2& designPoint) : id_(id), loc_(designPoint) {}
    Vec2 getLocation() const { return loc_; }
    int getId() const { return id_; }
    void setLocation(const Vec2& p) { loc_ = p; }

private:
    int id_;
    Vec2 loc_;
};

/// Key codes in the engine's numbering. The Back key is 6; Escape arrives as Back.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_SPACE = 59,
    KEY_ENTER = 164,
    KEY_OTHER = 999,
};

class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    /// Internal: the node the listener is attached to.
    void setNode(Node* n) { node_ = n; }

protected:
    EventListener() = default;

private:
    bool enabled_ = true;
    Node* node_ = nullptr;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    EventListenerTouchOneByOne() = default;
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() = default;
};

/// Owned by the director. Retains its listeners until they are removed (removing a node with
/// cleanup removes its listeners).
class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    /// Delivery is off while a scene transition runs.
    void setEnabled(bool e) { enabled_ = e; }

    /// Platform entry points, in design points.
    void dispatchTouchBegan(Touch& t);
    void dispatchTouchMoved(Touch& t);
    void dispatchTouchEnded(Touch& t);
    void dispatchTouchCancelled(Touch& t);
    void dispatchKeyPressed(KeyCode k);
    void dispatchKeyReleased(KeyCode k);
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<EventListener*> sortedListeners(bool touch) const;
    std::vector<EventListener*> listeners_;
    struct Claim {
        int touchId;
        EventListenerTouchOneByOne* listener;
    };
    std::vector<Claim> claims_;
    bool enabled_ = true;
};

}  // namespace eng
