// Finds taps that clear a round, by search over tap frames on the real game, and measures how
// far each tap can move with the round still cleared. A try starts from the state it branches
// off: early in the round by playing up to it again (a round plays in a few milliseconds without
// drawing), later from a copy of the game kept at that state (a forked process).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct SearchOptions {
    /// Frames between tried first taps of a single jump, of a double jump, and between tried
    /// second taps of a double jump.
    int step = 4;
    int doubleStep = 8;
    int secondStep = 6;
    /// Choices at each node whose taps are centred in their windows (and so measured exactly)
    /// before one is taken.
    int refine = 3;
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
    int nodeBudget = 600;
    /// Search nodes of each stricter margin before the next is tried: a round that has a way
    /// with that margin shows it well within this (the longest rounds need about a hundred).
    int strictBudget = 200;
    /// Further nodes searched, once a way with creature hits is found, for one with fewer.
    int hitBudget = 60;
    /// Largest shift tried when measuring tolerance, and when centring a tap (frames).
    int maxShift = 10;
    /// Tries from a state at or after this frame run on a copy of the game kept at that state
    /// (a forked process) instead of playing the round up to it again; making the copy costs
    /// about as much as playing this many frames.
    long forkFrom = 700;
    /// Copies of the game a search node's tries run on at a time (two cores: two).
    int copiesAtOnce = 2;
    /// A play with a moved tap stops once it is back in the state of the play without the move
    /// (same frame, same RoundPlay::stateDigest): from there it ends the same way.
    bool rejoin = true;
    /// Look for fire items first from the first pass on (otherwise only after a pass ran short
    /// of time): a finer grid of taps, double jumps always, and where a spring's throw comes down.
    bool itemsFirst = false;
    /// Round number shown on progress lines.
    int round = 0;
    /// Detailed search log goes here (null: none).
    std::FILE* log = nullptr;
    /// A progress line (nodes, runs, best so far) goes here every few seconds (null: none).
    std::FILE* progress = nullptr;
};

struct ClearRun {
    bool cleared = false;
    unsigned long goalFrame = 0;
    float goalTime = 0;  ///< countdown at the goal (s)
    float minTime = 10;  ///< lowest countdown on the way (s)
    int hits = 0;        ///< creatures run into on the way
    /// When not cleared: the frame of the miss, and what the player touched then ("block",
    /// "doll", "spring", "fall" or "time").
    unsigned long missFrame = 0;
    std::string missedOn;
    /// Taps of blind jumps: the piece landed on was not yet on screen when the tap was made.
    std::vector<unsigned long> blindTaps;
};

struct Solution {
    bool found = false;
    std::vector<unsigned long> taps;
    ClearRun run;
    int nodes = 0;
    long runs = 0;  ///< rounds (re)started for the search and the measuring
    /// Per tap: how many frames earlier / later it can move alone with the round still cleared
    /// (capped at maxShift, and at the distance to the neighbouring taps).
    std::vector<int> earlier, later;
};

class RoundPlay;

/// Searches taps for the round `p` plays.
Solution solve(RoundPlay& p, const SearchOptions& opt);
/// Moves the taps of a replay that clears to the middles of their windows (passes over all taps,
/// until none moves or after `passes`), then measures them as check() does.
Solution centre(RoundPlay& p, const std::vector<unsigned long>& taps, const SearchOptions& opt, int passes = 3);
/// Plays `taps` from the start of the round and measures the tolerance of each tap.
Solution check(RoundPlay& p, const std::vector<unsigned long>& taps, const SearchOptions& opt);
/// Plays `taps` from the start of the round to its end.
ClearRun playOut(RoundPlay& p, const std::vector<unsigned long>& taps);
