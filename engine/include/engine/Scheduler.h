// The scheduler: per-frame updates, repeating timers and one-shot callbacks of nodes.
//
// Each frame, while the director is not paused: first every per-frame update (in the order
// they were scheduled), then every timer that is due (in the order they were scheduled), then
// the actions. A timer scheduled during frame N (from input, an update, a timer or an action's
// callback, or a scene being entered) is first credited with elapsed time in frame N + 1, so a
// delay of d seconds fires in frame N + round(d * 60): a timer with delay 0.3 s and interval
// 0.05 s first fires in the 18th frame it counts, then in every 3rd. Only nodes that
// are running take part; a node's timers wait while it is off stage.
#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Scheduler {
public:
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    void schedule(Node* target, TimerCallback cb, const std::string& key, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAllForTarget(Node* target);
    /// Starts a new frame: timers scheduled from now on count from the next one.
    void beginFrame() { ++frame_; }
    /// Runs this frame's updates and timers with step dt (seconds).
    void update(double dt);
    void removeAll();

private:
    struct Timer {
        Node* target;
        std::string key;
        TimerCallback cb;
        double interval, delay, elapsed;
        unsigned repeat, fired;
        bool first, dead;
        unsigned long serial;
        unsigned long since;  // the frame it was scheduled in
    };
    struct Update {
        Node* target;
        bool dead;
    };
    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    unsigned long serial_ = 0;
    unsigned long frame_ = 0;
    bool inUpdate_ = false;
};

}  // namespace eng
