// The saved state under faults the file system and other programs bring: the file locked by
// another process while the game writes, a disk that fills up at any point of a write, and the
// game killed in the middle of a save. In every case the stored row is the old one or the new
// one, never a mix, and the file stays sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DBWrapper.h"
#include "OffscreenRun.h"
#include "RecordLabel.h"
#include "RecordStore.h"
#include "SelectLayer.h"
#include "TitleLayer.h"
#include "game_support.h"
#include "scene_support.h"
#include "db_fixture.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "db_support.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Trace.h"

using dbtest::Row;

namespace {

constexpr int kError = 6;

// --- a disk of limited size -----------------------------------------------------------------
//
// There is no small file system to fill here, and SQLite's max_page_count is per connection
// (the game opens its own). So the test process gets a VFS of its own, registered as SQLite's
// default, that passes everything to the real one but refuses, with SQLITE_FULL as a full disk
// does, every write that would make the files in the database's directory take more than a set
// number of bytes. Overwriting bytes a file already has always works, as on a real disk.
class LimitedDisk {
public:
    /// Installs the VFS as the default; `dir` is the directory whose files count.
    explicit LimitedDisk(const std::string& dir) {
        dir_ = dir;
        capacity_ = -1;
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "blaze-limited-disk";
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &LimitedDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~LimitedDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    LimitedDisk(const LimitedDisk&) = delete;
    LimitedDisk& operator=(const LimitedDisk&) = delete;

    /// From now on the files may grow by `bytes` in all.
    void leaveFree(long long bytes) { capacity_ = used() + bytes; }
    /// Space again without limit (the player freed some).
    void unlimited() { capacity_ = -1; }
    /// Writes refused since the last call.
    int refusals() {
        int n = refused_;
        refused_ = 0;
        return n;
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static long long used() {
        long long total = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
            std::error_code ec2;
            if (e.is_regular_file(ec2)) total += static_cast<long long>(e.file_size(ec2));
        }
        return total;
    }

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real(); }
    static const sqlite3_io_methods* m(sqlite3_file* f) { return real(f)->pMethods; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        int rc = real_->xOpen(real_, name, file->real(), flags, outFlags);
        if (file->real()->pMethods) file->base.pMethods = &kMethods;
        return rc;
    }
    static int close(sqlite3_file* f) { return m(f)->xClose(real(f)); }
    static int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        return m(f)->xRead(real(f), buf, n, at);
    }
    static int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        if (capacity_ >= 0) {
            sqlite3_int64 size = 0;
            m(f)->xFileSize(real(f), &size);
            const sqlite3_int64 growth = at + n - size;
            if (growth > 0 && used() + growth > capacity_) {
                ++refused_;
                return SQLITE_FULL;
            }
        }
        return m(f)->xWrite(real(f), buf, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) { return m(f)->xTruncate(real(f), size); }
    static int sync(sqlite3_file* f, int flags) { return m(f)->xSync(real(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return m(f)->xFileSize(real(f), size); }
    static int lock(sqlite3_file* f, int level) { return m(f)->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) { return m(f)->xUnlock(real(f), level); }
    static int checkReserved(sqlite3_file* f, int* out) { return m(f)->xCheckReservedLock(real(f), out); }
    static int fileControl(sqlite3_file* f, int op, void* arg) { return m(f)->xFileControl(real(f), op, arg); }
    static int sectorSize(sqlite3_file* f) { return m(f)->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(real(f)); }
    static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
        return m(f)->iVersion >= 2 ? m(f)->xShmMap(real(f), region, size, extend, p) : SQLITE_IOERR;
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return m(f)->iVersion >= 2 ? m(f)->xShmLock(real(f), offset, n, flags) : SQLITE_IOERR;
    }
    static void shmBarrier(sqlite3_file* f) {
        if (m(f)->iVersion >= 2) m(f)->xShmBarrier(real(f));
    }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        return m(f)->iVersion >= 2 ? m(f)->xShmUnmap(real(f), deleteFlag) : SQLITE_OK;
    }
    static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
        if (m(f)->iVersion >= 3) return m(f)->xFetch(real(f), at, n, p);
        *p = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return m(f)->iVersion >= 3 ? m(f)->xUnfetch(real(f), at, p) : SQLITE_OK;
    }

    static constexpr sqlite3_io_methods kMethods = {
        3,        &close,     &read,     &write,      &truncate,      &sync,
        &fileSize, &lock,     &unlock,   &checkReserved, &fileControl, &sectorSize,
        &deviceCharacteristics, &shmMap, &shmLock, &shmBarrier, &shmUnmap, &fetch, &unfetch};

    static inline sqlite3_vfs* real_ = nullptr;
    static inline std::string dir_;
    static inline long long capacity_ = -1;
    static inline int refused_ = 0;
    sqlite3_vfs vfs_{};
};

