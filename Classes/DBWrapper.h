// Opens and closes the game's SQLite file ("karakuri.db" in the writable directory) and makes
// sure its table and single row exist. No connection stays open between operations.
#pragma once

#include <string>

struct sqlite3;

class DBWrapper {
public:
    /// The process-wide instance, made on first use and never freed.
    static DBWrapper* getInstance();

    /// An open handle for the database file (created if missing), or null (logged).
    sqlite3* openDB();
    /// Closes the handle (null is fine); false (logged) if SQLite refuses.
    bool closeDB(sqlite3* db);
    /// Runs the table script "res/createTable.sql" and inserts the first row if it is missing.
    /// Every failure is logged; nothing already stored is changed.
    void createTable();

    /// The full path of the database file.
    static std::string dbPath();

private:
    DBWrapper() = default;
};
