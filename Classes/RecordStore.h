// Keeps the saved row safe from a busy, full or read-only file: what the game has read and
// what it still has to write. A change that cannot be written at once is kept here and written
// by a background thread as soon as the file lets it (tried again every second, at once when
// the game scene is left or a scene shows the save notice, and once more when the app goes to
// the background or quits). The main thread waits for a lock only DBWrapper::kMainThreadBusyMs;
// with the file free everything happens on it, within the frame that asked, as it always did.
// A damaged file (not a database, malformed) is not tried in the background, only when the
// game saves again.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RoundRecord.h"

class RecordStore {
public:
    /// The process-wide store, made on first use and never freed.
    static RecordStore& get();

    /// The row as the game should see it: what was read, raised by what waits to be written.
    struct Row {
        int no = 0;
        int visitCnt = 0;
        bool loaded = false;  // the row has been read from this file at least once
    };

    /// What waits to be written (all of it lands in one transaction).
    struct Changes {
        std::string createScript;  // not empty: the table script and row 1 still to be made
        long long addVisits = 0;   // launches and answers to add to the count
        int raiseNo = 0;           // `no` at least this (0: nothing)
        int raiseVisitCnt = -1;    // `visit_cnt` at least this (-1: nothing)
        std::vector<int> clears;   // rounds cleared while `no` was unknown, in order
        RoundRecord::Changes rounds;  // tries and clears to add, bests to raise
        bool empty() const {
            return createScript.empty() && addVisits == 0 && raiseNo == 0 && raiseVisitCnt < 0 &&
                   clears.empty() && rounds.empty();
        }
        void merge(const Changes& later);
    };

    /// Takes note of a row read from `path` just now on the main thread (null: the read
    /// failed). Returns the row to show: the read one or, failing that, the last one known in
    /// this run, with what waits to be written counted in.
    Row seen(const std::string& path, const Row* read);
    /// Keeps `c` to be written to `path` and tries it at once on this thread, together with
    /// whatever else waits, waiting for a lock only a few milliseconds; what does not land is
    /// left to the background writer. True if it landed; otherwise `error` says why.
    bool keep(const std::string& path, const Changes& c, std::string& error);
    /// Keeps `c` to go with the next write (a save, the writer's next try, the app going to
    /// the background or quitting) rather than writing it now: for changes too small to be
    /// worth a write of their own, such as a round started.
    void keepForLater(const std::string& path, const Changes& c);
    /// Keeps `c`, which the caller could not write (SQLite's result `code`), for later.
    void keepUnwritten(const std::string& path, const Changes& c, int code);
    /// Takes note of the round records read from `path` just now (null: the read failed) and
    /// puts in `shown` the last ones known with what waits to be written counted in. False if
    /// they have not been read in this run.
    bool roundsSeen(const std::string& path, const RoundRecord::All* read, RoundRecord::All& shown);
    /// The round whose game scene was entered last in this run on `path` (0: none).
    void setLastPlayed(const std::string& path, int round);
    int lastPlayed(const std::string& path);
    /// True once the row has been read (or written) in this run.
    bool rowKnown();
    /// True while a change of `no`, or a round's clear, waits to be written.
    bool progressWaiting();
    /// True while anything waits to be written.
    bool waiting();
    /// True while a write has failed since the last one that landed (the background writer
    /// tries again).
    bool retrying();
    /// Logs, once, that what waited has landed (only the main thread logs); returns whether
    /// progress still waits.
    bool poll();
    /// Asks the background writer to try at once (a scene change); nothing if nothing waits.
    void retryNow();
    /// One more try on this thread, waiting up to kLastTryWaitMs for a lock (the app goes to
    /// the background). True if nothing waits afterwards.
    bool flush();
    /// The process ends: stops the writer and makes the last try on this thread.
    void finish();
    /// Stops the writer and forgets everything (tests; a new run in the same process).
    void reset();

    /// How long the writer rests after a failed try before the next.
    static void setRetryIntervalMs(int ms);
    static constexpr int kDefaultRetryIntervalMs = 1000;
    /// How long the last try when going to the background or quitting waits for a lock.
    static constexpr int kLastTryWaitMs = 500;

    /// What the file holds after a write.
    struct Written {
        Row row;
        RoundRecord::All rounds;
        /// Not empty: the round records were refused by a table that cannot take them (another
        /// shape, a view); they were dropped and everything else was written.
        std::string roundsRefused;
    };
    /// Runs `c` on `path` in one transaction, waiting up to `busyMs` for a lock. On success
    /// `out` holds the file's state afterwards; on failure `error` holds SQLite's text.
    static bool write(const std::string& path, const Changes& c, int busyMs, Written& out, std::string& error);
    /// `value + n` in SQL, stopping at INT_MAX (`value` is never above it).
    static std::string addSaturating(const std::string& value, long long n);

private:
    RecordStore() = default;
    void switchTo(const std::string& path);
    bool attempt(int busyMs, std::string& error, bool* mendable = nullptr);
    void startWorker();
    static void lastTryAtExit();
    void leaveToWriter(bool mendable);  // with m_ held
    void stopWorker();
    void work();
    Row shown() const;

    std::mutex m_;
    std::condition_variable wake_;     // the writer: something to do
    std::condition_variable settled_;  // a try has ended
    std::string path_;
    Row read_;             // the last row read or written
    RoundRecord::All rounds_;  // the round records last read or written
    bool roundsKnown_ = false;
    std::string roundsRefused_;  // to be logged by the main thread
    int lastPlayed_ = 0;
    Changes pending_;      // waiting to be written
    Changes inFlight_;     // being written by a try right now
    bool poked_ = false;   // try at once (a scene change)
    bool due_ = false;     // try after a rest
    bool parked_ = false;  // the file is damaged: no tries in the background
    bool stop_ = false;
    bool landed_ = false;   // what waited has landed since the last poll
    int failedTries_ = 0;   // tries that failed since the last landing
    std::thread worker_;
};
