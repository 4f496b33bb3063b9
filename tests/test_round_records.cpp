// The records of the player's runs: per round the best time left at the goal, the tries and the
// clears, in the table round_record beside the progress. Written by the real game, kept across
// a restart, shown on the round select and at the goal, never lowered, and read safely from a
// file whose values or table are damaged.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DBWrapper.h"
#include "GameLayer.h"
#include "Manager.h"
#include "RecordLabel.h"
#include "RecordStore.h"
#include "RoundRecord.h"
#include "SelectLayer.h"
#include "UserTable.h"
#include "case_names.h"
#include "db_fixture.h"
#include "db_support.h"
#include "engine/Director.h"
#include "engine/MenuFocus.h"
#include "game_support.h"
#include "replay_files.h"
#include "scene_support.h"

using dbtest::Row;
using dbtest::Stored;
using dbtest::storedRecord;

namespace {

const char* const kCreate =
    "create table round_record(round integer primary key, best_left_cs integer, tries integer, clears integer);";

RoundRecord record(int best, int tries, int clears) {
    RoundRecord r;
    r.bestLeftCs = best;
    r.tries = tries;
    r.clears = clears;
    return r;
}

// --- the game plays ---------------------------------------------------------------------------

// The real game in a data directory of the test's own, playing rounds from their replays.
class PlayedRecords : public ::testing::Test {
protected:
    void TearDown() override {
        eng::MenuFocus::setEnabled(false);
        run.reset();
        RecordStore::get().reset();
    }
    std::string db() const { return data.file("karakuri.db"); }
    /// A new process: what the last one kept in memory is gone.
    void launch() {
        run.reset();
        RecordStore::get().reset();
        OffscreenRun::Options o;
        o.dataDir = data.path();
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        run->step(1);
    }
    /// Plays `round` from its replay, from the game scene to the goal; true once the goal's
    /// HUD has shown the goal message.
    bool playToGoal(int round) {
        eng::Director::getInstance()->replaceScene(GameLayer::scene(round));
        if (!scenetest::reach(*run, "GameLayer")) return false;
        const std::vector<unsigned long> taps = replayTaps(round);
        const unsigned long start = run->frame();
        std::size_t next = 0;
        for (unsigned long f = 0; f < kMaxFrames; ++f) {
            while (next < taps.size() && taps[next] == f) run->tap(gametest::kTapX, gametest::kTapY), ++next;
            run->step(1);
            Haikei* h = gametest::course();
            if (h && h->getState() == Haikei::kGoal) return true;
            if (run->frame() - start > kMaxFrames) break;
        }
        return false;
    }
    /// After the goal: on to the round select.
    bool toSelect() { return scenetest::reach(*run, "SelectLayer", kGoalToSelectFrames); }
    /// The text of the select scene's record line ("" if there is none or it is hidden).
    static std::string selectLine() {
        auto labels = scenetest::all<RecordLabel>(scenetest::scene());
        return labels.size() == 1 && labels[0]->isVisible() ? labels[0]->getString() : "";
    }

