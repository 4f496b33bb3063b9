#include "DBWrapper.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "RecordStore.h"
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

// The background saver's wait for another program's lock (the sqlite3 client reading the
// file, a backup); the main thread never waits.
std::atomic<int> gBusyTimeoutMs{DBWrapper::kDefaultBusyTimeoutMs};

// SQLite's own message for a failed exec, or the result code's text when it gave none (for
// example when the handle is missing).
std::string execError(int rc, char* msg) {
    std::string text = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return text;
}
// Why the file at `path` cannot be opened for writing. SQLite's last error number is often
// that of its read-only retry ("No such file" for a file it could not create), so the file,
// or the directory where it would be made, is asked first.
int openFailureReason(const std::string& path, int sqliteErrno) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && errno != ENOENT) return errno;  // a link loop, say
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return errno;
        ::close(fd);
        return sqliteErrno;
    }
    const std::string::size_type slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno != EINVAL) return errno;
    return sqliteErrno;
}
}  // namespace

DBWrapper* DBWrapper::getInstance() {
    static DBWrapper* instance = new DBWrapper();
    return instance;
}

std::string DBWrapper::dbPath() { return FileUtils::getInstance()->getWritablePath() + kDbFile; }

std::string DBWrapper::dbPathIn(const std::string& dir) {
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + kDbFile;
}

bool DBWrapper::fileExists() {
    struct stat st;
    return ::stat(dbPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int DBWrapper::busyTimeoutMs() { return gBusyTimeoutMs; }
void DBWrapper::setBusyTimeoutMs(int ms) { gBusyTimeoutMs = ms; }

sqlite3* DBWrapper::openDB() { return openAt(dbPath(), kMainThreadBusyMs); }

sqlite3* DBWrapper::openAt(const std::string& path, int busyTimeoutMs, std::string* whyOut) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path.c_str(), &db);
    if (rc != SQLITE_OK) {
        // The file and why: SQLite's message, and the system's reason when there is one.
        std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const int sysErr = openFailureReason(path, db ? sqlite3_system_errno(db) : 0);
        if (sysErr != 0) why += std::string(" (") + std::strerror(sysErr) + ")";
        if (whyOut)
            *whyOut = why;
        else
            log(LOG_ERROR, kTag, "DB OPEN 失敗 : %s : %s", path.c_str(), why.c_str());
        // SQLite hands back a handle even when opening fails; it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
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

    // What could not be made now (a busy, full or read-only file) is made by the background
    // writer as soon as the file lets it, before the launch count it holds back.
    RecordStore::Changes later;
    later.createScript = script;

    char* err = nullptr;
    int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        log(LOG_ERROR, kTag, "テーブル作成失敗 : %s", execError(rc, err).c_str());
        const bool opened = db != nullptr;
        closeDB(db);
        RecordStore::get().keepUnwritten(dbPath(), later, opened ? rc : SQLITE_CANTOPEN);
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
        if (rc != SQLITE_CONSTRAINT) RecordStore::get().keepUnwritten(dbPath(), later, rc);
    } else {
        log(LOG_DEBUG, kTag, "初期データ 設定");
    }
    sqlite3_free(sql);
    closeDB(db);
}
