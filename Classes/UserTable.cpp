#include "UserTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>

#include "DBWrapper.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "UserTable";
constexpr int kRowId = 1;

// "column = the larger of the stored value and `value`". The stored value is taken as SQLite's
// own integer reading of it (NULL, text that is no number and blobs count as 0), the same
// reading the select makes, so a damaged value is replaced and a higher one is kept.
std::string raiseTo(const char* column, int value) {
    return std::string(column) + " = max(ifnull(cast(" + column + " as integer), 0), " +
           std::to_string(value) + ")";
}

std::function<void()>& beforeSaveHook() {
    static std::function<void()> hook;
    return hook;
}

int clampCount(sqlite3_int64 v) { return static_cast<int>(std::clamp<sqlite3_int64>(v, 0, INT_MAX)); }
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
    int rc = sqlite3_prepare_v2(db, "select no, visit_cnt from user_table where id == 1", -1,
                                &stmt, nullptr);
    if (rc != SQLITE_OK) {
        log(LOG_ERROR, kTag, "Select UserTable error.");
    } else {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            no = clampNo(sqlite3_column_int64(stmt, 0));
            visit_cnt = clampCount(sqlite3_column_int64(stmt, 1));
            loaded_ = true;
        }
        // A busy or damaged file stops the read part-way: say so rather than pass it over.
        if (rc != SQLITE_DONE) log(LOG_ERROR, kTag, "Select UserTable error.");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    dbw->closeDB(db);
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
    std::string set;
    if (noChanged_) set = raiseTo("no", no);
    if (visitCntChanged_) set += (set.empty() ? "" : ", ") + raiseTo("visit_cnt", visit_cnt);
    const std::string sql = "update user_table set " + set + " where id = " + std::to_string(kRowId);

    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string text = err ? err : sqlite3_errstr(rc);
        log(LOG_ERROR, kTag, "UPDATE 失敗 : %s", text.c_str());
    }
    sqlite3_free(err);
    dbw->closeDB(db);
}
