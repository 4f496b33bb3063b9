// The saved state on real SQLite files: the table and its first row, reading and writing the
// record, the launch counter, and damaged or unwritable files that must never lose progress.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "DBWrapper.h"
#include "RecordStore.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "case_names.h"
#include "db_fixture.h"
#include "db_support.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Trace.h"

using dbtest::Row;

namespace {

// Adds a search that ignores the log level, used mainly to show that a message is absent at any
// level.
class SavedState : public dbtest::SavedStateTest {
protected:
    bool loggedAny(const std::string& text) const {
        for (const auto& l : trace)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// Log levels passed to logged() along with the text.
constexpr int kDebug = 3, kError = 6;

TEST_F(SavedState, FirstCreateMakesTheFileAndTheInitialRow) {
    DBWrapper::getInstance()->createTable();
    // A row is id, no, visit_cnt, so a new player starts with round 1 open and no visits.
    EXPECT_EQ(dbtest::readRows(db()), (std::vector<Row>{{1, 1, 0}}));
    EXPECT_TRUE(logged("初期データ 設定", kDebug));
    // The text checked above is also the beginning of the "already set" message, so this second
    // check is what proves that the insert took place.
    EXPECT_FALSE(loggedAny("設定済み"));
    // No connection may stay open between operations.
    EXPECT_EQ(dbtest::openDescriptorsOf(db()), 0);
}

TEST_F(SavedState, LaterCreateKeepsTheStoredRow) {
    ASSERT_TRUE(dbtest::writeRow(db(), 9, 14));
    DBWrapper::getInstance()->createTable();
    // The second call shows that creating over an existing table can be repeated without touching
    // the 9 and 14.
    DBWrapper::getInstance()->createTable();
    EXPECT_EQ(dbtest::readRows(db()), (std::vector<Row>{{1, 9, 14}}));
    // The key refuses a second row 1: the normal outcome, not an error.
    EXPECT_TRUE(logged("初期データ 設定済み : UNIQUE constraint failed: user_table.id", kDebug));
    EXPECT_FALSE(loggedAny("テーブル作成失敗"));
    // Also shows that no journal file stays behind next to the database.
    EXPECT_EQ(dbtest::listDir(dir.path()), std::vector<std::string>{"karakuri.db"});
}

TEST_F(SavedState, RecordReadsTheRowAndWritesOnlyOnSave) {
    ASSERT_TRUE(dbtest::writeRow(db(), 6, 11));
    UserTable* t = UserTable::create();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getNo(), 6);
    EXPECT_EQ(t->getVisitCnt(), 11);
    EXPECT_EQ(dbtest::openDescriptorsOf(db()), 0);

    // The setters change the object in memory. The row must stay at 6 and 11 until save().
    t->setNo(7);
    t->setVisitCnt(30);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 6, 11}));
    // A second record reads the file anew and does not share the unsaved 7 and 30 of the first.
    UserTable* again = UserTable::create();
    EXPECT_EQ(again->getNo(), 6);
    EXPECT_EQ(again->getVisitCnt(), 11);

    // One save stores both fields.
    t->save();
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 7, 30}));
    EXPECT_EQ(dbtest::openDescriptorsOf(db()), 0);
    // The client can read the file between operations.
    if (auto out = dbtest::sqliteCli(db(), "select no, visit_cnt from user_table where id = 1")) {
        EXPECT_EQ(*out, "7|30\n");
    }
}

TEST_F(SavedState, RecordIsAutoreleasedAtTheEndOfTheFrame) {
    ASSERT_TRUE(dbtest::writeRow(db(), 1, 1));
    UserTable* t = UserTable::create();
    EXPECT_TRUE(eng::AutoreleasePool::contains(t));
    // The single reference is the pool's, so code that keeps the record beyond a drain has to
    // retain it.
    EXPECT_EQ(t->getReferenceCount(), 1u);
}

// The rule the game scene applies when a round is cleared: only clearing the newest open
// round opens the next one.
struct ClearCase {
    int storedNo, clearedRound, expectedNo;
};
class ClearRound : public SavedState, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearRound, OnlyTheNewestOpenRoundRaisesNo) {
    const ClearCase c = GetParam();
    ASSERT_TRUE(dbtest::writeRow(db(), c.storedNo, 17));
    UserTable* t = UserTable::create();
    t->saveClear(c.clearedRound);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, c.expectedNo, 17}));
}