// --- fixture --------------------------------------------------------------------------------

class Faults : public dbtest::SavedStateTest {
protected:
    using SavedStateTest::logged;
    bool logged(const std::string& text) const { return logged(text, kError); }
    /// What `PRAGMA integrity_check` says of the file.
    std::string integrity() const {
        sqlite3* h = nullptr;
        std::string out = "cannot open";
        if (sqlite3_open(db().c_str(), &h) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            out = "cannot check";
            if (sqlite3_prepare_v2(h, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(h);
        return out;
    }
    /// The row as the game reads it (a left-over journal is rolled back first, as the game's
    /// own connection does).
    Row gameRow() {
        UserTable* t = UserTable::create();
        Row r{t->isLoaded() ? 1 : 0, t->getNo(), t->getVisitCnt()};
        eng::AutoreleasePool::drain();
        return r;
    }
};

// --- another program holds the file ------------------------------------------------------------

// Waits cut short so that a test of a held file takes a fraction of a second: the background
// writer's wait for the lock and its rest between tries.
class ShortWaits {
public:
    ShortWaits() {
        DBWrapper::setBusyTimeoutMs(kBusyMs);
        RecordStore::setRetryIntervalMs(kRetryMs);
    }
    ~ShortWaits() {
        RecordStore::get().reset();
        DBWrapper::setBusyTimeoutMs(DBWrapper::kDefaultBusyTimeoutMs);
        RecordStore::setRetryIntervalMs(RecordStore::kDefaultRetryIntervalMs);
    }
    static constexpr int kBusyMs = 20, kRetryMs = 10;
};

// Another connection (the sqlite3 client, a backup) holding a lock on the file until it is let
// go; it then rolls its transaction back, so what it changed is not kept.
class OtherConnection {
public:
    OtherConnection(const std::string& dbFile, const char* sql) {
        locked_ = sqlite3_open(dbFile.c_str(), &db_) == SQLITE_OK &&
                  sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherConnection() { release(); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    bool locked() const { return locked_; }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

struct LockCase {
    const char* name;
    const char* sql;      // leaves the lock held
    bool readsMeanwhile;  // the row can still be read while the lock is held
};

const LockCase kLocks[] = {
    {"exclusive", "begin exclusive; update user_table set no = 99 where id = 1", false},
    {"writer", "begin immediate; update user_table set no = 99 where id = 1", true},
    // A writer waiting for the reader to let go keeps new readers out meanwhile.
    {"reader", "begin; select count(*) from user_table", false},
};
std::string lockName(const ::testing::TestParamInfo<LockCase>& i) { return i.param.name; }

// The game in frames, each one timed.
class TimedRun {
public:
    explicit TimedRun(const std::string& dataDir) : run_(options(dataDir)) {}
    OffscreenRun& run() { return run_; }
    void step() {
        const auto start = std::chrono::steady_clock::now();
        run_.step(1);
        slowest_ = std::max(slowest_, std::chrono::steady_clock::now() - start);
    }
    /// Steps until `done` holds after a frame; false if it did not within `limit` of wall
    /// time (offscreen frames run as fast as they can, the background writer at its own pace).
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            step();
            if (done()) return true;
        }
        return false;
    }
    /// Plays a replay's taps (the round started in frame 0) until the round select has been up
    /// for `framesAfter` frames; `beforeFrame` runs before each frame. False if it never comes.
    bool playToSelect(const std::vector<unsigned long>& taps, unsigned long framesAfter,
                      const std::function<void()>& beforeFrame) {
        std::size_t next = 0;
        unsigned long selectFrom = 0;
        while (run_.frame() < kMaxReplayFrames) {
            beforeFrame();
            while (next < taps.size() && taps[next] == run_.frame()) run_.tap(gametest::kTapX, gametest::kTapY), ++next;
            step();
            if (selectFrom == 0 && run_.layer<SelectLayer>()) selectFrom = run_.frame();
            if (selectFrom && run_.frame() >= selectFrom + framesAfter) return true;
        }
        return false;
    }
    static constexpr unsigned long kMaxReplayFrames = 6000;
    double slowestMs() const { return std::chrono::duration<double, std::milli>(slowest_).count(); }

private:
    static OffscreenRun::Options options(const std::string& dir) {
        OffscreenRun::Options o;
        o.dataDir = dir;
        return o;
    }
    OffscreenRun run_;
    std::chrono::steady_clock::duration slowest_{};
};
OffscreenRun::Options TimedRunOptions(const std::string& dir) {
    OffscreenRun::Options o;
    o.dataDir = dir;
    return o;
}

// The frames of the taps of a round's replay.
std::vector<unsigned long> replayTaps(int round) {
    char name[64];
    std::snprintf(name, sizeof name, "/replays/round%02d.script", round);
    std::ifstream in(std::string(BLAZE_SOURCE_DIR) + name);
    std::vector<unsigned long> taps;
    std::string line;
    while (std::getline(in, line)) {
        unsigned long frame = 0;
        char command[16] = {};
        if (std::sscanf(line.c_str(), "%lu %15s", &frame, command) == 2 && std::string(command) == "touch")
            taps.push_back(frame);
    }
    return taps;
}

// No frame may take longer, the one that builds a scene included (a wait on the lock took
// seconds). The sanitizers' unoptimised build draws and decodes several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kFrameBudgetMs = 200;
#else
constexpr double kFrameBudgetMs = 50;
#endif
// How long the writer gets to land a change once the file is free: far more than it needs.
constexpr std::chrono::milliseconds kLandingTime(10000);
bool noticeShown(OffscreenRun& run) { return run.dump().find("\"class\":\"SaveNotice\"") != std::string::npos; }

class HeldAcrossAClear : public ::testing::TestWithParam<LockCase> {};

// Round 5 is played from its replay while another program holds the file from before the goal
// until the round select has been up for a while: no frame waits, the select scene shows round 6
// open, the round's record with the clear counted, and says the clear is not saved yet; once the
// lock goes the clear and the record land and the notice goes.
TEST_P(HeldAcrossAClear, TheClearLandsAfterItAndNoFrameWaits) {
    constexpr int kRound = 5;
    constexpr unsigned long kLockFrom = 100, kHeldAfterGoal = 300;
    dbtest::TempDir data;
    const std::string db = data.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, kRound, 9));
    ShortWaits waits;
    TimedRun timed(data.path());
    OffscreenRun& run = timed.run();
    run.launch();
    run.startRound(kRound);
    const std::vector<unsigned long> taps = replayTaps(kRound);
    ASSERT_FALSE(taps.empty());

    std::unique_ptr<OtherConnection> other;
    ASSERT_TRUE(timed.playToSelect(taps, kHeldAfterGoal, [&] {
        if (run.frame() != kLockFrom) return;
        other = std::make_unique<OtherConnection>(db, GetParam().sql);
        EXPECT_TRUE(other->locked());
    })) << "the replay did not reach the round select";
    EXPECT_TRUE(noticeShown(run));
    EXPECT_TRUE(RecordStore::get().progressWaiting());
    // The raised progress is what the scene shows: round 6 is the newest open round.
    eng::MenuItemSprite* red = scenetest::button(scenetest::scene(), "select_btn_red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(scenetest::centre(red).x, SelectLayer::gridPoint(kRound).x, 0.01);
    EXPECT_NEAR(scenetest::centre(red).y, SelectLayer::gridPoint(kRound).y, 0.01);
    const std::vector<RecordLabel*> line = scenetest::all<RecordLabel>(scenetest::scene());
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]->shownRound(), kRound);
    EXPECT_NE(line[0]->getString().find("ちょうせん 1かい  クリア 1かい"), std::string::npos) << line[0]->getString();
    if (GetParam().readsMeanwhile) {
        EXPECT_EQ(dbtest::readRow(db)->no, kRound);
        EXPECT_EQ(dbtest::storedRecord(db, kRound), std::nullopt) << "the try goes with the clear";
    }

    other->release();
    EXPECT_TRUE(timed.stepUntil([&] { return !RecordStore::get().waiting(); }, kLandingTime));
    EXPECT_EQ(dbtest::readRow(db), (Row{1, kRound + 1, 10}));
    const auto record = dbtest::storedRecord(db, kRound);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->tries, 1);
    EXPECT_EQ(record->clears, 1);
    EXPECT_GT(record->best.value_or(0), 0);
    timed.step();
    EXPECT_FALSE(noticeShown(run));
    RecordProperty("slowestFrameMs", std::to_string(timed.slowestMs()));
    EXPECT_LT(timed.slowestMs(), kFrameBudgetMs);
}