    static constexpr unsigned long kMaxFrames = 6000;
    static constexpr int kGoalToSelectFrames = 3 * 60;
    dbtest::TempDir data;
    std::unique_ptr<OffscreenRun> run;
};

// A round played to the goal: one try and one clear stored with the time left, "new record" at
// the goal, the record on the round select; after a restart it is all still there, a worse run
// keeps the best and counts, and a better one raises it.
TEST_F(PlayedRecords, WrittenShownKeptAcrossARestartAndNeverLowered) {
    ASSERT_TRUE(dbtest::writeRow(db(), 1, 3));
    launch();
    ASSERT_TRUE(playToGoal(1));
    Manager* hud = gametest::hud();
    ASSERT_NE(hud, nullptr);
    const int left = RoundRecord::toCs(hud->getTime());
    ASSERT_GT(left, 0);
    ASSERT_NE(hud->getNewBestLabel(), nullptr) << "a first clear is the best so far";
    EXPECT_EQ(hud->getNewBestLabel()->getString(), RoundRecord::newBestText(left));
    EXPECT_NE(run->dump().find("\"text\":\"" + RoundRecord::newBestText(left) + "\""), std::string::npos);

    // Stored with the progress when the scene ends.
    ASSERT_TRUE(toSelect());
    EXPECT_EQ(storedRecord(db(), 1), (Stored{left, 1, 1}));
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 2, 4}));
    // The round just played is the one shown.
    EXPECT_EQ(selectLine(), RoundRecord::selectText(1, record(left, 1, 1)));
    EXPECT_NE(run->dump().find("\"class\":\"RecordLabel\""), std::string::npos);

    // A new launch: the newest open round, 2, has no record; round 1 keeps its own.
    launch();
    eng::Director::getInstance()->replaceScene(SelectLayer::scene());
    ASSERT_TRUE(scenetest::reach(*run, "SelectLayer"));
    EXPECT_EQ(selectLine(), RoundRecord::selectText(2, RoundRecord()));
    EXPECT_EQ(selectLine(), "ステージ2  ベスト --  ちょうせん 0かい  クリア 0かい");
    RoundRecord one;
    ASSERT_TRUE(RoundRecord::of(1, one));
    EXPECT_EQ(one, record(left, 1, 1));

    // A better best stored meanwhile (another copy of the game): the same run again is no new
    // record, and neither the best nor a count goes down.
    ASSERT_TRUE(dbtest::execSql(db(), "update round_record set best_left_cs = 999 where round = 1"));
    ASSERT_TRUE(playToGoal(1));
    EXPECT_EQ(gametest::hud()->getNewBestLabel(), nullptr);
    // Stored when the scene ends, though the progress has nothing to save.
    ASSERT_TRUE(toSelect());
    EXPECT_EQ(storedRecord(db(), 1), (Stored{999, 2, 2}));
    EXPECT_EQ(selectLine(), RoundRecord::selectText(1, record(999, 2, 2)));

    // A round left unfinished counts its try and nothing else; the try goes with the next
    // write, here the app going to the background.
    eng::Director::getInstance()->replaceScene(GameLayer::scene(2));
    ASSERT_TRUE(scenetest::reach(*run, "GameLayer"));
    ASSERT_TRUE(RoundRecord::of(2, one));
    EXPECT_EQ(one, record(RoundRecord::kNoBest, 1, 0));
    EXPECT_EQ(storedRecord(db(), 2), std::nullopt);
    run->background();
    EXPECT_EQ(storedRecord(db(), 2), (Stored{std::nullopt, 1, 0}));
    run->foreground();
    // Given up from the pause dialog: the next try is written as the round ends.
    run->clearTrace();
    eng::Director::getInstance()->replaceScene(GameLayer::scene(2));
    ASSERT_TRUE(scenetest::reach(*run, "GameLayer"));
    GameLayer::getInstance()->yes();
    EXPECT_EQ(storedRecord(db(), 2), (Stored{std::nullopt, 2, 0}));
    EXPECT_EQ(dbtest::readRow(db())->no, 2);
}

// Where there is a focus ring, the line follows the focused round and hides on the back button.
TEST_F(PlayedRecords, TheLineFollowsTheFocusedRound) {
    ASSERT_TRUE(dbtest::writeRow(db(), 3, 5));
    ASSERT_TRUE(dbtest::execSql(db(), std::string(kCreate) +
                                          "insert into round_record values(1, 512, 4, 2);"
                                          "insert into round_record values(2, 80, 9, 1);"));
    launch();
    eng::MenuFocus::setEnabled(true);
    eng::Director::getInstance()->replaceScene(SelectLayer::scene());
    ASSERT_TRUE(scenetest::reach(*run, "SelectLayer"));
    run->step(1);
    EXPECT_EQ(selectLine(), RoundRecord::selectText(3, RoundRecord())) << "the focus starts on the newest round";
    struct Step {
        eng::FocusMove move;
        std::string line;
    };
    const Step steps[] = {
        {eng::FocusMove::Left, "ステージ2  ベスト 0.80  ちょうせん 9かい  クリア 1かい"},
        {eng::FocusMove::Left, "ステージ1  ベスト 5.12  ちょうせん 4かい  クリア 2かい"},
        {eng::FocusMove::Down, ""},  // the back button
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(eng::MenuFocus::move(s.move));
        run->step(1);
        EXPECT_EQ(selectLine(), s.line);
    }
}

// --- the table, straight --------------------------------------------------------------------

