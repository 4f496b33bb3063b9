#include "DBWrapper.h"

#include <sqlite3.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "DBWrapper";
const char* const kDbFile = "karakuri.db";
const char* const kTableScript = "res/createTable.sql";

// The single row every install starts with.
constexpr int kRowId = 1;
constexpr int kInitialNo = 1;
constexpr int kInitialVisitCnt = 0;

// SQLite's own message for a failed exec, or the result code's text when it gave none (for
// example when the handle is missing).
std::string execError(int rc, char* msg) {
    std::string text = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return text;
}
}  // namespace

DBWrapper* DBWrapper::getInstance() {
    static DBWrapper* instance = new DBWrapper();
    return instance;
}

std::string DBWrapper::dbPath() { return FileUtils::getInstance()->getWritablePath() + kDbFile; }

sqlite3* DBWrapper::openDB() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(dbPath().c_str(), &db);
    if (rc != SQLITE_OK) {
        log(LOG_ERROR, kTag, "DB OPEN 失敗");
        // SQLite hands back a handle even when opening fails; it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

bool DBWrapper::closeDB(sqlite3* db) {
    if (sqlite3_close(db) == SQLITE_OK) return true;
    log(LOG_ERROR, kTag, "DB CLOSE 失敗");
    return false;
}

void DBWrapper::createTable() {
    sqlite3* db = openDB();

    // An unreadable script would "succeed" as an empty one; report it as the failure it is.
    std::string script = FileUtils::getInstance()->getStringFromFile(kTableScript);
    if (script.empty()) {
        log(LOG_ERROR, kTag, "テーブル作成失敗 : %s を読めません", kTableScript);
        closeDB(db);
        return;
    }

    char* err = nullptr;
    int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        log(LOG_ERROR, kTag, "テーブル作成失敗 : %s", execError(rc, err).c_str());
        closeDB(db);
        return;
    }

    char* sql = sqlite3_mprintf("insert into user_table values(%d, %d, %d)", kRowId, kInitialNo,
                                kInitialVisitCnt);
    err = nullptr;
    rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The usual outcome after the first launch: the key refuses a second row 1. Anything
        // else (a read-only file, a full disk) is a real fault.
        int priority = (rc == SQLITE_CONSTRAINT) ? LOG_DEBUG : LOG_ERROR;
        log(priority, kTag, "初期データ 設定済み : %s", execError(rc, err).c_str());
    } else {
        log(LOG_DEBUG, kTag, "初期データ 設定");
    }
    sqlite3_free(sql);
    closeDB(db);
}
