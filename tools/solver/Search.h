// Finds taps that clear a round, by search over tap frames on the real game, and measures how
// far each tap can move with the round still cleared. States are snapshots taken by fork():
// a forked process is the game exactly as it stood, so trying a tap costs only the frames after
// it.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct SearchOptions {
    /// Frames between tried first taps, and between tried second taps of a double jump.
    int step = 4;
    int secondStep = 6;
    /// Choices whose exact tolerance is measured at each node before one is taken.
    int refine = 4;
    /// Margins (frames each tap may move) a choice must have; the search tries them in turn,
    /// strictest first, until one finds a way to the goal. The first is no stricter than
    /// hitSlack, so a hop that moves 2 frames is not passed over for a hit that moves 3; choices
    /// that move farther still win among those with as few hits.
    std::vector<int> margins = {2, 0};
    /// Tolerance (frames) a choice needs before a creature hit outweighs slack: among choices
    /// this robust, the one with fewer hits wins, however much more the other may move.
    int hitSlack = 2;
    /// How far before the end of a surface a first tap is tried (frames).
    int window = 96;
    /// Longest gap between the two taps of a double jump (frames).
    int maxSecondTap = 45;
    /// Search nodes (states where a tap is chosen) before giving up.
    int nodeBudget = 1500;
    /// Further nodes searched, once a way with creature hits is found, for one with fewer.
    int hitBudget = 150;
    /// Largest shift tried when measuring tolerance (frames).
    int maxShift = 10;
    /// Progress lines go here (null: none).
    std::FILE* log = nullptr;
};

struct ClearRun {
    bool cleared = false;
    unsigned long goalFrame = 0;
    float goalTime = 0;  ///< countdown at the goal (s)
    float minTime = 10;  ///< lowest countdown on the way (s)
    int hits = 0;        ///< creatures run into on the way
};

struct Solution {
    bool found = false;
    std::vector<unsigned long> taps;
    ClearRun run;
    int nodes = 0;
    /// Per tap: how many frames earlier / later it can move alone with the round still cleared
    /// (capped at maxShift, and at the distance to the neighbouring taps).
    std::vector<int> earlier, later;
};

/// Searches taps for `round`, from a game started at frame 0 in this process.
Solution solve(int round, const SearchOptions& opt);
/// Plays `taps` from the start of `round` and measures the tolerance of each tap.
Solution check(int round, const std::vector<unsigned long>& taps, const SearchOptions& opt);
