#include "UserTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>

#include "DBWrapper.h"
#include "RecordStore.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "UserTable";

std::function<void()>& beforeSaveHook() {
    static std::function<void()> hook;
    return hook;
}

int clampCount(sqlite3_int64 v) { return static_cast<int>(std::clamp<sqlite3_int64>(v, 0, INT_MAX)); }

// Keeps `c` for the file and tries it at once; a failure is logged (the change waits).
void keepAndTry(const RecordStore::Changes& c) {
    std::string error;
    if (!RecordStore::get().keep(DBWrapper::dbPath(), c, error))
        log(LOG_ERROR, kTag, "UPDATE 失敗 : %s", error.c_str());
}
}  // namespace

UserTable::UserTable() { select(); }

UserTable* UserTable::create() {
    UserTable* t = new (std::nothrow) UserTable();
    if (!t) return nullptr;
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

int UserTable::clampNo(long long v) { return static_cast<int>(std::clamp<long long>(v, kMinNo, kMaxNo)); }

void UserTable::setBeforeSaveHook(std::function<void()> hook) { beforeSaveHook() = std::move(hook); }

void UserTable::select() {
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    sqlite3_stmt* stmt = nullptr;
    RecordStore::Row row;
    int rc = sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id == 1", -1,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) {
        log(LOG_ERROR, kTag, "Select UserTable error.");
    } else {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            row.no = clampNo(sqlite3_column_int64(stmt, 0));
            row.visitCnt = clampCount(sqlite3_column_int64(stmt, 1));
            row.loaded = true;
        }
        // A busy or damaged file stops the read part-way: say so rather than pass it over.
        if (rc != SQLITE_DONE) {
            log(LOG_ERROR, kTag, "Select UserTable error.");
            row.loaded = false;
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    dbw->closeDB(db);

    RecordStore& store = RecordStore::get();
    const RecordStore::Row shown = store.seen(DBWrapper::dbPath(), row.loaded ? &row : nullptr);
    store.poll();
    if (shown.loaded || row.loaded) {
        no = shown.no;
        visit_cnt = shown.visitCnt;
        loaded_ = true;
    }
}

void UserTable::save() {
    if (!loaded_) {
        log(LOG_ERROR, kTag, "UPDATE 失敗 : %s", "the stored record was not read");
        return;
    }
    if (beforeSaveHook()) beforeSaveHook()();
    if (!noChanged_ && !visitCntChanged_) return;

    // Only what this record changed: a launch count saved from a copy read earlier must not
    // write back an old `no`, nor a cleared round an old launch count.
    RecordStore::Changes c;
    if (noChanged_) c.raiseNo = no;
    if (visitCntChanged_) c.raiseVisitCnt = visit_cnt;
    keepAndTry(c);
}

void UserTable::saveClear(int round) {
    if (loaded_) {
        const int next = noAfterClear(no, round);
        if (next == no) return;
        setNo(next);
        save();
        return;
    }
    // The row is unknown (the file was held since the launch): the rule runs in the file.
    RecordStore::Changes c;
    c.clears.push_back(round);
    keepAndTry(c);
}

void UserTable::addVisits(int n) {
    if (n <= 0) return;
    RecordStore::Changes c;
    c.addVisits = n;
    keepAndTry(c);
}