// The same rule when the row could not be read at the clear (another program held the file
// since the launch): it is applied in the file once the file is free.
TEST_P(ClearRound, TheRuleHoldsWhenTheRowWasUnknown) {
    const ClearCase c = GetParam();
    ASSERT_TRUE(dbtest::writeRow(db(), c.storedNo, 17));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    UserTable* t = UserTable::create();
    ASSERT_FALSE(t->isLoaded());
    t->saveClear(c.clearedRound);
    EXPECT_TRUE(RecordStore::get().progressWaiting());
    ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(RecordStore::get().flush());
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, c.expectedNo, 17}));
}

INSTANTIATE_TEST_SUITE_P(Table, ClearRound,
                         ::testing::Values(ClearCase{1, 1, 2}, ClearCase{5, 3, 5},
                                           ClearCase{5, 5, 6}, ClearCase{20, 20, 21},
                                           ClearCase{21, 20, 21}, ClearCase{7, 1, 7}),
                         [](const auto& i) { return case_names::join("stored", i.param.storedNo, "clears", i.param.clearedRound); });

TEST_F(SavedState, CountUpAddsToTheStoredCountAndKeepsNo) {
    DBWrapper::getInstance()->createTable();
    VisitUtil::countUp(1);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 1, 1}));
    // Replaces the row directly, so the next counts start from 4: declining adds 1 and gives 5,
    // accepting adds 20 and gives 25. The round stays 8 throughout.
    ASSERT_TRUE(dbtest::writeRow(db(), 8, 4));
    VisitUtil::countUp(VisitUtil::kDeclineBonus);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 8, 5}));
    VisitUtil::countUp(VisitUtil::kAcceptBonus);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 8, 25}));
}

TEST_F(SavedState, DialogIsDueAtFourEightAndTwelveOnly) {
    // The range runs well past 12 to show that the dialog does not return at later multiples of
    // four such as 16 or 20.
    for (int cnt = 0; cnt <= 30; ++cnt) {
        ASSERT_TRUE(dbtest::writeRow(db(), 1, cnt));
        bool due = cnt == 4 || cnt == 8 || cnt == 12;
        EXPECT_EQ(VisitUtil::isDialog(), due) << "visit_cnt " << cnt;
        // Asking must not change the count, or a repeated question could get another answer.
        EXPECT_EQ(dbtest::readRow(db()), (Row{1, 1, cnt})) << "isDialog wrote";
    }
}

// --- damaged stored values ---------------------------------------------------------------

// Whatever the file holds in `no`, the record reads a round from 1 to 21, and clearing that
// round stores the next one.
struct StoredNoCase {
    const char* stored;  // an SQL literal
    int reads;           // the `no` the record reads
    int afterClear;      // the stored `no` once the newest open round was cleared
};
class StoredNo : public SavedState, public ::testing::WithParamInterface<StoredNoCase> {};

TEST_P(StoredNo, IsReadWithinTheRoundsAndClearingOpensTheNext) {
    const StoredNoCase c = GetParam();
    ASSERT_TRUE(dbtest::writeRow(db(), 1, 17));
    // The row is first made with ordinary values. The SQL literal then puts in what writeRow
    // cannot express, such as NULL, text or a blob.
    ASSERT_TRUE(dbtest::execSql(db(), std::string("update user_table set no = ") + c.stored));
    UserTable* t = UserTable::create();
    // An odd value in a readable row still counts as loaded. That matters because a record that is
    // not loaded is never written.
    ASSERT_TRUE(t->isLoaded());
    EXPECT_EQ(t->getNo(), c.reads);
    // A stored 0 reads as 1 and is saved as 2. A stored 22 reads as 21, so nothing is saved and
    // the file keeps 22: the limit applies to what is read and is not written back by itself.
    if (t->getNo() <= 20) {
        t->setNo(t->getNo() + 1);
        t->save();
    }
    EXPECT_FALSE(logged("UPDATE 失敗", kError));
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, c.afterClear, 17}));
}