INSTANTIATE_TEST_SUITE_P(Table, HeldAcrossAClear, ::testing::ValuesIn(kLocks), lockName);

// --- a real small disk: full, or mounted read-only -------------------------------------------

// A 64 KB tmpfs of the test's own (mounting needs root, as CI runs).
class SmallDisk {
public:
    SmallDisk() {
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    bool remount(bool readOnly) {
        return ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=64k") == 0;
    }
    /// Fills what is left with a file of its own.
    bool fill() {
        std::FILE* f = std::fopen(file("filler").c_str(), "wb");
        if (!f) return false;
        std::vector<char> block(512, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
        return true;
    }
    void unfill() { std::filesystem::remove(file("filler")); }

private:
    dbtest::TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

struct DiskCase {
    const char* name;
    bool (*spoil)(SmallDisk&);
    bool (*mend)(SmallDisk&);
};
const DiskCase kDisks[] = {
    {"full", [](SmallDisk& d) { return d.fill(); }, [](SmallDisk& d) { return d.unfill(), true; }},
    {"read_only", [](SmallDisk& d) { return d.remount(true); }, [](SmallDisk& d) { return d.remount(false); }},
};

class UnwritableDisk : public ::testing::TestWithParam<DiskCase> {};

// Round 5 cleared on a disk that cannot take the save: the select scene shows round 6 open and
// the notice; once there is room (or the disk is writable again) the clear lands and the notice
// goes.
TEST_P(UnwritableDisk, TheNoticeShowsAndTheClearLandsOnceTheDiskIsWritable) {
    constexpr int kRound = 5;
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << "); it needs root";
    const std::string db = disk.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, kRound, 9));
    ShortWaits waits;
    {
        TimedRun timed(disk.path());
        OffscreenRun& run = timed.run();
        run.launch();
        run.startRound(kRound);
        ASSERT_TRUE(GetParam().spoil(disk));
        ASSERT_TRUE(timed.playToSelect(replayTaps(kRound), 120, [] {}));
        EXPECT_TRUE(noticeShown(run));
        EXPECT_TRUE(run.traced("UPDATE 失敗"));
        EXPECT_EQ(dbtest::readRow(db), (Row{1, kRound, 10}));
        eng::MenuItemSprite* red = scenetest::button(scenetest::scene(), "select_btn_red.png");
        ASSERT_NE(red, nullptr);
        EXPECT_NEAR(scenetest::centre(red).x, SelectLayer::gridPoint(kRound).x, 0.01);

        ASSERT_TRUE(GetParam().mend(disk));
        EXPECT_TRUE(timed.stepUntil([&] { return !RecordStore::get().waiting(); }, kLandingTime));
        timed.step();
        EXPECT_FALSE(noticeShown(run));
        EXPECT_LT(timed.slowestMs(), kFrameBudgetMs);
    }
    EXPECT_EQ(dbtest::readRow(db), (Row{1, kRound + 1, 10}));
}

INSTANTIATE_TEST_SUITE_P(Table, UnwritableDisk, ::testing::ValuesIn(kDisks),
                         [](const ::testing::TestParamInfo<DiskCase>& i) { return std::string(i.param.name); });

class HeldSinceBeforeTheLaunch : public ::testing::TestWithParam<LockCase> {};

// A launch while the file is held reaches its first frame at once (the title: the file is from
// an earlier launch), and its visit is counted when the lock goes.
TEST_P(HeldSinceBeforeTheLaunch, TheFirstFrameComesAtOnceAndTheVisitCountsLater) {
    dbtest::TempDir data;
    const std::string db = data.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, 3, 7));
    ShortWaits waits;
    DBWrapper::setBusyTimeoutMs(DBWrapper::kDefaultBusyTimeoutMs);  // the game's own wait
    OtherConnection other(db, GetParam().sql);
    ASSERT_TRUE(other.locked());

    TimedRun timed(data.path());
    OffscreenRun& run = timed.run();
    const auto start = std::chrono::steady_clock::now();
    run.launch();
    timed.step();
    const double firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(run.layer<TitleLayer>(), nullptr);
    for (int i = 0; i < 60; ++i) timed.step();
    if (GetParam().readsMeanwhile) {
        EXPECT_EQ(dbtest::readRow(db)->visitCnt, 7);
    }

    other.release();
    EXPECT_TRUE(timed.stepUntil([&] { return !RecordStore::get().waiting(); }, kLandingTime));
    EXPECT_EQ(dbtest::readRow(db), (Row{1, 3, 8}));
    // A wide bound: a launch that waited on the lock took seconds.
    RecordProperty("firstFrameMs", std::to_string(firstFrameMs));
    EXPECT_LT(firstFrameMs, 1000.0);
    EXPECT_LT(timed.slowestMs(), kFrameBudgetMs);
}

