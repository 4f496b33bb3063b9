#include "RoundRecord.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "DBWrapper.h"
#include "RecordStore.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "RoundRecord";
constexpr float kCsPerSecond = 100;

const char* const kCreateSql =
    "create table if not exists round_record(round integer primary key, best_left_cs integer, "
    "tries integer, clears integer);";

// A stored count as the record reads it: a whole number within 0..INT_MAX, else 0 (absent).
std::string validCount(const char* column) {
    return std::string("case when typeof(") + column + ") = 'integer' and " + column + " between 0 and " +
           std::to_string(INT_MAX) + " then " + column + " else 0 end";
}
const std::string kValidBest = "case when typeof(best_left_cs) = 'integer' and best_left_cs between 0 and " +
                               std::to_string(RoundRecord::kMaxBestLeftCs) + " then best_left_cs else " +
                               std::to_string(RoundRecord::kNoBest) + " end";

int countOf(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) != SQLITE_INTEGER) return 0;
    const sqlite3_int64 v = sqlite3_column_int64(st, col);
    return (v < 0 || v > INT_MAX) ? 0 : int(v);
}
int bestOf(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) != SQLITE_INTEGER) return RoundRecord::kNoBest;
    const sqlite3_int64 v = sqlite3_column_int64(st, col);
    return (v < 0 || v > RoundRecord::kMaxBestLeftCs) ? RoundRecord::kNoBest : int(v);
}
bool validRound(long long round) { return round >= 1 && round <= kRoundCount; }

// Failures of a read that time mends (another program's lock, an I/O error); anything else
// (no such table, a table of another shape) means the records are absent.
bool readFailed(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_IOERR: case SQLITE_NOMEM: case SQLITE_CANTOPEN:
            return true;
        default:
            return false;
    }
}

// The records as the file holds them now, without waiting for another program's lock; false
// if it could not be read.
bool readFile(RoundRecord::All& out) {
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    int code = SQLITE_CANTOPEN;
    const bool ok = db && RoundRecord::readAll(db, out, code);
    dbw->closeDB(db);
    return ok;
}

std::string seconds(int cs) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", cs / 100, cs % 100);
    return text;
}

// The player's texts in one language.
struct Texts {
    const char* line;     // round, best, tries, clears
    const char* noBest;   // in place of the best before the first clear
    const char* newBest;  // the seconds left
};
constexpr int kJapanese = 0, kEnglish = 1;
const Texts kTexts[] = {
    {"ステージ%d  ベスト %s  ちょうせん %dかい  クリア %dかい", "--", "しんきろく！ のこり %sびょう"},
    {"Round %d  Best %s  Tries %d  Clears %d", "--", "New record! %s s left"},
};
// The language the player reads: the pictures' (English when their English folder is searched).
const Texts& texts() {
    return kTexts[eng::FileUtils::getInstance()->getLanguageFolder() == "en" ? kEnglish : kJapanese];
}
}  // namespace

void RoundRecord::add(const RoundRecord& change) {
    tries = int(std::min<long long>(static_cast<long long>(tries) + change.tries, INT_MAX));
    clears = int(std::min<long long>(static_cast<long long>(clears) + change.clears, INT_MAX));
    bestLeftCs = std::max(bestLeftCs, change.bestLeftCs);
}

int RoundRecord::toCs(float secondsLeft) {
    return int(std::clamp<long>(std::lround(secondsLeft * kCsPerSecond), 0, kMaxBestLeftCs));
}

void RoundRecord::countTry(int round) {
    if (!validRound(round)) return;
    RecordStore& store = RecordStore::get();
    store.setLastPlayed(DBWrapper::dbPath(), round);
    // A try is written when the round ends, with its clear if there is one: a write of its own
    // at every start of a round would cost one more disk sync each time.
    RecordStore::Changes c;
    c.rounds[round].tries = 1;
    store.keepForLater(DBWrapper::dbPath(), c);
}

bool RoundRecord::countClear(int round, float secondsLeft) {
    if (!validRound(round)) return false;
    RoundRecord before;
    const bool known = of(round, before);
    RoundRecord r;
    r.clears = 1;
    r.bestLeftCs = toCs(secondsLeft);
    RecordStore::Changes c;
    c.rounds[round] = r;
    RecordStore::get().keepForLater(DBWrapper::dbPath(), c);
    return known && r.bestLeftCs > before.bestLeftCs;
}