INSTANTIATE_TEST_SUITE_P(Table, StoredNo,
                         ::testing::Values(StoredNoCase{"0", 1, 2}, StoredNoCase{"-7", 1, 2},
                                           StoredNoCase{"-2147483648", 1, 2}, StoredNoCase{"NULL", 1, 2},
                                           StoredNoCase{"'abc'", 1, 2}, StoredNoCase{"x'00ff'", 1, 2},
                                           StoredNoCase{"'4'", 4, 5}, StoredNoCase{"6.5", 6, 7},
                                           StoredNoCase{"21", 21, 21}, StoredNoCase{"22", 21, 22}),
                         [](const auto& i) { return case_names::join("stored", i.param.stored); });

// The launch count stops at its largest value instead of wrapping to a negative one.
struct CountCase {
    const char* stored;  // an SQL literal
    int add;
    // Wider than int, because one case stores 8589934592, which does not fit in 32 bits.
    long long expected;  // stored afterwards
};
class StoredCount : public SavedState, public ::testing::WithParamInterface<CountCase> {};

TEST_P(StoredCount, SaturatesAndIsNeverLowered) {
    const CountCase c = GetParam();
    ASSERT_TRUE(dbtest::writeRow(db(), 3, 0));
    ASSERT_TRUE(dbtest::execSql(db(), std::string("update user_table set visit_cnt = ") + c.stored));
    // 2147483640 plus 20 would pass the largest int, so it stops at 2147483647. The larger
    // 8589934592 is kept and not cut down to that limit. Negative, NULL and text values count as
    // zero, so adding 1 gives 1.
    VisitUtil::countUp(c.add);
    EXPECT_FALSE(logged("UPDATE 失敗", kError));
    auto out = dbtest::sqliteCli(db(), "select no, visit_cnt from user_table");
    // Without the sqlite3 client this comparison is skipped and the checks around it still run.
    if (out) {
        EXPECT_EQ(*out, "3|" + std::to_string(c.expected) + "\n");
    }
    UserTable* t = UserTable::create();
    // Even a stored value beyond int must not turn negative in the record.
    EXPECT_GE(t->getVisitCnt(), 0);
    EXPECT_FALSE(VisitUtil::isDialog());
}

INSTANTIATE_TEST_SUITE_P(Table, StoredCount,
                         ::testing::Values(CountCase{"2147483647", 1, 2147483647LL},
                                           CountCase{"2147483640", VisitUtil::kAcceptBonus, 2147483647LL},
                                           CountCase{"8589934592", 1, 8589934592LL},
                                           CountCase{"-5", 1, 1}, CountCase{"NULL", 1, 1},
                                           CountCase{"'many'", 1, 1}),
                         [](const auto& i) { return case_names::join("stored", i.param.stored, "plus", i.param.add); });

// --- damaged and unwritable files ---------------------------------------------------------

std::vector<unsigned char> validDatabase(const dbtest::TempDir& scratch, int no, int visitCnt) {
    // Built in the scratch directory, so the game's own path stays untouched until the test writes
    // the damaged bytes there.
    std::string p = scratch.file("valid.db");
    dbtest::writeRow(p, no, visitCnt);
    return dbtest::fileBytes(p);
}

// A launch's worth of saved-state work: make sure of the table, count the visit, read the
// record for the first scene, and clear the newest round.
void launchAndClear() {
    DBWrapper::getInstance()->createTable();
    // The visit is counted before the record is read. save() writes both fields, so a record read
    // earlier would put the old count back.
    VisitUtil::countUp(1);
    UserTable* t = UserTable::create();
    t->setNo(t->getNo() + 1);
    t->save();
    // Releases the record as the end of a frame would, so the pointer must not be used after this.
    eng::AutoreleasePool::drain();
}

// One kind of damage. The function gets a scratch directory because the truncated cases start from
// a real database.
struct DamageCase {
    const char* name;
    std::vector<unsigned char> (*bytes)(const dbtest::TempDir&);
    const char* createError;  // what the table creation logs
};

const DamageCase kDamage[] = {
    {"garbage", [](const dbtest::TempDir&) { return std::vector<unsigned char>(3000, 0x5a); },
     "file is not a database"},
    {"text", [](const dbtest::TempDir&) {
         std::string s = "my notes, not a database\n";
         return std::vector<unsigned char>(s.begin(), s.end());
     },
     "file is not a database"},
    {"truncated to half",
     [](const dbtest::TempDir& d) {
         auto b = validDatabase(d, 12, 40);
         b.resize(b.size() / 4);
         return b;
     },
     "database disk image is malformed"},
    {"truncated header",
     [](const dbtest::TempDir& d) {
         auto b = validDatabase(d, 12, 40);
         // An SQLite header is 100 bytes long, so this cuts through it. For this case the table
         // expects the game's own message instead of SQLite's wording.
         b.resize(50);
         return b;
     },
     "テーブル作成失敗"},
};