INSTANTIATE_TEST_SUITE_P(Table, HeldSinceBeforeTheLaunch, ::testing::ValuesIn(kLocks), lockName);

// The round select built while the row could not be read since the launch shows round 1 only;
// once the file is free it is built again with the real progress.
TEST(HeldSinceBeforeTheLaunchSelect, TheRoundSelectShowsTheProgressOnceItIsKnown) {
    dbtest::TempDir data;
    const std::string db = data.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, 3, 7));
    ShortWaits waits;
    auto other = std::make_unique<OtherConnection>(db, kLocks[0].sql);
    ASSERT_TRUE(other->locked());
    TimedRun timed(data.path());
    OffscreenRun& run = timed.run();
    run.launch();
    timed.step();
    ASSERT_TRUE(scenetest::tapButton(run, "title_btn_start.png"));
    ASSERT_TRUE(scenetest::reach(run, "SelectLayer"));
    EXPECT_EQ(scenetest::sprites(scenetest::scene(), "select_btn_key.png").size(), 19u);

    other.reset();
    EXPECT_TRUE(timed.stepUntil([] { return RecordStore::get().rowKnown(); }, kLandingTime));
    for (int i = 0; i < 5; ++i) timed.step();
    ASSERT_NE(run.layer<SelectLayer>(), nullptr);
    EXPECT_EQ(scenetest::sprites(scenetest::scene(), "select_btn_key.png").size(), 17u);
    eng::MenuItemSprite* red = scenetest::button(scenetest::scene(), "select_btn_red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(scenetest::centre(red).x, SelectLayer::gridPoint(2).x, 0.01);
    EXPECT_EQ(dbtest::readRow(db), (Row{1, 3, 8}));
    EXPECT_LT(timed.slowestMs(), kFrameBudgetMs);
}

