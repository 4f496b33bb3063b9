// Actions and the action manager that steps them once per frame.
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace eng {

namespace {

// Durations are compared with this tolerance (seconds), far below one frame, so that a
// duration that is a whole number of frames ends on exactly that frame despite rounding.
constexpr double kTimeEpsilon = 1e-4;
// Bias when turning a progress into a discrete step (blink phase, animation frame), so that
// a boundary that falls on a frame is taken as reached on that frame.
constexpr double kPhaseEpsilon = 1e-4;

// The result belongs to the autorelease pool, which the director drains each frame, so whoever
// keeps it longer must retain it.
template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

// Null entries are dropped, and an action listed twice gives two separate clones. Each clone
// carries one reference owned by the list, which `releaseAll` gives back.
std::vector<Action*> retainedClones(const std::vector<Action*>& in) {
    std::vector<Action*> out;
    for (Action* a : in) {
        if (!a) continue;
        Action* c = a->clone();
        c->retain();
        out.push_back(c);
    }
    return out;
}

void releaseAll(std::vector<Action*>& v) {
    for (Action* a : v) a->release();
    v.clear();
}

// Clamping comes before the cast, since a value outside 0..255 would not survive it. Halves round
// up: 177.5 becomes 178.
unsigned char toOpacity(double v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<unsigned char>(std::lround(v));
}

}  // namespace

// --- Action / ActionInterval ----------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }

// A null target is also the sign of having been stopped: the containers below test it after
// stepping a member, because a callback in there may have stopped them.
void Action::stop() { target_ = nullptr; }

// Resetting the clock here lets one object run again and again, which `RepeatForever` relies on.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// Returns the part of `dt` the action did not need, so that a container can hand it to what
// follows. With a duration of 0.5 and 0.49 elapsed, a step of 0.02 ends the action and returns
// 0.01. A zero duration ends on its first step and never reaches the division below.
double ActionInterval::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kTimeEpsilon) {
        done_ = true;
        update(1.0f);
        // The tolerance can end the action slightly before its duration, and the time left over
        // must not turn negative then.
        return std::max(0.0, elapsed_ - duration_);
    }
    update(float(std::max(0.0, elapsed_ / duration_)));
    return 0;
}

// --- MoveBy / JumpBy / ScaleTo ----------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return autoreleased(new MoveBy(duration, delta)); }

// The start is read when the action begins, not when it is created, so within a sequence the move
// sets out from wherever the earlier actions left the node.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Each position is worked out from the start, so rounding does not add up over the frames.
// Position changes made by others during the move are overwritten.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Each hop is a parabola over its own share of the time, added to the straight path. With 2 jumps
// and height 40, t = 0.25 gives hops 0.5 and frac 0.5, so the lift is 4 * 40 * 0.25 = 40; at t =
// 0.5 frac is 0 and the node is back on the path. A negative jump count is taken as 0 and leaves
// the plain move.
void JumpBy::update(float t) {
    if (!target_) return;
    double hops = double(t) * std::max(jumps_, 0);
    double frac = hops - std::floor(hops);
    if (t >= 1.0f) frac = 0;  // every hop has landed at the end
    double y = 4.0 * height_ * frac * (1.0 - frac) + double(delta_.y) * t;
    double x = double(delta_.x) * t;
    target_->setPosition(Vec2(start_.x + float(x), start_.y + float(y)));
}

ScaleTo* ScaleTo::create(float duration, float scale) { return autoreleased(new ScaleTo(duration, scale)); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getScale();
}

// The end value is set as given, because the interpolation could miss it by a rounding error.
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScale(t == 1.0f ? end_ : start_ + (end_ - start_) * t);
}

// --- EaseBackOut ----------------------------------------------------------------------------

EaseBackOut::EaseBackOut(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {
    inner_->retain();
}

// The inner action is cloned, so the caller's object is neither shared nor changed. The cast
// relies on the clone of an interval being an interval too.
EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    if (!inner) return nullptr;
    return autoreleased(new EaseBackOut(static_cast<ActionInterval*>(inner->clone())));
}

EaseBackOut::~EaseBackOut() { inner_->release(); }

// The inner action is started so that it records its start values, but it is never stepped: this
// action's clock drives its `update` directly.
void EaseBackOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The inner action can receive values above 1 on the way, so its `update` must cope with them. The
// last call passes exactly 1.
void EaseBackOut::update(float t) { inner_->update(t >= 1.0f ? 1.0f : ease(t)); }

void EaseBackOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}

Action* EaseBackOut::clone() const { return create(inner_); }

