// The windowed run's clock discipline: the game advances one fixed step per step of wall time,
// however long drawing takes, and a long stall is not made up for.
#pragma once

namespace eng {

/// Counts the simulation steps that wall time has made due. The caller asks `stepsDue` once
/// per loop turn, runs that many steps (each with its own input and HTTP delivery), draws
/// once, and then waits `waitSeconds` (a sleep, or the display's vsync) before the next turn.
/// Pure arithmetic over the times it is given: tests drive it with a fake clock.
class FixedStepLoop {
public:
    /// `stepSeconds` > 0; at most `maxCatchUpSeconds` of wall time is made up in one turn.
    explicit FixedStepLoop(double stepSeconds = 1.0 / 60.0, double maxCatchUpSeconds = 0.25);
    /// Starts counting at `now` (seconds on the platform's clock); the first step is due at once.
    void start(double now);
    /// The steps due at `now`, at least 0 and at most the catch-up bound; the time beyond the
    /// bound is dropped (counted in `droppedSeconds`). A clock that goes back gives 0.
    int stepsDue(double now);
    /// How long to wait from `now` until the next step is due (0 if one is due already).
    double waitSeconds(double now) const;
    /// Wall time that was not made up because it lay beyond the catch-up bound.
    double droppedSeconds() const { return dropped_; }
    double stepSeconds() const { return step_; }

private:
    double step_;
    int maxSteps_;
    double last_ = 0;    // the clock at the last turn
    double owed_ = 0;    // wall time not yet turned into steps; below one step after a turn
    double dropped_ = 0;
    bool started_ = false;
};

}  // namespace eng