class Records : public dbtest::SavedStateTest {
protected:
    void SetUp() override {
        SavedStateTest::SetUp();
        ASSERT_TRUE(dbtest::writeRow(db(), 4, 7));
    }
};

// Damaged stored values read as absent, and the next clear stores sound ones in their place.
struct DamagedCase {
    const char* name;
    const char* best;
    const char* tries;
    const char* clears;
    RoundRecord read;   // as the game reads it
    RoundRecord after;  // after one clear with 5.00 s left (the tries are not touched by it)
};

const DamagedCase kDamaged[] = {
    {"sound", "300", "4", "2", record(300, 4, 2), record(500, 4, 3)},
    {"better_best_kept", "700", "4", "2", record(700, 4, 2), record(700, 4, 3)},
    {"nulls", "NULL", "NULL", "NULL", record(-1, 0, 0), record(500, 0, 1)},
    {"text", "'fast'", "'many'", "'3x'", record(-1, 0, 0), record(500, 0, 1)},
    {"numeric_text_is_a_number", "'250'", "'6'", "'1'", record(250, 6, 1), record(500, 6, 2)},
    {"reals", "2.5", "3.5", "1.25", record(-1, 0, 0), record(500, 0, 1)},
    {"blobs", "x'05'", "x'07'", "x'01'", record(-1, 0, 0), record(500, 0, 1)},
    {"negatives", "-1", "-4", "-2", record(-1, 0, 0), record(500, 0, 1)},
    {"best_above_the_full_flame", "1001", "4", "2", record(-1, 4, 2), record(500, 4, 3)},
    {"best_at_the_full_flame", "1000", "4", "2", record(1000, 4, 2), record(1000, 4, 3)},
    {"counts_beyond_int", "300", "2147483648", "9223372036854775807", record(300, 0, 0), record(500, 0, 1)},
    {"counts_at_int_max_stay", "300", "2147483647", "2147483647", record(300, 2147483647, 2147483647),
     record(500, 2147483647, 2147483647)},
};

class DamagedValues : public Records, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedValues, ReadAsAbsentAndReplacedByTheNextClear) {
    const DamagedCase& c = GetParam();
    ASSERT_TRUE(dbtest::execSql(db(), std::string(kCreate) + "insert into round_record values(3, " + c.best + ", " +
                                          c.tries + ", " + c.clears + ");"));
    RoundRecord r;
    ASSERT_TRUE(RoundRecord::of(3, r));
    EXPECT_EQ(r, c.read);
    EXPECT_EQ(RoundRecord::countClear(3, 5.0f), c.read.bestLeftCs < 500);
    RoundRecord::saveWaiting();
    ASSERT_FALSE(RecordStore::get().waiting());
    ASSERT_TRUE(RoundRecord::of(3, r));
    EXPECT_EQ(r, c.after);
    // What the clear wrote is a sound whole number.
    EXPECT_EQ(dbtest::sqliteCli(db(), "select typeof(best_left_cs), typeof(clears) from round_record"), "integer|integer\n");
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 4, 7}));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedValues, ::testing::ValuesIn(kDamaged),
                         [](const auto& i) { return std::string(i.param.name); });

// Clears in a row: the best only rises, the counts only grow, "new record" only for a better time.
TEST_F(Records, TheBestOnlyRisesAndTheCountsOnlyGrow) {
    struct Clear {
        float left;
        bool newBest;
        Stored after;
    };
    const Clear clears[] = {
        {4.0f, true, {400, 0, 1}}, {3.0f, false, {400, 0, 2}}, {4.0f, false, {400, 0, 3}},
        {6.55f, true, {655, 0, 4}}, {0.05f, false, {655, 0, 5}},
    };
    for (const Clear& c : clears) {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(RoundRecord::countClear(7, c.left), c.newBest);
        RoundRecord::saveWaiting();
        EXPECT_EQ(storedRecord(db(), 7), c.after);
    }
    RoundRecord::countTry(7);
    EXPECT_TRUE(RecordStore::get().flush());
    EXPECT_EQ(storedRecord(db(), 7), (Stored{655, 1, 5}));
    EXPECT_EQ(storedRecord(db(), 6), std::nullopt) << "other rounds are untouched";
}

