// Helpers for tests of the saved state: temporary directories, reading and writing the stored
// row with SQLite directly (not through the game), file snapshots, and a scope in which root
// loses its power to write into read-only directories.
#pragma once
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

/// A fresh directory under the system temp dir, removed (with its contents) at the end.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "blaze-db-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// The path with a trailing separator, as the writable directory is reported.
    std::string dir() const { return path_ + "/"; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct Row {
    int id = 0, no = 0, visitCnt = 0;
    bool operator==(const Row& o) const { return id == o.id && no == o.no && visitCnt == o.visitCnt; }
};

inline std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "(" << r.id << ", " << r.no << ", " << r.visitCnt << ")";
}

/// Every row of user_table, read straight from the file (read-only); nullopt if unreadable.
inline std::optional<std::vector<Row>> readRows(const std::string& dbFile) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_stmt* st = nullptr;
    std::optional<std::vector<Row>> out;
    if (sqlite3_prepare_v2(db, "select id, no, visit_cnt from user_table order by id", -1, &st,
                           nullptr) == SQLITE_OK) {
        out.emplace();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out->push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                            sqlite3_column_int(st, 2)});
        if (rc != SQLITE_DONE) out.reset();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

/// The one stored row, or nullopt if the file has not exactly one row.
inline std::optional<Row> readRow(const std::string& dbFile) {
    auto rows = readRows(dbFile);
    if (!rows || rows->size() != 1) return std::nullopt;
    return rows->front();
}

/// A round's record in round_record as SQLite holds it (best NULL: none).
struct Stored {
    std::optional<long long> best;
    long long tries = 0, clears = 0;
    bool operator==(const Stored& o) const { return best == o.best && tries == o.tries && clears == o.clears; }
};
inline std::ostream& operator<<(std::ostream& os, const Stored& s) {
    return os << "(best " << (s.best ? std::to_string(*s.best) : "null") << ", tries " << s.tries << ", clears "
              << s.clears << ")";
}

/// The stored record of `round`, read straight from the file; nullopt if there is none.
inline std::optional<Stored> storedRecord(const std::string& dbFile, int round) {
    sqlite3* db = nullptr;
    std::optional<Stored> out;
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const std::string sql =
            "select best_left_cs, tries, clears from round_record where round = " + std::to_string(round);
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            Stored s;
            if (sqlite3_column_type(st, 0) != SQLITE_NULL) s.best = sqlite3_column_int64(st, 0);
            s.tries = sqlite3_column_int64(st, 1);
            s.clears = sqlite3_column_int64(st, 2);
            out = s;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

/// Writes a database holding just the row (1, no, visitCnt), as an earlier install left it.
inline bool writeRow(const std::string& dbFile, int no, int visitCnt) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(dbFile.c_str(), &db) == SQLITE_OK;
    char* sql = sqlite3_mprintf(
        "create table if not exists user_table(id integer primary key, no integer, visit_cnt "
        "integer); insert or replace into user_table values(1, %d, %d);",
        no, visitCnt);
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_free(sql);
    sqlite3_close(db);
    return ok;
}

/// Runs `sql` on the file over a connection of its own (another program, another copy of the
/// game); false if SQLite refuses it.
inline bool execSql(const std::string& dbFile, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(dbFile.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

inline std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// Names of the files in a directory (to see that no journal or copy was left behind).
inline std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// How many descriptors of this process have `path` open (0 = no connection left open).
inline int openDescriptorsOf(const std::string& path) {
    int n = 0;
    std::error_code ec;
    auto target = std::filesystem::weakly_canonical(path, ec);
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ec2;
        auto to = std::filesystem::read_symlink(e.path(), ec2);
        if (!ec2 && to == target) ++n;
    }
    return n;
}

/// Within this scope, file permissions hold for this thread even when it runs as root (which
/// otherwise writes into read-only directories): the overriding capabilities are dropped from
/// the effective set and restored at the end.
class PermissionsEnforced {
public:
    PermissionsEnforced() {
        if (geteuid() != 0) return;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) |
                                  (1u << CAP_FOWNER));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionsEnforced() {
        if (active_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;
    /// False when running as root and the capabilities could not be dropped.
    bool effective() const { return geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

/// Runs the sqlite3 command-line client on the file; its standard output, or nullopt if the
/// client is not installed or fails.
inline std::optional<std::string> sqliteCli(const std::string& dbFile, const std::string& sql) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return std::nullopt;
    std::string cmd = "sqlite3 '" + dbFile + "' '" + sql + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

}  // namespace dbtest
