// Opens and closes the game's SQLite file ("karakuri.db" in the writable directory) and makes
// sure its table and single row exist. No connection stays open between operations.
#pragma once

#include <string>

struct sqlite3;

class DBWrapper {
public:
    /// The process-wide instance, made on first use and never freed.
    static DBWrapper* getInstance();

    /// An open handle for the database file (created if missing), or null (logged). It waits
    /// for another program's lock only kMainThreadBusyMs: a statement on a file that stays
    /// locked fails with SQLITE_BUSY, so that no frame waits on the file.
    sqlite3* openDB();
    /// A handle for `path` that waits up to `busyTimeoutMs` for a lock. Null on failure: the
    /// reason goes to `why` when given, else to the log (the save worker, which must not log).
    static sqlite3* openAt(const std::string& path, int busyTimeoutMs, std::string* why = nullptr);
    /// Closes the handle (null is fine); false (logged) if SQLite refuses.
    bool closeDB(sqlite3* db);
    /// Runs the table script "res/createTable.sql" and inserts the first row if it is missing.
    /// Every failure is logged; nothing already stored is changed.
    void createTable();

    /// The full path of the database file.
    static std::string dbPath();
    /// The database file's path in the writable directory `dir` (with or without a trailing
    /// separator).
    static std::string dbPathIn(const std::string& dir);
    /// True if the database file exists as a regular file (it may still be unreadable).
    static bool fileExists();

    /// How long the background saver waits for another program's lock before it tries again
    /// later. Tests set it small.
    static int busyTimeoutMs();
    static void setBusyTimeoutMs(int ms);
    static constexpr int kDefaultBusyTimeoutMs = 3000;
    /// The main thread's wait for a lock: long enough for another program's short read, short
    /// enough that no frame notices.
    static constexpr int kMainThreadBusyMs = 2;

private:
    DBWrapper() = default;
};