class DamagedFile : public SavedState, public ::testing::WithParamInterface<DamageCase> {};

// Runs two launches on a damaged file and compares it byte for byte. A file that cannot be read
// must be left as it is, since replacing it with a fresh one would destroy what might still be
// recovered.
TEST_P(DamagedFile, IsLoggedAndNeverRewritten) {
    dbtest::TempDir scratch;
    const std::vector<unsigned char> before = GetParam().bytes(scratch);
    dbtest::writeBytes(db(), before);

    launchAndClear();
    launchAndClear();

    EXPECT_EQ(dbtest::fileBytes(db()), before) << "the damaged file was changed";
    // No journal, copy or replacement may appear beside the file.
    EXPECT_EQ(dbtest::listDir(dir.path()), std::vector<std::string>{"karakuri.db"});
    EXPECT_TRUE(logged("テーブル作成失敗", kError));
    EXPECT_TRUE(loggedAny(GetParam().createError));
    EXPECT_TRUE(logged("Select UserTable error.", kError));
    EXPECT_TRUE(logged("UPDATE 失敗", kError));
    // The closing quote of the JSON string is part of the needle. It limits the match to the
    // message of a successful first insert, which must not happen here.
    EXPECT_FALSE(loggedAny("初期データ 設定\""));
    EXPECT_EQ(dbtest::openDescriptorsOf(db()), 0);

    // What a record reads from such a file: nothing.
    UserTable* t = UserTable::create();
    // Zero is below the first round and marks a failed read. A bad value in a readable row gives 1
    // instead.
    EXPECT_EQ(t->getNo(), 0);
    EXPECT_EQ(t->getVisitCnt(), 0);
    EXPECT_FALSE(VisitUtil::isDialog());
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "truncated header" becomes "truncated_header".
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(SavedState, RecordThatCouldNotBeReadIsNeverWritten) {
    ASSERT_TRUE(dbtest::writeRow(db(), 13, 40));
    // Another program (the sqlite3 client, a backup) holds the file while the record is read.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // An exclusive transaction in SQLite's default journal mode keeps other connections from
    // reading as well as writing.
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    UserTable* t = UserTable::create();
    // create() still returns an object when the read fails, so a caller that needs the real
    // progress has to ask isLoaded().
    EXPECT_FALSE(t->isLoaded());
    EXPECT_TRUE(logged("Select UserTable error.", kError));
    // Ends the lock before the save. The refusal below then comes from the record's own state and
    // not from a busy file.
    ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The file is free again, but the record holds zeros, not the progress.
    t->setVisitCnt(t->getVisitCnt() + 1);
    t->save();
    // Had the save gone through, the row would now be round 0 with 1 visit, and the progress would
    // be lost.
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 13, 40}));
    EXPECT_TRUE(logged("UPDATE 失敗", kError));
}

TEST_F(SavedState, EmptyFileBecomesAFreshDatabase) {
    // An empty file holds no progress; SQLite takes it as an empty database.
    dbtest::writeBytes(db(), {});
    DBWrapper::getInstance()->createTable();
    // The same first row as for a file that did not exist, unlike the damaged files, which get
    // none.
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 1, 0}));
}

TEST_F(SavedState, ReadOnlyDirectoryWithoutAFile) {
    // The directory can still be entered and listed, but no file can be created in it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        dbtest::PermissionsEnforced enforced;
        // Root is normally not held back by permission bits. If they do not apply, the test stops
        // here, because the checks below would prove nothing.
        ASSERT_TRUE(enforced.effective());
        // Also shows that a launch runs to its end without a database: the record is still an
        // object, and its save is refused.
        launchAndClear();
        EXPECT_FALSE(VisitUtil::isDialog());
    }
    // The line names the file and the reason.
    EXPECT_TRUE(logged("DB OPEN 失敗 : " + db() + " : unable to open database file (Permission denied)", kError));
    EXPECT_TRUE(logged("テーブル作成失敗", kError));
    EXPECT_TRUE(logged("Select UserTable error.", kError));
    EXPECT_TRUE(logged("UPDATE 失敗", kError));
    EXPECT_TRUE(dbtest::listDir(dir.path()).empty());
}

