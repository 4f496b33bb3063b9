#include "RecordStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "DBWrapper.h"
#include "UserTable.h"
#include "engine/Log.h"

namespace {
const char* const kTag = "UserTable";
constexpr int kRowId = 1;
constexpr int kBusyStepMs = 5;  // the writer's busy wait looks at the stop flag this often

std::atomic<int> gRetryIntervalMs{RecordStore::kDefaultRetryIntervalMs};
// Set while the writer is being stopped: its busy wait ends at once.
std::atomic<bool> gStopping{false};

// SQLite's own integer reading of a stored value (NULL, text that is no number and blobs count
// as 0), the reading the record's select makes too.
std::string storedInt(const char* column) { return std::string("ifnull(cast(") + column + " as integer), 0)"; }

// "column = the larger of the stored value and `value`": a damaged value is replaced and a
// higher one is kept.
std::string raiseTo(const char* column, long long value) {
    return std::string(column) + " = max(" + storedInt(column) + ", " + std::to_string(value) + ")";
}

// The launch count plus `n` in one statement, so that copies of the game started together all
// count; it stops at INT_MAX (a larger stored value is kept), and a negative or damaged count
// counts as 0.
std::string addToCount(long long n) {
    return "visit_cnt = " + RecordStore::addSaturating("max(" + storedInt("visit_cnt") + ", 0)", n);
}

struct BusyWait {
    int limitMs;
};
int onBusy(void* arg, int count) {
    const BusyWait* w = static_cast<const BusyWait*>(arg);
    if (gStopping.load() || count * kBusyStepMs >= w->limitMs) return 0;
    sqlite3_sleep(kBusyStepMs);
    return 1;
}

// The result code of the last failed statement of a write, for telling a file that will let
// the write through later (busy, full, read-only, an I/O error) from a damaged one.
thread_local int tLastCode = SQLITE_OK;

bool exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return true;
    tLastCode = rc;
    error = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return false;
}

// Failures that time (another program letting go, room made, a remount) can mend, so the
// background writer keeps trying them; a damaged file is tried again only when the game saves.
bool mendsWithTime(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_FULL: case SQLITE_READONLY:
        case SQLITE_IOERR: case SQLITE_CANTOPEN: case SQLITE_PERM: case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

// Row 1 as the record reads it; false if there is none or the read failed.
bool selectRow(sqlite3* db, RecordStore::Row& row, std::string& error) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id == 1", -1, &st, nullptr);
    bool found = false;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            row.no = UserTable::clampNo(sqlite3_column_int64(st, 0));
            row.visitCnt = int(std::clamp<sqlite3_int64>(sqlite3_column_int64(st, 1), 0, INT_MAX));
            found = true;
        }
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    row.loaded = found && rc == SQLITE_DONE;
    if (rc == SQLITE_DONE && !found) error = "row 1 is missing";
    return row.loaded;
}

void onExit() { RecordStore::get().finish(); }

// The round records of `c`, in a savepoint of the write's transaction: what time mends (a full
// disk, a lock) fails the whole write, so it waits with the rest; a table that cannot take them
// drops them alone (named in `refused`), so it never holds back the progress.
bool writeRounds(sqlite3* db, const RecordStore::Changes& c, std::string& refused, std::string& error) {
    if (c.rounds.empty()) return true;
    if (!exec(db, "savepoint rounds", error)) return false;
    std::string why;
    if (exec(db, RoundRecord::writeSql(c.rounds), why)) return exec(db, "release rounds", error);
    if (mendsWithTime(tLastCode)) {
        error = why;
        return false;
    }
    refused = why;
    return exec(db, "rollback to rounds", error) && exec(db, "release rounds", error);
}
}  // namespace

std::string RecordStore::addSaturating(const std::string& v, long long n) {
    const std::string top = std::to_string(INT_MAX);
    return "case when " + v + " >= " + top + " - " + std::to_string(n) + " then max(" + v + ", " + top + ") else " +
           v + " + " + std::to_string(n) + " end";
}