// The app going to the background makes one more try at once (the phone may end it there).
TEST(HeldFileAtBackground, TheAppGoingToTheBackgroundSavesWhatWaits) {
    dbtest::TempDir data;
    const std::string db = data.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, 3, 7));
    ShortWaits waits;
    RecordStore::setRetryIntervalMs(60 * 60 * 1000);  // no try of its own
    auto other = std::make_unique<OtherConnection>(db, kLocks[0].sql);
    ASSERT_TRUE(other->locked());
    OffscreenRun run(TimedRunOptions(data.path()));
    run.launch();
    run.step(1);
    EXPECT_TRUE(RecordStore::get().waiting());
    other.reset();
    run.step(1);
    EXPECT_EQ(dbtest::readRow(db), (Row{1, 3, 7}));
    run.background();
    EXPECT_EQ(dbtest::readRow(db), (Row{1, 3, 8}));
    EXPECT_FALSE(RecordStore::get().waiting());
}

// A record made while the file is held shows what was last read and what waits; a save made
// then is kept and lands at the next try once the lock goes, and the app going to the
// background is such a try.
class HeldFile : public Faults, public ::testing::WithParamInterface<LockCase> {};

TEST_P(HeldFile, ASaveWaitsAndLandsWhenTheAppGoesToTheBackground) {
    ASSERT_TRUE(dbtest::writeRow(db(), 7, 20));
    ShortWaits waits;
    RecordStore::setRetryIntervalMs(60 * 60 * 1000);  // no try of its own: only the flush
    UserTable* t = UserTable::create();
    ASSERT_TRUE(t->isLoaded());
    t->setNo(8);

    OtherConnection other(db(), GetParam().sql);
    ASSERT_TRUE(other.locked());
    t->save();
    EXPECT_TRUE(logged("UPDATE 失敗 : database is locked"));
    EXPECT_TRUE(RecordStore::get().progressWaiting());
    EXPECT_EQ(gameRow(), (Row{1, 8, 20})) << "the record does not show the progress that waits";
    if (std::string(GetParam().name) == "exclusive") {
        EXPECT_TRUE(logged("Select UserTable error."));
    }

    other.release();
    EXPECT_TRUE(RecordStore::get().flush());
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 8, 20}));
    EXPECT_FALSE(RecordStore::get().progressWaiting());
    EXPECT_EQ(integrity(), "ok");
    RecordStore::get().reset();
    EXPECT_EQ(dbtest::listDir(dir.path()), std::vector<std::string>{"karakuri.db"});
}

