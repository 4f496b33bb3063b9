// One round of the real game played offscreen, frame by frame, with taps injected by frame
// number exactly as a replay script delivers them; reads back what the course world did.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProcessPool.h"

class OffscreenRun;
class Haikei;
namespace eng {
class Scene;
}

/// The frames of the taps of a replay script. False (and a message naming the file and line on
/// standard error) if it cannot be read or does not parse.
bool readTaps(const std::string& path, std::vector<unsigned long>& taps);

/// What the course shows after a frame.
struct RoundObs {
    unsigned long frame = 0;  ///< frames run so far (the next frame's number)
    int state = 1;            ///< 1 playing, 2 lost, 3 goal
    bool inAir = false;
    int jumpCount = 0;
    float timeLeft = 10;      ///< the countdown (s)
    int surface = -1;         ///< index of the solid body stood on (-1: none), springs from 1000
    float x = 0, y = 0;       ///< the player's course position (body centre, points)
    int springThrows = 0;     ///< spring throws so far
    int hits = 0;             ///< creature hits so far
    float screenRight = 0;    ///< the course x at the screen's right edge (points)
    float surfaceLeft = 0;    ///< the left edge of what the player stands on (points)
};

class RoundPlay {
public:
    /// Launches the game offscreen (fresh data directory) and starts round `round`.
    explicit RoundPlay(int round);
    ~RoundPlay();
    RoundPlay(const RoundPlay&) = delete;
    RoundPlay& operator=(const RoundPlay&) = delete;

    /// Starts the round again in the same game, as if launched with `--round`: frame numbers
    /// count from 0 again. Much cheaper than a new launch, and it plays out the same.
    void restart();
    /// Restarts and plays `taps` (frame numbers, in order) up to frame `upTo`, or until the
    /// round ends.
    void replay(const std::vector<unsigned long>& taps, unsigned long upTo);
    /// Runs one frame, tapping the jump strip first if `tap`.
    void step(bool tap = false);
    RoundObs obs() const;
    /// Frames run since the round started, and the course's state (as in RoundObs), cheaply.
    unsigned long frame() const;
    int state() const;
    /// What the player touches now: "spring", "doll", "block" (the first found in that order),
    /// or "" for nothing.
    std::string touching() const;
    /// A digest of which fire items were picked and which creatures hit.
    uint64_t pickHitDigest() const;
    /// A digest of what decides how the round goes on from now: the course's state and scroll,
    /// the countdown, spring throws, the player's body as the physics keeps it (position, speed,
    /// friction, its box in the broad phase, its contacts in order with their impulses), the
    /// creatures, springs and fire items. Two plays of the round with the same digest at the
    /// same frame play on alike to the end.
    uint64_t stateDigest() const;
    /// A cheap part of the above (the player's body): where it differs, the whole does.
    uint64_t quickDigest() const;
    /// Runs `work` on a copy of the game as it stands now (a forked copy of this process) and
    /// returns in `out` what it wrote to the descriptor it is given; the game here stays as it
    /// was. False if no copy could be made or the copy did not finish its work.
    bool inCopy(const ProcessPool::Work& work, std::string& out);
    /// The same for several works, `atOnce` copies running at a time; whether each finished.
    std::vector<bool> inCopies(const std::vector<ProcessPool::Work>& works, std::vector<std::string>& outs,
                               int atOnce);
    /// The scene classes that became the running scene, in order.
    std::vector<std::string> scenes() const;
    Haikei* course() const;
    OffscreenRun& run() { return *run_; }
    int round() const { return round_; }

    /// The tap point in the jump strip.
    static constexpr float kTapX = 160, kTapY = 50;
    /// The frame the game is run at (the small pictures: nothing is drawn anyway).
    static constexpr int kFrameW = 320, kFrameH = 568;

    /// Copies that did not finish their work, so far.
    int failedCopies() const { return copies_.failed(); }

private:
    void launchGame();
    ProcessPool copies_;

public:
    int round_;
    std::unique_ptr<OffscreenRun> run_;
    int springThrows_ = 0;
    std::vector<std::string> scenes_;
    unsigned long base_ = 0;  ///< host frame at which the round (re)started
    /// Until the first frame after a restart, the course still showing is the old one.
    bool fresh_ = true;
    eng::Scene* scene_ = nullptr;  ///< the round's scene as started (only compared)
};