void RecordStore::Changes::merge(const Changes& later) {
    if (createScript.empty()) createScript = later.createScript;
    addVisits = std::min<long long>(addVisits + later.addVisits, INT_MAX);
    raiseNo = std::max(raiseNo, later.raiseNo);
    raiseVisitCnt = std::max(raiseVisitCnt, later.raiseVisitCnt);
    clears.insert(clears.end(), later.clears.begin(), later.clears.end());
    for (const auto& [round, change] : later.rounds) rounds[round].add(change);
}

RecordStore& RecordStore::get() {
    static RecordStore* store = new RecordStore();
    return *store;
}

void RecordStore::setRetryIntervalMs(int ms) { gRetryIntervalMs = ms; }

bool RecordStore::write(const std::string& path, const Changes& c, int busyMs, Written& out, std::string& error) {
    Row& row = out.row;
    tLastCode = SQLITE_CANTOPEN;
    sqlite3* db = DBWrapper::openAt(path, busyMs, &error);
    if (!db) return false;
    // The background writer's long waits end at once when it is stopped; the main thread's
    // short one is SQLite's own.
    BusyWait wait{busyMs};
    if (busyMs > DBWrapper::kMainThreadBusyMs) sqlite3_busy_handler(db, &onBusy, &wait);
    const std::string where = " where id = " + std::to_string(kRowId);
    bool ok = exec(db, "begin immediate", error);
    if (ok && !c.createScript.empty())
        ok = exec(db, c.createScript, error) &&
             exec(db, "insert or ignore into user_table values(1, " + std::to_string(UserTable::kMinNo) + ", 0)", error);
    if (ok && c.addVisits > 0) {
        ok = exec(db, "update user_table set " + addToCount(c.addVisits) + where, error);
        // Without row 1 the count would be lost without a word.
        if (ok && sqlite3_changes(db) == 0) ok = false, error = "row 1 is missing", tLastCode = SQLITE_ERROR;
    }
    if (ok && c.raiseNo > 0) ok = exec(db, "update user_table set " + raiseTo("no", c.raiseNo) + where, error);
    if (ok && c.raiseVisitCnt >= 0)
        ok = exec(db, "update user_table set " + raiseTo("visit_cnt", c.raiseVisitCnt) + where, error);
    // A round cleared while `no` was unknown opens the next one if it was the newest open one.
    const std::string storedNo = "max(" + std::to_string(UserTable::kMinNo) + ", min(" +
                                 std::to_string(UserTable::kMaxNo) + ", " + storedInt("no") + "))";
    for (int round : c.clears) {
        if (!ok) break;
        ok = exec(db,
                  "update user_table set no = " + std::to_string(UserTable::noAfterClear(round, round)) + where +
                      " and " + storedNo + " = " + std::to_string(round),
                  error);
    }
    if (ok) ok = writeRounds(db, c, out.roundsRefused, error);
    if (ok && !selectRow(db, row, error)) ok = false, tLastCode = sqlite3_errcode(db);
    int readCode = SQLITE_OK;
    if (ok && !RoundRecord::readAll(db, out.rounds, readCode)) ok = false, tLastCode = readCode, error = sqlite3_errmsg(db);
    if (ok) ok = exec(db, "commit", error);
    if (!ok) {
        const int code = tLastCode;
        std::string ignored;
        exec(db, "rollback", ignored);
        tLastCode = code;
    }
    sqlite3_close(db);
    return ok;
}

RecordStore::Row RecordStore::shown() const {
    Row r = read_;
    long long visits = r.visitCnt;
    for (const Changes* c : {&inFlight_, &pending_}) {
        visits += c->addVisits;
        visits = std::max<long long>(visits, c->raiseVisitCnt);
        r.no = std::max(r.no, c->raiseNo);
    }
    for (const Changes* c : {&inFlight_, &pending_})
        for (int round : c->clears) r.no = UserTable::noAfterClear(std::max(r.no, UserTable::kMinNo), round);
    r.visitCnt = int(std::clamp<long long>(visits, 0, INT_MAX));
    return r;
}