TEST_F(SavedState, ADirectoryInThePlaceOfTheFileIsNamedWithTheReason) {
    ASSERT_EQ(mkdir(db().c_str(), 0755), 0);
    launchAndClear();
    // SQLite's own text is the same as for the read-only directory. The reason in brackets tells
    // the two cases apart.
    EXPECT_TRUE(logged("DB OPEN 失敗 : " + db() + " : unable to open database file (Is a directory)", kError));
    EXPECT_TRUE(logged("テーブル作成失敗", kError));
}

TEST_F(SavedState, ReadOnlyDirectoryKeepsTheStoredRow) {
    ASSERT_TRUE(dbtest::writeRow(db(), 4, 9));
    const auto before = dbtest::fileBytes(db());
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    int readNo = 0, readCnt = 0;
    {
        dbtest::PermissionsEnforced enforced;
        ASSERT_TRUE(enforced.effective());
        launchAndClear();
        UserTable* t = UserTable::create();
        readNo = t->getNo();
        readCnt = t->getVisitCnt();
    }
    // The row is still read and cannot be changed; the game shows the progress that waits.
    EXPECT_EQ(readNo, 5);
    EXPECT_EQ(readCnt, 10);
    EXPECT_TRUE(RecordStore::get().progressWaiting());
    EXPECT_EQ(dbtest::fileBytes(db()), before);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 4, 9}));
    EXPECT_TRUE(logged("UPDATE 失敗", kError));
    EXPECT_FALSE(loggedAny("テーブル作成失敗"));
    EXPECT_EQ(dbtest::listDir(dir.path()), std::vector<std::string>{"karakuri.db"});
}

TEST_F(SavedState, ReadOnlyFileKeepsTheStoredRow) {
    ASSERT_TRUE(dbtest::writeRow(db(), 3, 2));
    const auto before = dbtest::fileBytes(db());
    // Here the directory is writable and the file is not, so the update fails with SQLite's
    // read-only message.
    ASSERT_EQ(chmod(db().c_str(), 0444), 0);
    {
        dbtest::PermissionsEnforced enforced;
        ASSERT_TRUE(enforced.effective());
        launchAndClear();
    }
    EXPECT_EQ(dbtest::fileBytes(db()), before);
    EXPECT_TRUE(logged("UPDATE 失敗 : attempt to write a readonly database", kError));
}

TEST_F(SavedState, MissingTableScriptIsATableFailure) {
    dbtest::TempDir emptyRoot;
    // The new root is an empty directory, so the table script cannot be found.
    eng::FileUtils::getInstance()->setResourceRoot(emptyRoot.path());
    DBWrapper::getInstance()->createTable();
    EXPECT_TRUE(logged("テーブル作成失敗", kError));
    // Neither message about the first row may appear: without a table the insert must not be
    // tried.
    EXPECT_FALSE(loggedAny("初期データ"));
    // Nothing was created in the file: no table, no row.
    EXPECT_EQ(dbtest::readRows(db()), std::nullopt);

    // With a stored row the missing script changes nothing either.
    ASSERT_TRUE(dbtest::writeRow(db(), 5, 6));
    launchAndClear();
    // Counting and saving do not depend on the script: the launch turns 6 visits into 7 and round
    // 5 into 6.
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 6, 7}));
}

TEST_F(SavedState, TableScriptIsIdempotent) {
    const std::string script = eng::FileUtils::getInstance()->getStringFromFile("res/createTable.sql");
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(dbtest::writeRow(db(), 2, 3));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
    // Runs the script directly, without createTable(), so an error on an existing table shows in
    // the result code. The second run repeats it on the same connection.
    EXPECT_EQ(sqlite3_exec(h, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 2, 3}));
    // The columns, in order.
    auto cols = dbtest::sqliteCli(db(), "select name, pk from pragma_table_info(\"user_table\")");
    if (cols) {
        // The 1 after id marks the primary key, which is what refuses a second first row. The
        // other two columns are not part of the key.
        EXPECT_EQ(*cols, "id|1\nno|0\nvisit_cnt|0\n");
    }
}

}  // namespace