// Runs from 0 to 1 but overshoots before settling. At t = 0.5, u is -0.5 and the result is 0.25 *
// (2.70158 * -0.5 + 1.70158) + 1, about 1.088.
float EaseBackOut::ease(float t) {
    const float s = 1.70158f;
    float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

// --- FadeIn / FadeOut / Blink / DelayTime -----------------------------------------------------

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }

// The fade begins at the node's present opacity, not at 0: from 100, halfway gives 177.5, set as
// 178.
void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeIn::update(float t) {
    if (target_) target_->setOpacity(toOpacity(from_ + (255.0 - from_) * t));
}

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeOut::update(float t) {
    if (target_) target_->setOpacity(toOpacity(from_ * (1.0 - t)));
}

Blink* Blink::create(float duration, int times) { return autoreleased(new Blink(duration, times)); }

// Each blink hides the node for its first half and shows it for the second. With 2 blinks, t =
// 0.25 gives a phase of 0.5001, so the node reappears on that very frame.
void Blink::update(float t) {
    if (!target_ || times_ <= 0) return;
    double phase = double(t) * times_ + kPhaseEpsilon;
    double frac = phase - std::floor(phase);
    target_->setVisible(frac >= 0.5);
}

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }

// --- CallFunc -------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }

void CallFunc::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

double CallFunc::step(double dt) {
    if (!done_) {
        // Marked before the call, so that a nested update from inside the callback does not call
        // it a second time.
        done_ = true;
        if (fn_) fn_();
    }
    // The call takes no time, so the whole step passes on to the next action.
    return dt;
}

// --- Sequence -------------------------------------------------------------------------------

Sequence::Sequence(const std::vector<Action*>& a) : actions_(retainedClones(a)) {}

Sequence* Sequence::create(const std::vector<Action*>& actions) { return autoreleased(new Sequence(actions)); }

Sequence::~Sequence() { releaseAll(actions_); }

// Only the first action starts here. The others start when their turn comes, so that they read the
// node's state at that moment.
void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

double Sequence::step(double dt) {
    double left = dt;
    while (current_ < actions_.size()) {
        std::size_t i = current_;
        Action* a = actions_[i];
        left = a->step(left);
        // A callback inside may have stopped this sequence: then nothing more happens.
        if (!target_ || current_ != i) return 0;
        if (!a->isDone()) return 0;
        a->stop();
        ++current_;
        if (current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    return left;
}

// True at once for an empty sequence, and also after `stop`, which puts the index past the end.
bool Sequence::isDone() const { return current_ >= actions_.size(); }

void Sequence::stop() {
    // Only the current action needs stopping: `step` has stopped the earlier ones, and the later
    // ones have not started.
    if (current_ < actions_.size()) actions_[current_]->stop();
    current_ = actions_.size();
    Action::stop();
}

// One member with a negative duration makes the whole sequence report -1.
double Sequence::getDuration() const {
    double total = 0;
    for (const Action* a : actions_) {
        double d = a->getDuration();
        if (d < 0) return -1;
        total += d;
    }
    return total;
}

Action* Sequence::clone() const { return create(actions_); }

// --- Spawn ----------------------------------------------------------------------------------

Spawn::Spawn(const std::vector<Action*>& a) : actions_(retainedClones(a)) {}

Spawn* Spawn::create(const std::vector<Action*>& actions) { return autoreleased(new Spawn(actions)); }

Spawn::~Spawn() { releaseAll(actions_); }

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (Action* a : actions_) a->startWithTarget(target);
}

// Every unfinished member gets the full step, and the smallest remainder is what the group has
// left. If two members need 0.01 and 0.03 of a 0.05 step, they return 0.04 and 0.02, and the group
// returns 0.02.
double Spawn::step(double dt) {
    double left = dt;
    for (Action* a : actions_) {
        if (a->isDone()) continue;
        left = std::min(left, a->step(dt));
        if (!target_) return 0;  // stopped from inside
    }
    return isDone() ? left : 0;
}

bool Spawn::isDone() const {
    for (const Action* a : actions_)
        if (!a->isDone()) return false;
    return true;
}

// Finished members are stopped here as well, since `step` merely skips them.
void Spawn::stop() {
    for (Action* a : actions_) a->stop();
    Action::stop();
}

double Spawn::getDuration() const {
    double longest = 0;
    for (const Action* a : actions_) {
        double d = a->getDuration();
        if (d < 0) return -1;
        longest = std::max(longest, d);
    }
    return longest;
}

Action* Spawn::clone() const { return create(actions_); }

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever::RepeatForever(Action* inner) : inner_(inner) { inner_->retain(); }

RepeatForever* RepeatForever::create(Action* inner) {
    if (!inner) return nullptr;
    return autoreleased(new RepeatForever(inner->clone()));
}

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// With an inner action of 0.1 and a step of 0.25, two rounds finish and the third begins with
// 0.05. The target is tested on each pass because a callback in the inner action may stop the
// repetition. No time is ever left for a follower.
double RepeatForever::step(double dt) {
    double left = inner_->step(dt);
    while (target_ && inner_->isDone()) {
        inner_->stop();
        inner_->startWithTarget(target_);
        // An instant inner action runs once per frame, not endlessly within one.
        if (inner_->getDuration() <= kTimeEpsilon) break;
        // The time left over starts the next round at once, so the period stays exact.
        left = inner_->step(left);
    }
    return 0;
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

Action* RepeatForever::clone() const { return create(inner_); }

// --- Animation / Animate --------------------------------------------------------------------

Animation* Animation::createWithFiles(const std::vector<std::string>& files, float delayPerUnit) {
    auto* anim = new Animation();
    anim->delay_ = delayPerUnit;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (const std::string& f : files) {
        Texture2D* tex = cache->addImage(f);  // logs a missing picture itself
        // A missing picture is left out, which also shortens the run, as `Animate` counts only the
        // loaded frames.
        if (!tex) continue;
        tex->retain();
        anim->frames_.push_back(tex);
    }
    return autoreleased(anim);
}

Animation::~Animation() {
    for (Texture2D* t : frames_) t->release();
}

// Four pictures at 0.1 each last 0.4. The animation is shared and retained, not cloned.
Animate::Animate(Animation* a)
    : ActionInterval(double(a->getFrames().size()) * a->getDelayPerUnit()), animation_(a) {
    animation_->retain();
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    return autoreleased(new Animate(animation));
}

Animate::~Animate() { animation_->release(); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No picture has index -1, so the first one is set again on every restart.
    shown_ = -1;
    // The first picture shows from the frame the animation starts in: its first step comes a
    // frame later and would otherwise skip a picture shorter than a frame.
    update(0);
}

// With 4 pictures, t = 0.5 gives index 2, and t = 1 gives 4, which is clamped to the last, 3. The
// texture is set only when the index changes, and a target that is not a sprite is left alone.
void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    int n = int(frames.size());
    int idx = int(std::floor(double(t) * n + kPhaseEpsilon));
    idx = std::clamp(idx, 0, n - 1);
    if (idx == shown_) return;
    shown_ = idx;
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(frames[std::size_t(idx)]);
}

// --- ActionManager --------------------------------------------------------------------------

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();
    // The action is retained but the target is not, so a node's entries must be removed before it
    // is destroyed. The frame number makes `update` pass over the action until the next frame.
    entries_.push_back({action, target, false, frame_});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_) {
        if (e.action == action && !e.dead) {
            e.dead = true;
            action->stop();
        }
    }
    sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (Entry& e : entries_) {
        if (e.target == target && !e.dead) {
            e.dead = true;
            e.action->stop();
        }
    }
    sweep();
}