bool RecordStore::roundsSeen(const std::string& path, const RoundRecord::All* read, RoundRecord::All& out) {
    switchTo(path);
    std::lock_guard<std::mutex> lk(m_);
    if (read) {
        rounds_ = *read;
        roundsKnown_ = true;
    }
    out = rounds_;
    for (const Changes* c : {&inFlight_, &pending_})
        for (const auto& [round, change] : c->rounds) out[std::size_t(round - 1)].add(change);
    return roundsKnown_;
}

void RecordStore::setLastPlayed(const std::string& path, int round) {
    switchTo(path);
    std::lock_guard<std::mutex> lk(m_);
    lastPlayed_ = round;
}

int RecordStore::lastPlayed(const std::string& path) {
    switchTo(path);
    std::lock_guard<std::mutex> lk(m_);
    return lastPlayed_;
}

void RecordStore::switchTo(const std::string& path) {
    {
        std::lock_guard<std::mutex> lk(m_);
        if (path_ == path) return;
    }
    reset();
    std::lock_guard<std::mutex> lk(m_);
    path_ = path;
}

RecordStore::Row RecordStore::seen(const std::string& path, const Row* read) {
    switchTo(path);
    std::lock_guard<std::mutex> lk(m_);
    if (read) {
        read_ = *read;
        read_.loaded = true;
    }
    return shown();
}

bool RecordStore::keep(const std::string& path, const Changes& c, std::string& error) {
    switchTo(path);
    {
        std::lock_guard<std::mutex> lk(m_);
        pending_.merge(c);
    }
    bool mendable = true;
    if (attempt(DBWrapper::kMainThreadBusyMs, error, &mendable)) return true;
    std::lock_guard<std::mutex> lk(m_);
    ++failedTries_;
    leaveToWriter(mendable);
    return false;
}

void RecordStore::keepForLater(const std::string& path, const Changes& c) {
    switchTo(path);
    lastTryAtExit();
    std::lock_guard<std::mutex> lk(m_);
    pending_.merge(c);
}

void RecordStore::keepUnwritten(const std::string& path, const Changes& c, int code) {
    switchTo(path);
    std::lock_guard<std::mutex> lk(m_);
    pending_.merge(c);
    ++failedTries_;
    leaveToWriter(mendsWithTime(code));
}

void RecordStore::leaveToWriter(bool mendable) {
    // A damaged file is not tried in the background: only when the game saves again.
    parked_ = !mendable;
    if (parked_) return;
    startWorker();
    due_ = true;
    wake_.notify_all();
}

bool RecordStore::attempt(int busyMs, std::string& error, bool* mendable) {
    Changes job;
    std::string path;
    {
        std::lock_guard<std::mutex> lk(m_);
        if (pending_.empty()) return true;
        job = std::move(pending_);
        pending_ = Changes();
        inFlight_ = job;
        path = path_;
    }
    Written written;
    const bool ok = write(path, job, busyMs, written, error);
    if (mendable) *mendable = !ok && mendsWithTime(tLastCode);
    std::lock_guard<std::mutex> lk(m_);
    if (path != path_) return ok;  // forgotten meanwhile
    inFlight_ = Changes();
    settled_.notify_all();
    if (ok) {
        read_ = written.row;
        rounds_ = written.rounds;
        roundsKnown_ = true;
        if (!written.roundsRefused.empty()) roundsRefused_ = written.roundsRefused;
        parked_ = false;
        if (failedTries_ > 0 && pending_.empty()) landed_ = true;
    } else {
        job.merge(pending_);
        pending_ = std::move(job);
    }
    return ok && pending_.empty();
}

void RecordStore::lastTryAtExit() {
    static const bool atExit = std::atexit(&onExit) == 0;
    (void)atExit;
}

