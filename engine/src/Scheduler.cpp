// The scheduler: per-frame updates first, then due timers, both in the order they were
// scheduled. A timer is skipped in the frame it was scheduled in (wherever from), so that it
// counts its delay in whole frames from the next one. Entries are only marked dead while a run
// is in progress and compacted afterwards, so callbacks may schedule and unschedule anything
// (their own key included).
#include "engine/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
/// Timer thresholds are compared with this slack so that sums of 1/60 s steps meet
/// single-precision intervals (0.05f, 0.3f) on the intended frame.
constexpr double kTimeTolerance = 1e-4;
}  // namespace

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    for (const Update& u : updates_)
        if (u.target == target && !u.dead) return;
    updates_.push_back(Update{target, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (Update& u : updates_)
        if (u.target == target) u.dead = true;
    if (!inUpdate_) {
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                      [](const Update& u) { return u.dead; }),
                       updates_.end());
    }
}

void Scheduler::schedule(Node* target, TimerCallback cb, const std::string& key, float interval,
                         unsigned repeat, float delay) {
    if (!target) return;
    unschedule(target, key);
    Timer t;
    t.target = target;
    t.key = key;
    t.cb = std::move(cb);
    t.interval = interval < 0 ? 0.0 : double(interval);
    t.delay = delay < 0 ? 0.0 : double(delay);
    t.elapsed = 0;
    t.repeat = repeat;
    t.fired = 0;
    t.first = true;
    t.dead = false;
    t.serial = serial_++;
    t.since = frame_;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_)
        if (t.target == target && t.key == key) t.dead = true;
    if (!inUpdate_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const Timer& t) { return t.dead; }),
                      timers_.end());
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const Timer& t : timers_)
        if (t.target == target && t.key == key && !t.dead) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.dead = true;
    for (Update& u : updates_)
        if (u.target == target) u.dead = true;
    if (!inUpdate_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const Timer& t) { return t.dead; }),
                      timers_.end());
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                      [](const Update& u) { return u.dead; }),
                       updates_.end());
    }
}

void Scheduler::update(double dt) {
    if (inUpdate_) return;  // no nested runs
    inUpdate_ = true;

    // Updates added during this run take part from the next run on.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].dead) continue;
        Node* n = updates_[i].target;
        if (n->isRunning()) n->update(float(dt));
    }

    // Timers scheduled during this frame (by input before this run, or by the updates above)
    // get their first elapsed time in the next frame, like those the callbacks below add.
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        if (timers_[i].dead || timers_[i].since == frame_ || !timers_[i].target->isRunning()) continue;
        Timer& t = timers_[i];
        t.elapsed += dt;
        const double due = t.first ? t.delay : t.interval;
        if (t.elapsed + kTimeTolerance < due) continue;

        const float handedOver = float(t.elapsed);
        t.elapsed -= due;
        // At most one call per run: a backlog (interval shorter than the step) is dropped.
        if (t.elapsed + kTimeTolerance >= t.interval) t.elapsed = 0;
        t.first = false;
        ++t.fired;
        const bool last = t.repeat != kRepeatForever && t.fired > t.repeat;
        if (last) t.dead = true;
        // The callback may grow timers_ (moving the stored function), so call a copy.
        TimerCallback cb = t.cb;
        if (cb) cb(handedOver);
    }

    inUpdate_ = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Timer& t) { return t.dead; }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](const Update& u) { return u.dead; }),
                   updates_.end());
}

void Scheduler::removeAll() {
    if (inUpdate_) {
        for (Timer& t : timers_) t.dead = true;
        for (Update& u : updates_) u.dead = true;
        return;
    }
    timers_.clear();
    updates_.clear();
}

}  // namespace eng