// Dead entries can linger until a running update ends, so they are not counted.
std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (e.target == target && !e.dead) ++n;
    return n;
}

void ActionManager::update(double dt) {
    // A callback may call this again. Only the outermost run sweeps, so the indices of the runs
    // around it stay valid.
    bool outer = !inUpdate_;
    inUpdate_ = true;
    // Actions started during this frame (before this run or by a callback inside it) take
    // their first step in the next frame; those appended now need no visit at all.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because a callback may add actions and make the vector reallocate.
        Entry e = entries_[i];
        if (e.dead || e.since == frame_ || !e.target->isRunning()) continue;
        e.action->retain();  // stays alive even if a callback inside stops it
        e.action->step(dt);
        // The entry is read afresh: the callback may have removed the action, and the copy would
        // not show it.
        if (!entries_[i].dead && e.action->isDone()) {
            entries_[i].dead = true;
            e.action->stop();
        }
        e.action->release();
    }
    if (outer) {
        inUpdate_ = false;
        sweep();
    }
}

void ActionManager::removeAll() {
    for (Entry& e : entries_) {
        if (!e.dead) {
            e.dead = true;
            e.action->stop();
        }
    }
    sweep();
}

void ActionManager::sweep() {
    // Erasing now would shift the entries under the loop in `update`, which sweeps when it ends.
    if (inUpdate_) return;
    // Most frames finish no action: nothing to copy or allocate then.
    const auto dead = [](const Entry& e) { return e.dead; };
    if (std::none_of(entries_.begin(), entries_.end(), dead)) return;
    std::vector<Action*> finished;
    for (const Entry& e : entries_)
        if (e.dead) finished.push_back(e.action);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
    // Released only after the entries are gone: destroying an action can run other destructors
    // that call back into the manager, and the list must be consistent by then.
    for (Action* a : finished) a->release();
}

}  // namespace eng