// A table missing, or one that cannot take the records: progress is saved regardless, the
// records read as absent, nothing of the odd table is changed, and emptying the records mends it.
struct WholeTableCase {
    const char* name;
    const char* sql;  // what stands in the file under the table's name ("" for nothing)
    bool takesRecords;
};
const WholeTableCase kWholeTables[] = {
    {"missing", "", true},
    {"rows_out_of_range_ignored",
     "create table round_record(round integer primary key, best_left_cs integer, tries integer, clears integer);"
     "insert into round_record values(0, 500, 3, 3); insert into round_record values(21, 500, 3, 3);",
     true},
    {"other_columns", "create table round_record(x text); insert into round_record values('old');", false},
    {"a_view", "create view round_record as select 3 as round, 900 as best_left_cs, 1 as tries, 1 as clears;",
     false},
    {"not_null_column",
     "create table round_record(round integer primary key, best_left_cs integer, tries integer, clears integer, "
     "note text not null);",
     false},
};

class WholeTable : public Records, public ::testing::WithParamInterface<WholeTableCase> {};

TEST_P(WholeTable, ProgressIsSavedAndTheRecordsReadAsAbsent) {
    const WholeTableCase& c = GetParam();
    if (*c.sql) {
        ASSERT_TRUE(dbtest::execSql(db(), c.sql));
    }
    RoundRecord r;
    RoundRecord::of(3, r);
    if (!std::string(c.name).compare("a_view")) {
        EXPECT_EQ(r, record(900, 1, 1)) << "a view with the table's shape reads as it is";
    } else {
        EXPECT_EQ(r, RoundRecord());
    }

    // A clear of the newest open round: the round opens whatever the records' table is.
    UserTable* t = UserTable::create();
    RoundRecord::countClear(4, 5.0f);
    t->saveClear(4);
    RoundRecord::saveWaiting();
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 5, 7}));
    EXPECT_FALSE(RecordStore::get().waiting()) << "nothing is left to wait for a table that cannot take it";
    if (c.takesRecords) {
        EXPECT_EQ(storedRecord(db(), 4), (Stored{500, 0, 1}));
        EXPECT_FALSE(logged("round_record", 6));
    } else {
        EXPECT_TRUE(logged("round_record に書けません", 6));
        if (!std::string(c.name).compare("other_columns")) {
            EXPECT_EQ(dbtest::sqliteCli(db(), "select x from round_record").value_or("?"), "old\n");
        }
    }

    // Emptying the records makes the table afresh; the progress stays.
    std::string error;
    ASSERT_TRUE(RoundRecord::clearAll(db(), 100, error)) << error;
    RecordStore::get().reset();
    RoundRecord::countClear(4, 6.0f);
    RoundRecord::saveWaiting();
    EXPECT_EQ(storedRecord(db(), 4), (Stored{600, 0, 1}));
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 5, 7}));
    eng::AutoreleasePool::drain();
}

INSTANTIATE_TEST_SUITE_P(Table, WholeTable, ::testing::ValuesIn(kWholeTables),
                         [](const auto& i) { return std::string(i.param.name); });

// Emptying the records leaves user_table and everything else in the file as it was.
TEST_F(Records, ClearingTheRecordsLeavesTheProgressUntouched) {
    RoundRecord::countTry(2);
    RoundRecord::countClear(2, 3.0f);
    RoundRecord::saveWaiting();
    ASSERT_EQ(storedRecord(db(), 2), (Stored{300, 1, 1}));
    ASSERT_TRUE(dbtest::execSql(db(), "create table other(x); insert into other values(42);"));
    const auto before = dbtest::sqliteCli(db(), ".dump user_table");
    ASSERT_TRUE(before.has_value());
    RecordStore::get().reset();

    std::string error;
    ASSERT_TRUE(RoundRecord::clearAll(db(), 100, error)) << error;
    EXPECT_EQ(dbtest::sqliteCli(db(), ".dump user_table"), before);
    EXPECT_EQ(dbtest::sqliteCli(db(), "select x from other").value_or("?"), "42\n");
    EXPECT_EQ(storedRecord(db(), 2), std::nullopt);
    EXPECT_EQ(dbtest::sqliteCli(db(), "select count(*) from round_record").value_or("?"), "0\n");
}

}  // namespace
