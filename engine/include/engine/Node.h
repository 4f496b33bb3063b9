// The node tree: every on-screen object is a Node with a transform, children, actions and timers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Renderer;
class JsonWriter;

/// Callback of a timer; the argument is the elapsed time the scheduler hands over (seconds).
using TimerCallback = std::function<void(float)>;
constexpr unsigned kRepeatForever = 0xffffffffu;

/// A node of the scene graph.
///
/// Transform: position is where the anchor point sits in the parent's space; the anchor is a
/// fraction of the content size (0,0 bottom left, 1,1 top right). Rotation is in degrees,
/// clockwise, about the anchor. Scale is about the anchor.
///
/// Children are drawn in ascending z-order; equal z-orders keep their insertion order. A
/// parent retains its children. Invisible nodes draw nothing (nor do their children) and take
/// no touches.
///
/// Timers and actions belong to the node; they run only while the node is "running" (in the
/// running scene, between onEnter and onExit) and the director is not paused. Removing a node
/// with cleanup stops its timers and actions and removes its event listeners.
class Node : public Ref {
public:
    static Node* create();
    /// Initialisation hook run by factories; returns false on failure.
    virtual bool init();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child, int localZOrder = 0, int tag = -1);
    /// Removes from the parent; with cleanup also stops timers, actions and listeners.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren();
    Node* getChildByTag(int tag) const;
    /// Children in drawing order (z-order, then insertion order).
    const std::vector<Node*>& getChildren() const;
    Node* getParent() const { return parent_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    int getLocalZOrder() const { return z_; }
    void setLocalZOrder(int z);

    // --- transform and looks ---
    virtual void setPosition(const Vec2& p) { pos_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return pos_; }
    float getPositionX() const { return pos_.x; }
    float getPositionY() const { return pos_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, pos_.y)); }
    virtual void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) { size_ = s; }
    const Size& getContentSize() const { return size_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    /// The x scale (for uniform scaling, the scale).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    /// 0..255. Affects this node's own drawing only (children keep theirs).
    virtual void setOpacity(unsigned char o) { opacity_ = o; }
    unsigned char getOpacity() const { return opacity_; }
    void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    /// Local space to parent space.
    Affine getNodeToParentTransform() const;
    /// Local space to design points of the screen.
    Affine getNodeToWorldTransform() const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    /// The node's box in its parent's space.
    Rect getBoundingBox() const;
    /// True if this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // --- actions ---
    /// Starts the action on this node (the node retains it while it runs). Returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    /// Number of actions still running on this node.
    std::size_t getNumberOfRunningActions() const;

    // --- timers ---
    /// Calls `update(dt)` every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    /// Per-frame callback; the base does nothing.
    virtual void update(float dt);
    /// A repeating timer under `key`: first call after `delay` seconds, then every `interval`
    /// seconds (an interval of 0 means every frame); `repeat` extra calls after the first, or
    /// forever. Scheduling an existing key replaces it.
    void schedule(TimerCallback cb, const std::string& key, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f);
    /// One call after `delay` seconds. Scheduling an existing key replaces (cancels) it.
    void scheduleOnce(TimerCallback cb, const std::string& key, float delay);
    /// Stops the timer with `key`; safe to call from inside that timer's own callback.
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- life on stage ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    /// Stops actions, timers and listeners of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing and inspection ---
    /// Draws this node and its children; `parent` is the parent's node-to-world transform.
    virtual void visit(Renderer& r, const Affine& parent, bool parentVisible = true);
    /// Draws only this node's own content with the given node-to-world transform.
    virtual void draw(Renderer& r, const Affine& toWorld);
    /// The most derived class name without namespace ("Sprite", "GameLayer").
    std::string getClassName() const;
    /// Writes this node (and its children) as one JSON object of the scene dump.
    void dump(JsonWriter& w) const;
    /// Adds class-specific keys (picture, text) to this node's dump object.
    virtual void dumpExtra(JsonWriter& w) const;

protected:
    Node();

private:
    void sortChildren() const;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool dirtyOrder_ = false;
    int tag_ = -1;
    int z_ = 0;
    unsigned long arrival_ = 0;
    Vec2 pos_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    unsigned char opacity_ = 255;
    Color3B color_;
    bool running_ = false;
};

/// The root of what is on screen. Its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

/// A full-screen container at (0, 0) with the visible size; scenes hold layers.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng
