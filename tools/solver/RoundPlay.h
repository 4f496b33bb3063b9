// One round of the real game played offscreen, frame by frame, with taps injected by frame
// number exactly as a replay script delivers them; reads back what the course world did.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OffscreenRun;
class Haikei;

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
    int picks = 0;            ///< fire items picked so far
};

class RoundPlay {
public:
    /// Launches the game offscreen (fresh data directory) and starts round `round`.
    explicit RoundPlay(int round);
    ~RoundPlay();
    RoundPlay(const RoundPlay&) = delete;
    RoundPlay& operator=(const RoundPlay&) = delete;

    /// Runs one frame, tapping the jump strip first if `tap`.
    void step(bool tap = false);
    RoundObs obs() const;
    /// A digest of which fire items were picked and which creatures hit.
    uint64_t pickHitDigest() const;
    /// The scene classes that became the running scene, in order.
    std::vector<std::string> scenes() const;
    Haikei* course() const;
    OffscreenRun& run() { return *run_; }
    int round() const { return round_; }

    /// The tap point in the jump strip.
    static constexpr float kTapX = 160, kTapY = 50;

private:
    int round_;
    std::unique_ptr<OffscreenRun> run_;
    int springThrows_ = 0;
    std::vector<std::string> scenes_;
};
