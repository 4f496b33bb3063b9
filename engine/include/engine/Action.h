// Actions: changes to a node spread over time (moves, fades, blinks, animations, sequences).
//
// Time is stepped by the action manager once per frame, after the timers, with the fixed frame
// step of 1/60 s. An action started during frame f takes its first step in frame f + 1; an
// action of duration d finishes on its ceil(d * 60)-th step (durations are compared with a small
// tolerance, so 0.3 s is exactly 18 steps). An action of duration 0 finishes on its first step.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Texture2D;

class Action : public Ref {
public:
    /// Binds the action to its node and resets its clock.
    virtual void startWithTarget(Node* target);
    /// Advances by dt seconds. Returns the part of dt not used because the action finished
    /// within it (0 if it is still running).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    /// Called when the action is removed before or after finishing.
    virtual void stop();
    /// A fresh, unstarted copy (actions inside sequences and repeats are cloned on use).
    virtual Action* clone() const = 0;
    /// Duration in seconds (0 for instant actions, -1 for endless ones).
    virtual double getDuration() const = 0;

protected:
    Node* target_ = nullptr;
};

/// An action with a fixed duration driving `update(t)` with t from 0 to 1.
class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double getDuration() const override { return duration_; }
    /// t in [0, 1]; called on every step, with exactly 1 on the last.
    virtual void update(float t) = 0;

protected:
    explicit ActionInterval(double duration) : duration_(duration) {}
    double duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(float(duration_), delta_); }

private:
    MoveBy(double d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    Vec2 delta_, start_;
};

/// Moves by `delta` while hopping `jumps` times, each a parabola `height` points high.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(float(duration_), delta_, height_, jumps_); }

private:
    JumpBy(double d, Vec2 delta, float h, int j) : ActionInterval(d), delta_(delta), height_(h), jumps_(j) {}
    Vec2 delta_, start_;
    float height_;
    int jumps_;
};

/// Scales uniformly from the node's current scale to `scale`.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(float(duration_), end_); }

private:
    ScaleTo(double d, float s) : ActionInterval(d), end_(s) {}
    float start_ = 1, end_;
};

/// Wraps an interval action with "back out" easing: it overshoots its end and settles back.
class EaseBackOut : public ActionInterval {
public:
    static EaseBackOut* create(ActionInterval* inner);
    ~EaseBackOut() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Action* clone() const override;
    /// The easing curve itself: t' = t - 1; t'^2 ((s + 1) t' + s) + 1 with s = 1.70158.
    static float ease(float t);

private:
    explicit EaseBackOut(ActionInterval* inner);
    ActionInterval* inner_;
};

/// Fades the node's opacity from its current value to 255.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(float(duration_)); }

private:
    explicit FadeIn(double d) : ActionInterval(d) {}
    float from_ = 0;
};

/// Fades the node's opacity from its current value to 0.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(float(duration_)); }

private:
    explicit FadeOut(double d) : ActionInterval(d) {}
    float from_ = 255;
};

/// Toggles visibility `times` times over the duration: each blink is hidden for its first
/// half and shown for its second. On the last step the node is hidden (a whole number of
/// blinks ends at the start of a new one); the visibility is not restored when it ends.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    void update(float t) override;
    Action* clone() const override { return create(float(duration_), times_); }

private:
    Blink(double d, int n) : ActionInterval(d), times_(n) {}
    int times_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    Action* clone() const override { return create(float(duration_)); }

private:
    explicit DelayTime(double d) : ActionInterval(d) {}
};

/// Runs a function once, instantly.
class CallFunc : public Action {
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double getDuration() const override { return 0; }
    Action* clone() const override { return create(fn_); }

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool done_ = false;
};

/// Runs its actions one after the other; time left over when one finishes within a step goes
/// to the next in the same step, and instant actions run as soon as they are reached.
class Sequence : public Action {
public:
    static Sequence* create(const std::vector<Action*>& actions);
    template <class... A>
    static Sequence* create(A*... actions) { return create(std::vector<Action*>{actions...}); }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double getDuration() const override;
    Action* clone() const override;

private:
    explicit Sequence(const std::vector<Action*>& a);
    std::vector<Action*> actions_;
    std::size_t current_ = 0;
};

/// Runs its actions at the same time; done when all are done.
class Spawn : public Action {
public:
    static Spawn* create(const std::vector<Action*>& actions);
    template <class... A>
    static Spawn* create(A*... actions) { return create(std::vector<Action*>{actions...}); }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override;
    void stop() override;
    double getDuration() const override;
    Action* clone() const override;

private:
    explicit Spawn(const std::vector<Action*>& a);
    std::vector<Action*> actions_;
};

/// Restarts its inner action each time it finishes, forever.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    double getDuration() const override { return -1; }
    Action* clone() const override;

private:
    explicit RepeatForever(Action* inner);
    Action* inner_;
};

/// A list of pictures shown one after another, `delayPerUnit` seconds each.
class Animation : public Ref {
public:
    /// Loads every picture through the texture cache; missing ones are logged and skipped.
    static Animation* createWithFiles(const std::vector<std::string>& files, float delayPerUnit);
    ~Animation() override;
    const std::vector<Texture2D*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }

private:
    Animation() = default;
    std::vector<Texture2D*> frames_;
    float delay_ = 0.1f;
};

/// Plays an animation on a sprite: frame k shows from k × delay (the first from the frame the
/// action starts in); the last frame stays shown.
/// Duration is frames × delay.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(animation_); }

private:
    explicit Animate(Animation* a);
    Animation* animation_;
    int shown_ = -1;
};

/// Steps every running action once per frame (while the director is not paused and the
/// action's node is running). An action started during frame N (from input, an update, a timer,
/// another action's callback) takes its first step in frame N + 1, so a duration of d seconds
/// ends in frame N + round(d * 60). Owned by the director.
class ActionManager {
public:
    /// Starts a new frame: actions added from now on take their first step in the next one.
    void beginFrame() { ++frame_; }
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void update(double dt);
    void removeAll();

private:
    struct Entry {
        Action* action;
        Node* target;
        bool dead;
        unsigned long since;  // the frame it was started in
    };
    /// Drops the entries of removed and finished actions (never while stepping).
    void sweep();
    std::vector<Entry> entries_;
    unsigned long frame_ = 0;
    bool inUpdate_ = false;
};

}  // namespace eng