void RoundRecord::saveWaiting() {
    RecordStore& store = RecordStore::get();
    // A write that failed just now (the progress's) is the background writer's to repeat.
    std::string error;
    if (store.waiting() && !store.retrying() && !store.keep(DBWrapper::dbPath(), RecordStore::Changes(), error))
        log(LOG_ERROR, kTag, "round_record UPDATE 失敗 : %s", error.c_str());
    store.poll();  // says so if the records were refused
}

bool RoundRecord::all(All& out) {
    RecordStore& store = RecordStore::get();
    // While the last write failed the file is held or cannot be written: what was last known
    // is shown with what waits, and the frame does not wait on the lock once more.
    All read;
    const bool ok = !store.retrying() && readFile(read);
    return store.roundsSeen(DBWrapper::dbPath(), ok ? &read : nullptr, out);
}

bool RoundRecord::of(int round, RoundRecord& out) {
    All shown;
    const bool known = all(shown);
    out = validRound(round) ? shown[std::size_t(round - 1)] : RoundRecord();
    return known;
}

int RoundRecord::lastPlayed() { return RecordStore::get().lastPlayed(DBWrapper::dbPath()); }

bool RoundRecord::readAll(sqlite3* db, All& out, int& code) {
    out = All();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "select round, best_left_cs, tries, clears from round_record", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) != SQLITE_INTEGER) continue;
            const sqlite3_int64 round = sqlite3_column_int64(st, 0);
            if (!validRound(round)) continue;
            RoundRecord& r = out[std::size_t(round - 1)];
            r.bestLeftCs = bestOf(st, 1);
            r.tries = countOf(st, 2);
            r.clears = countOf(st, 3);
        }
    }
    sqlite3_finalize(st);
    code = rc;
    if (rc == SQLITE_DONE || !readFailed(rc)) {
        if (rc != SQLITE_DONE) out = All();  // part-read from an unusable table: all absent
        return true;
    }
    return false;
}

std::string RoundRecord::writeSql(const Changes& changes) {
    std::string sql = kCreateSql;
    for (const auto& [round, c] : changes) {
        if (!validRound(round)) continue;
        const std::string r = std::to_string(round);
        // Not "or ignore": a table that refuses the row must say so, not drop the record.
        sql += "insert into round_record(round, tries, clears) values(" + r + ", 0, 0) on conflict(round) do nothing;";
        std::string set;
        auto also = [&set](const std::string& s) { set += (set.empty() ? "" : ", ") + s; };
        if (c.tries > 0) also("tries = " + RecordStore::addSaturating(validCount("tries"), c.tries));
        if (c.clears > 0) also("clears = " + RecordStore::addSaturating(validCount("clears"), c.clears));
        if (c.hasBest()) also("best_left_cs = max(" + kValidBest + ", " + std::to_string(c.bestLeftCs) + ")");
        if (!set.empty()) sql += "update round_record set " + set + " where round = " + r + ";";
    }
    return sql;
}

bool RoundRecord::clearAll(const std::string& dbFile, int busyMs, std::string& error) {
    sqlite3* db = DBWrapper::openAt(dbFile, busyMs, &error);
    if (!db) return false;
    // A view of that name is dropped as a view; the table is made afresh in either case.
    sqlite3_stmt* st = nullptr;
    std::string kind = "table";
    int rc = sqlite3_prepare_v2(db, "select type from sqlite_master where name = 'round_record'", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db);
    const std::string sql = "begin immediate; drop " + std::string(kind == "view" ? "view" : "table") +
                            " if exists round_record; " + kCreateSql + " commit;";
    char* err = nullptr;
    if (ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        ok = false;
        error = err ? err : sqlite3_errmsg(db);
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    }
    sqlite3_free(err);
    sqlite3_close(db);
    return ok;
}

std::string RoundRecord::selectText(int round, const RoundRecord& r) {
    const Texts& t = texts();
    const std::string best = r.hasBest() ? seconds(r.bestLeftCs) : t.noBest;
    char text[160];
    std::snprintf(text, sizeof text, t.line, round, best.c_str(), r.tries, r.clears);
    return text;
}

std::string RoundRecord::newBestText(int bestLeftCs) {
    char text[96];
    std::snprintf(text, sizeof text, texts().newBest, seconds(bestLeftCs).c_str());
    return text;
}
