// The windowed run's step counting: wall time owed, turned into whole fixed steps, bounded.
#include "engine/FixedStepLoop.h"

#include <algorithm>
#include <cmath>

namespace eng {

FixedStepLoop::FixedStepLoop(double stepSeconds, double maxCatchUpSeconds)
    : step_(stepSeconds > 0 ? stepSeconds : 1.0 / 60.0),
      maxSteps_(std::max(1, int(std::floor(maxCatchUpSeconds / step_ + 1e-9)))) {}

void FixedStepLoop::start(double now) {
    last_ = now;
    owed_ = step_;  // the first step runs at once
    dropped_ = 0;
    started_ = true;
}

int FixedStepLoop::stepsDue(double now) {
    if (!started_) start(now);
    if (now > last_) owed_ += now - last_;
    last_ = std::max(last_, now);
    // A hair of tolerance, so that a turn that comes exactly on time is not a step short.
    constexpr double kEpsilon = 1e-9;
    int steps = int(std::floor(owed_ / step_ + kEpsilon));
    if (steps > maxSteps_) {
        dropped_ += double(steps - maxSteps_) * step_;
        owed_ -= double(steps - maxSteps_) * step_;
        steps = maxSteps_;
    }
    owed_ = std::max(0.0, owed_ - double(steps) * step_);
    return steps;
}

double FixedStepLoop::waitSeconds(double now) const {
    const double owedNow = owed_ + std::max(0.0, now - last_);
    return std::max(0.0, step_ - owedNow);
}

}  // namespace eng
