#include "UserTable.h"

#include <sqlite3.h>

#include <new>
#include <string>

#include "DBWrapper.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "UserTable";
constexpr int kRowId = 1;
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
            no = sqlite3_column_int(stmt, 0);
            visit_cnt = sqlite3_column_int(stmt, 1);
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
    DBWrapper* dbw = DBWrapper::getInstance();
    sqlite3* db = dbw->openDB();
    char* sql = sqlite3_mprintf("update user_table set no = %d, visit_cnt = %d where id = %d",
                                no, visit_cnt, kRowId);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string text = err ? err : sqlite3_errstr(rc);
        log(LOG_ERROR, kTag, "UPDATE 失敗 : %s", text.c_str());
    }
    sqlite3_free(err);
    sqlite3_free(sql);
    dbw->closeDB(db);
}
