// One round's record of the player's runs: the most time the flame had left at the goal, how
// often the round was started and how often it was cleared. Kept in karakuri.db's table
// round_record, beside the progress and written through the same store, so a busy or full
// file never loses one and no frame waits on it. A record is never lowered.
#pragma once
#include <array>
#include <map>
#include <string>

#include "Rounds.h"

struct sqlite3;

class RoundRecord {
public:
    /// Hundredths of a second left at the best clear; kNoBest while the round was never cleared.
    int bestLeftCs = kNoBest;
    int tries = 0;
    int clears = 0;

    static constexpr int kNoBest = -1;
    /// A stored best above this (the full flame) is damaged.
    static constexpr int kMaxBestLeftCs = 1000;

    bool hasBest() const { return bestLeftCs != kNoBest; }
    bool operator==(const RoundRecord& o) const {
        return bestLeftCs == o.bestLeftCs && tries == o.tries && clears == o.clears;
    }
    /// Adds a change: counts grow by its counts (stopping at INT_MAX), the best rises to its best.
    void add(const RoundRecord& change);
    /// Seconds left as the record keeps them (hundredths, within 0..kMaxBestLeftCs).
    static int toCs(float secondsLeft);

    /// Every round's record, index round - 1.
    using All = std::array<RoundRecord, kRoundCount>;
    /// Changes by round number, as the store keeps them until they are written.
    using Changes = std::map<int, RoundRecord>;

    // --- the game's uses (main thread) ------------------------------------------------------
    /// The game scene of `round` was entered: one more try, written when the round ends (or
    /// the app goes to the background or quits), with whatever else is saved then.
    static void countTry(int round);
    /// `round` was cleared with `secondsLeft`: one more clear, the best raised, written with
    /// the progress when the game scene ends (saveWaiting). True if this is a new best as far
    /// as the stored record can be read now (false when it cannot be).
    static bool countClear(int round, float secondsLeft);
    /// Writes what waits now, on this thread without waiting for a lock; what cannot be written
    /// is left to the background writer.
    static void saveWaiting();
    /// The record of `round` as the player should see it: the stored one with what still waits
    /// to be written counted in. False if it is not known (the file has been held since the
    /// launch); `out` then holds only what waits.
    static bool of(int round, RoundRecord& out);
    /// Every round's record, as `of` gives one.
    static bool all(All& out);
    /// The round whose game scene was entered last in this run (0: none yet).
    static int lastPlayed();

    /// Empties the table (made afresh, so a damaged one is mended), leaving everything else in
    /// the file as it is; waits up to `busyMs` for another program's lock. False with SQLite's
    /// reason in `error` if the file cannot be changed.
    static bool clearAll(const std::string& dbFile, int busyMs, std::string& error);

    // --- for the store ----------------------------------------------------------------------
    /// Reads every round's record on `db`; a value of the wrong type, negative or out of range
    /// reads as absent, and so does a missing or unusable table. False only if the file could
    /// not be read (busy, I/O); `code` then holds SQLite's result.
    static bool readAll(sqlite3* db, All& out, int& code);
    /// The statements that apply `changes`: the table made if missing, each round's row made if
    /// missing, then counts raised with `+ n` and the best with `max`, in the file itself, so
    /// another copy of the game's records are kept and a damaged value is replaced.
    static std::string writeSql(const Changes& changes);

    /// The select scene's line for `round` and the goal's line for a new best.
    static std::string selectText(int round, const RoundRecord& r);
    static std::string newBestText(int bestLeftCs);
    static constexpr float kFontSize = 10;
    static constexpr float kNewBestFontSize = 17;
};