INSTANTIATE_TEST_SUITE_P(Table, HeldFile, ::testing::ValuesIn(kLocks), lockName);

// --- another copy of the game saves at the same moment ----------------------------------------

// A record is read, then another copy of the game (a connection of its own) changes the row,
// then the record is saved: the hook puts the other copy's write exactly between the two.
struct InterleaveCase {
    const char* name;
    const char* otherSql;            // what the other copy stores meanwhile
    void (*mine)(UserTable*);        // what this copy changed in its record
    Row expected;
};

void countLaunch(UserTable* t) { t->setVisitCnt(t->getVisitCnt() + 1); }
void clearNewestRound(UserTable* t) { t->setNo(t->getNo() + 1); }

class Interleaved : public Faults, public ::testing::WithParamInterface<InterleaveCase> {
protected:
    void TearDown() override {
        UserTable::setBeforeSaveHook(nullptr);
        Faults::TearDown();
    }
};

TEST_P(Interleaved, TheOtherCopysProgressIsKept) {
    const InterleaveCase& c = GetParam();
    ASSERT_TRUE(dbtest::writeRow(db(), 3, 10));
    UserTable* t = UserTable::create();
    ASSERT_EQ(t->getNo(), 3);
    c.mine(t);
    bool otherRan = false;
    UserTable::setBeforeSaveHook([&] { otherRan = dbtest::execSql(db(), c.otherSql); });
    t->save();
    UserTable::setBeforeSaveHook(nullptr);
    ASSERT_TRUE(otherRan);
    EXPECT_FALSE(logged("UPDATE 失敗"));
    EXPECT_EQ(dbtest::readRow(db()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Interleaved,
    ::testing::Values(
        // The launch count of a copy started earlier must not take back a round cleared since.
        InterleaveCase{"launch_after_a_clear", "update user_table set no = 5 where id = 1", countLaunch,
                       Row{1, 5, 11}},
        // A clear of round 3 saved after the other copy got to round 6: 6 stays.
        InterleaveCase{"clear_after_a_further_clear",
                       "update user_table set no = 6, visit_cnt = 12 where id = 1", clearNewestRound,
                       Row{1, 6, 12}},
        // Each copy's own change arrives: the clear here, the launch there.
        InterleaveCase{"clear_after_a_launch", "update user_table set visit_cnt = 11 where id = 1",
                       clearNewestRound, Row{1, 4, 11}},
        // A value the other side damaged is replaced by this copy's progress.
        InterleaveCase{"clear_after_damage", "update user_table set no = 'x' where id = 1",
                       clearNewestRound, Row{1, 4, 10}}),
    [](const ::testing::TestParamInfo<InterleaveCase>& i) { return std::string(i.param.name); });

// A round cleared while the sqlite3 client reads the file over and over, as the README invites.
TEST_F(Faults, ClearsWhileTheClientReadsInALoopAreAllStored) {
    if (!dbtest::sqliteCli(db(), "select 1")) GTEST_SKIP() << "no sqlite3 client";
    ASSERT_TRUE(dbtest::writeRow(db(), 1, 5));
    // The reader and the clients it starts run in a group of their own, ended as one however
    // the test ends.
    struct Reader {
        pid_t pid = -1;
        ~Reader() {
            if (pid <= 0) return;
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reader;
    reader.pid = fork();
    ASSERT_GE(reader.pid, 0);
    if (reader.pid == 0) {
        setpgid(0, 0);
        for (;;) dbtest::sqliteCli(db(), "select no, visit_cnt from user_table");
    }
    setpgid(reader.pid, reader.pid);
    // Forty saves: a launch counted and a round cleared, twenty times. A save that meets the
    // client's lock waits for the background writer; none is lost.
    ShortWaits waits;
    for (int round = 1; round <= UserTable::kMaxNo - 1; ++round) {
        VisitUtil::countUp(1);
        UserTable* t = UserTable::create();
        ASSERT_EQ(t->getNo(), round);
        clearNewestRound(t);
        t->save();
        eng::AutoreleasePool::drain();
    }
    for (int i = 0; i < 100 && RecordStore::get().waiting(); ++i) RecordStore::get().flush();
    EXPECT_FALSE(RecordStore::get().waiting());
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, UserTable::kMaxNo, 5 + UserTable::kMaxNo - 1}));
}

// --- the disk fills up ----------------------------------------------------------------------

// How many bytes the disk has left when a save, or the first launch, starts: from none, through
// every size between a journal header and a page or two, to plenty.
const long long kFreeBytes[] = {0,    1,    511,  512,  513,  1024, 2048, 4095, 4096,
                                4097, 4608, 4616, 5000, 6144, 8192, 8704, 12288, 1 << 20};

TEST_F(Faults, ASaveOnAFullDiskKeepsTheOldRowAndLandsOnceThereIsRoom) {
    LimitedDisk disk(dir.path());
    ShortWaits waits;  // declared after the disk: the writer stops before the disk goes
    RecordStore::setRetryIntervalMs(60 * 60 * 1000);  // no try of its own: only the flush
    bool someFailed = false, succeeded = false;
    for (long long free : kFreeBytes) {
        SCOPED_TRACE("free bytes " + std::to_string(free));
        ASSERT_TRUE(dbtest::writeRow(db(), 5, 9));
        UserTable* t = UserTable::create();
        ASSERT_TRUE(t->isLoaded());
        t->setNo(6);
        trace.clear();
        disk.leaveFree(free);
        t->save();
        const bool refused = disk.refusals() > 0;
        disk.unlimited();

        // The game shows the progress either way; the file holds the old row or the new one.
        EXPECT_EQ(gameRow(), (Row{1, 6, 9}));
        const auto r = dbtest::readRow(db());
        if (logged("UPDATE 失敗")) {
            EXPECT_TRUE(logged("database or disk is full"));
            EXPECT_EQ(r, (Row{1, 5, 9}));
            EXPECT_TRUE(RecordStore::get().progressWaiting());
            EXPECT_FALSE(succeeded) << "a save failed with more room than one that worked";
            someFailed = true;
        } else {
            EXPECT_EQ(r, (Row{1, 6, 9}));
            succeeded = true;
        }
        if (!refused) {
            EXPECT_EQ(r, (Row{1, 6, 9})) << "failed without a refused write";
        }
        EXPECT_EQ(integrity(), "ok");
        EXPECT_EQ(dbtest::listDir(dir.path()), std::vector<std::string>{"karakuri.db"});

        // Room again: what waited lands, and the next save works.
        EXPECT_TRUE(RecordStore::get().flush());
        EXPECT_EQ(dbtest::readRow(db()), (Row{1, 6, 9}));
        t = UserTable::create();
        t->setNo(7);
        t->save();
        EXPECT_EQ(dbtest::readRow(db()), (Row{1, 7, 9}));
        eng::AutoreleasePool::drain();
        RecordStore::get().reset();
        std::filesystem::remove(db());
    }
    EXPECT_TRUE(someFailed);
    EXPECT_TRUE(succeeded);
}

TEST_F(Faults, AFirstLaunchOnAFullDiskLeavesAFileTheNextLaunchCanUse) {
    LimitedDisk disk(dir.path());
    ShortWaits waits;  // declared after the disk: the writer stops before the disk goes
    RecordStore::setRetryIntervalMs(60 * 60 * 1000);  // no try of its own
    bool someFailed = false;
    for (long long free : kFreeBytes) {
        SCOPED_TRACE("free bytes " + std::to_string(free));
        trace.clear();
        disk.leaveFree(free);
        DBWrapper::getInstance()->createTable();
        VisitUtil::countUp(1);
        disk.unlimited();
        if (logged("database or disk is full")) someFailed = true;

        // What the first launch left: nothing, an empty database, the first row, or the first
        // row with the visit counted; never a damaged file.
        RecordStore::get().reset();  // a new launch: what the last one kept in memory is gone
        if (std::filesystem::exists(db())) {
            EXPECT_EQ(integrity(), "ok");
            auto rows = dbtest::readRows(db());
            if (rows && !rows->empty()) {
                ASSERT_EQ(rows->size(), 1u);
                EXPECT_EQ(rows->front().no, 1);
                EXPECT_LE(rows->front().visitCnt, 1);
            }
        }
        // The next launch, with room, sets everything up and counts its visit.
        DBWrapper::getInstance()->createTable();
        VisitUtil::countUp(1);
        const auto after = dbtest::readRow(db());
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->no, 1);
        EXPECT_GE(after->visitCnt, 1);
        EXPECT_LE(after->visitCnt, 2);
        EXPECT_EQ(integrity(), "ok");
        RecordStore::get().reset();
        std::filesystem::remove(db());
    }
    EXPECT_TRUE(someFailed);
}

