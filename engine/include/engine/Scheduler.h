// The scheduler: per-frame updates, repeating timers and one-shot callbacks of nodes.
//
// Each frame, while the director is not paused: first every per-frame update (in the order
// they were scheduled), then every timer that is due (in the order they were scheduled), then
// the actions. A timer's clock starts at the first scheduler run after it was scheduled: a
// timer with delay 0.3 s and interval 0.05 s first fires on the 18th run, then on every 3rd.
// Only nodes that are running take part; a node's timers wait while it is off stage.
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
    /// Runs one frame of updates and timers with step dt (seconds).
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
    };
    struct Update {
        Node* target;
        bool dead;
    };
    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    unsigned long serial_ = 0;
    bool inUpdate_ = false;
};

}  // namespace eng