void RecordStore::startWorker() {
    if (worker_.joinable()) return;
    lastTryAtExit();
    stop_ = false;
    gStopping = false;
    worker_ = std::thread([this] { work(); });
}

void RecordStore::work() {
    std::unique_lock<std::mutex> lk(m_);
    while (!stop_) {
        if (!poked_ && !due_) {
            wake_.wait(lk, [this] { return stop_ || poked_ || due_; });
            continue;
        }
        // A rest first: the main thread has just tried, or the last try here failed.
        if (!poked_) {
            wake_.wait_for(lk, std::chrono::milliseconds(gRetryIntervalMs.load()), [this] { return stop_ || poked_; });
            if (stop_) break;
        }
        poked_ = due_ = false;
        if (pending_.empty() || parked_) continue;
        lk.unlock();
        std::string error;
        bool mendable = true;
        const bool ok = attempt(DBWrapper::busyTimeoutMs(), error, &mendable);
        lk.lock();
        if (!ok) {
            ++failedTries_;
            parked_ = !mendable;
            due_ = mendable;
        }
    }
}

bool RecordStore::rowKnown() {
    std::lock_guard<std::mutex> lk(m_);
    return read_.loaded;
}

bool RecordStore::progressWaiting() {
    std::lock_guard<std::mutex> lk(m_);
    for (const Changes* c : {&inFlight_, &pending_}) {
        if (c->raiseNo > 0 || !c->clears.empty()) return true;
        for (const auto& entry : c->rounds)
            if (entry.second.clears > 0) return true;
    }
    return false;
}

bool RecordStore::waiting() {
    std::lock_guard<std::mutex> lk(m_);
    return !pending_.empty() || !inFlight_.empty();
}

bool RecordStore::retrying() {
    std::lock_guard<std::mutex> lk(m_);
    return failedTries_ > 0;
}

bool RecordStore::poll() {
    bool landed = false;
    int tries = 0;
    std::string refused;
    {
        std::lock_guard<std::mutex> lk(m_);
        std::swap(landed, landed_);
        if (landed) std::swap(tries, failedTries_);
        std::swap(refused, roundsRefused_);
    }
    if (landed) eng::log(eng::LOG_INFO, kTag, "記録を保存しました (%d 回目)", tries + 1);
    if (!refused.empty()) eng::log(eng::LOG_ERROR, "RoundRecord", "round_record に書けません : %s", refused.c_str());
    return progressWaiting();
}

void RecordStore::retryNow() {
    std::lock_guard<std::mutex> lk(m_);
    if (pending_.empty() || parked_ || !worker_.joinable()) return;
    poked_ = true;
    wake_.notify_all();
}

bool RecordStore::flush() {
    {
        // What the writer has in hand right now is its to finish.
        std::unique_lock<std::mutex> lk(m_);
        settled_.wait_for(lk, std::chrono::milliseconds(kLastTryWaitMs), [this] { return inFlight_.empty(); });
    }
    std::string error;
    return attempt(kLastTryWaitMs, error) && !waiting();
}

void RecordStore::finish() {
    stopWorker();
    std::string error;
    // The log and the trace may be gone by now: the word goes straight to standard error.
    if (!attempt(kLastTryWaitMs, error)) std::fprintf(stderr, "E/%s: 記録を保存できませんでした : %s\n", kTag, error.c_str());
}

void RecordStore::stopWorker() {
    {
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
        gStopping = true;
        wake_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    gStopping = false;
    std::lock_guard<std::mutex> lk(m_);
    stop_ = false;
}

void RecordStore::reset() {
    stopWorker();
    std::lock_guard<std::mutex> lk(m_);
    path_.clear();
    read_ = Row();
    rounds_ = RoundRecord::All();
    roundsKnown_ = false;
    roundsRefused_.clear();
    lastPlayed_ = 0;
    pending_ = Changes();
    inFlight_ = Changes();
    poked_ = due_ = parked_ = false;
    landed_ = false;
    failedTries_ = 0;
}