// --- the game is killed during a save ---------------------------------------------------------

// How long one save takes here, so that the kills land before, inside and after saves.
std::chrono::microseconds timeOfOneSave() {
    constexpr int kSaves = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSaves; ++i) {
        UserTable* t = UserTable::create();
        t->setVisitCnt(t->getVisitCnt() + 1);
        t->save();
        eng::AutoreleasePool::drain();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::microseconds>(took) / kSaves;
}

TEST_F(Faults, KilledDuringSavesTheRowIsAlwaysOneThatWasSaved) {
    constexpr int kKills = 200;
    ASSERT_TRUE(dbtest::writeRow(db(), 0, 0));
    const auto perSave = timeOfOneSave();
    ASSERT_TRUE(dbtest::writeRow(db(), 0, 0));
    const long maxDelayUs = std::max<long>(50, long(perSave.count()) * 4);

    std::mt19937 random(8);  // the same kill moments for the same save time
    std::uniform_int_distribution<long> delay(0, maxDelayUs);
    int last = 0, journalsLeft = 0, savesInAll = 0;
    for (int k = 0; k < kKills; ++k) {
        ASSERT_TRUE(dbtest::writeRow(db(), 1, last));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The game saving as fast as it can: each save raises both fields by one (`no`
            // from 1, which stays far below its top in the few saves before the kill), so a
            // torn write would show as a row whose two steps differ.
            ::close(ready[0]);
            bool told = false;
            for (;;) {
                UserTable* t = UserTable::create();
                t->setNo(t->getNo() + 1);
                t->setVisitCnt(t->getVisitCnt() + 1);
                t->save();
                eng::AutoreleasePool::drain();
                if (!told) {
                    char c = 'r';
                    if (::write(ready[1], &c, 1) != 1) _exit(2);
                    told = true;
                }
            }
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (std::filesystem::exists(db() + "-journal")) ++journalsLeft;
        const Row r = gameRow();
        ASSERT_EQ(r.id, 1) << "kill " << k << ": the row could not be read";
        ASSERT_EQ(r.no, std::min(UserTable::kMaxNo, 1 + r.visitCnt - last)) << "kill " << k << ": a torn row";
        ASSERT_GT(r.visitCnt, last) << "kill " << k << ": a save the child finished was lost";
        ASSERT_EQ(integrity(), "ok") << "kill " << k;
        savesInAll += r.visitCnt - last;
        last = r.visitCnt;
    }
    // For the record: how often a kill left a journal to roll back (the case that matters).
    std::printf("%d kills, %d left a journal behind, %d saves per run on average, %ld us per save\n",
                kKills, journalsLeft, savesInAll / kKills, long(perSave.count()));
    // A journal the kill left before its header was written is not hot and stays until the
    // next write, which takes it away.
    UserTable* t = UserTable::create();
    const int no = t->getNo();
    t->setVisitCnt(last + 1);
    t->save();
    EXPECT_EQ(gameRow(), (Row{1, no, last + 1}));
    EXPECT_EQ(dbtest::listDir(dir.path()), std::vector<std::string>{"karakuri.db"});
}

}  // namespace
