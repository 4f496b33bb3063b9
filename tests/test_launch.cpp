// Start-up of the real game offscreen: the first scene by launch count, the resource folder by
// frame height, the order of the launch steps, the random seed, background and foreground, and
// launches over damaged or unwritable saved state that must still be playable.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "GameApp.h"
#include "SelectLayer.h"
#include "UserTable.h"
#include "OffscreenRun.h"
#include "case_names.h"
#include "db_support.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "scene_support.h"

using dbtest::Row;
using namespace scenetest;

namespace {

// Sets only the data directory and leaves the other options at their defaults. Runs given the same
// directory follow each other as restarts of one installation.
OffscreenRun::Options inDir(const std::string& dataDir) {
    OffscreenRun::Options o;
    o.dataDir = dataDir;
    return o;
}

// A missing needle gives lines.size(), which is larger than any real index. Callers must therefore
// check the result against the size before comparing positions, or a line that never came would
// pass as one that came last.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& needle) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return i;
    return lines.size();
}

// The directory outlives the three runs, so each launch finds the row the one before it stored.
// The last number of the row is the launch count: 1 gives the help scene, 2 and 3 the title.
TEST(Launch, FirstLaunchShowsHelpAndLaterOnesTheTitle) {
    dbtest::TempDir data;
    struct Expect {
        const char* layer;
        Row row;
    } launches[] = {
        {"HelpLayer", {1, 1, 1}},
        {"TitleLayer", {1, 1, 2}},
        {"TitleLayer", {1, 1, 3}},
    };
    // Each run is destroyed at the end of its pass, before the next one starts on the same
    // directory.
    for (const Expect& e : launches) {
        OffscreenRun run(inDir(data.path()));
        run.launch();
        run.step(2);
        ASSERT_NE(run.runningLayer(), nullptr);
        EXPECT_EQ(run.runningLayer()->getClassName(), e.layer);
        EXPECT_TRUE(run.traced(sceneLine(e.layer)));
        // Read while the run is still alive: the count must already be in the file after two
        // steps, not only once the game quits.
        EXPECT_EQ(dbtest::readRow(data.file("karakuri.db")), e.row);
        // The game must not keep the file open between its accesses, so no descriptor on it may
        // remain while the scene is running.
        EXPECT_EQ(dbtest::openDescriptorsOf(data.file("karakuri.db")), 0);
    }
}

TEST(Launch, StepsRunInOrderWithTheirLogLines) {
    OffscreenRun run;
    run.launch();
    run.step(1);
    const auto& t = run.trace();
    std::size_t hook = indexOf(t, "\"priority\":3,\"tag\":\"main\",\"text\":\"blaze_native_start\"");
    std::size_t table = indexOf(t, "\"text\":\"初期データ 設定\"");
    std::size_t folder = indexOf(t, "\"priority\":3,\"tag\":\"main\",\"text\":\"-- Retina --\"");
    std::size_t scene = indexOf(t, sceneLine("HelpLayer"));
    // These four checks come first because indexOf answers t.size() for a missing line, and the
    // order checks below mean nothing unless all four lines were found.
    ASSERT_LT(hook, t.size());
    ASSERT_LT(table, t.size());
    ASSERT_LT(folder, t.size());
    ASSERT_LT(scene, t.size());
    EXPECT_LT(hook, table);
    EXPECT_LT(table, folder);
    EXPECT_LT(folder, scene);
    EXPECT_EQ(run.traceWith("-- normal --").size(), 0u);

    eng::Director* d = eng::Director::getInstance();
    ASSERT_NE(d->getOpenGLView(), nullptr);
    EXPECT_EQ(d->getOpenGLView()->getName(), "blaze");
    EXPECT_EQ(d->getOpenGLView()->getDesignResolutionSize(), eng::Size(320, 568));
    EXPECT_FLOAT_EQ(float(d->getAnimationInterval()), 1.0f / 60.0f);
    for (const char* se : {"cursor27.wav", "Clapping_short.mp3", "swing00.wav", "fm015_c.wav",
                           "power21.wav", "power20.wav", "puu76.wav", "byoro03.wav",
                           "power32.wav", "fm007.wav"})
        EXPECT_TRUE(eng::SoundEffects::getInstance()->isPreloaded(se)) << se;
    // No sound is played by the launch itself.
    EXPECT_TRUE(ofType(run, "sound").empty());
}

// One frame size with what the launch must make of it. The view scale is the smaller of width /
// 320 and height / 568: for 360x640 these are 1.125 and about 1.127, so 1.125 is expected.
struct FrameCase {
    int width, height;
    const char* logLine;
    float contentScale;
    const char* folder;
    float viewScale;
};

class LaunchFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LaunchFrame, PicksTheResourceFolderByFrameHeight) {
    const FrameCase c = GetParam();
    OffscreenRun::Options o;
    o.frameWidth = c.width;
    o.frameHeight = c.height;
    OffscreenRun run(o);
    run.launch();
    run.step(1);
    EXPECT_TRUE(run.traced(std::string("\"tag\":\"main\",\"text\":\"") + c.logLine + "\""));
    eng::Director* d = eng::Director::getInstance();
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), c.contentScale);
    eng::FileUtils* f = eng::FileUtils::getInstance();
    // The list must hold the chosen folder alone. A second entry would let a picture missing from
    // one folder be silently taken from the other, at the wrong content scale.
    EXPECT_EQ(f->getSearchPaths(), std::vector<std::string>{c.folder});
    EXPECT_EQ(f->getSearchResolutionsOrder(), std::vector<std::string>{c.folder});
    EXPECT_FLOAT_EQ(d->getOpenGLView()->getScale(), c.viewScale);
    // Bare picture names come from the chosen folder.
    std::string help = f->fullPathForFilename("help_back.png");
    EXPECT_NE(help.find(std::string("/") + c.folder + "/help_back.png"), std::string::npos) << help;
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchFrame,
                         ::testing::Values(FrameCase{640, 1136, "-- Retina --", 2.0f, "Retina", 2.0f},
                                           FrameCase{360, 640, "-- Retina --", 2.0f, "Retina", 1.125f},
                                           FrameCase{360, 639, "-- normal --", 1.0f, "normal", 639.0f / 568.0f},
                                           FrameCase{320, 568, "-- normal --", 1.0f, "normal", 1.0f},
                                           FrameCase{1080, 1920, "-- Retina --", 2.0f, "Retina", 3.375f}),
                         [](const auto& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

TEST(Launch, ShowAllCentresTheDesignAreaOnATallScreen) {
    OffscreenRun::Options o;
    o.frameWidth = 1080;
    o.frameHeight = 1920;
    OffscreenRun run(o);
    run.launch();
    eng::Rect vp = eng::Director::getInstance()->getOpenGLView()->getViewportRect();
    EXPECT_FLOAT_EQ(vp.size.width, 1080.0f);
    EXPECT_FLOAT_EQ(vp.size.height, 1917.0f);
    EXPECT_FLOAT_EQ(vp.origin.x, 0.0f);
    EXPECT_FLOAT_EQ(vp.origin.y, 1.5f);
}

TEST(Launch, SeedsTheRandomGeneratorWithTheGivenSeed) {
    for (long seed : {1L, 12345L}) {
        OffscreenRun::Options o;
        o.seed = seed;
        OffscreenRun run(o);
        run.launch();  // the first launch: the help scene, which draws no random number
        // lrand48 has one state for the whole process, so this takes the next number of the
        // sequence the launch seeded. It must be drawn before srand48 below starts the sequence
        // again; the two agree only if the launch used this seed and drew nothing from it.
        long got = lrand48();
        srand48(seed);
        EXPECT_EQ(got, lrand48()) << "seed " << seed;
    }
}

TEST(Launch, BackgroundStopsTheFrameLoopAndForegroundRestartsIt) {
    OffscreenRun run;
    run.launch();
    run.step(2);
    eng::Director* d = eng::Director::getInstance();
    // Kept only to compare identity later: the same pointer after the pause shows that the scene
    // was not rebuilt.
    eng::Node* layer = run.runningLayer();
    run.background();
    run.step(1);
    EXPECT_FALSE(d->isAnimating());
    // Taken after the step that follows background(), so a frame still drawn during that step does
    // not count against the pause. From here 120 steps must add none.
    unsigned long frames = d->getTotalFrames();
    run.step(120);
    EXPECT_EQ(d->getTotalFrames(), frames);
    run.foreground();
    run.step(1);
    EXPECT_TRUE(d->isAnimating());
    EXPECT_GT(d->getTotalFrames(), frames);
    // Nothing else happened: same scene, nothing played, nothing stored.
    EXPECT_EQ(run.runningLayer(), layer);
    EXPECT_TRUE(ofType(run, "sound").empty());
    EXPECT_EQ(dbtest::readRow(run.dataDir() + "/karakuri.db"), (Row{1, 1, 1}));
}

TEST(Launch, GLContextAttributes) {
    OffscreenRun run;
    run.launch();
    eng::GLContextAttrs a = eng::GLView::getGLContextAttrs();
    EXPECT_EQ(a.redBits, 8);
    EXPECT_EQ(a.greenBits, 8);
    EXPECT_EQ(a.blueBits, 8);
    EXPECT_EQ(a.alphaBits, 8);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
}

// --- a new player's way through the menus, and progress across restarts ------------------

// From the first scene (help or title) into the game scene of the newest open round.
void playNewestRound(OffscreenRun& run) {
    // A first launch starts at the help page and later ones at the title, so both ways in are
    // handled. The ASSERT macros leave only this function when they fail; a caller that must stop
    // as well has to check for that itself.
    if (run.runningLayer()->getClassName() == "HelpLayer") {
        run.tap(160, 300);
        ASSERT_TRUE(reach(run, "TitleLayer"));
    }
    run.clearTrace();
    ASSERT_TRUE(tapButton(run, "title_btn_start.png"));
    ASSERT_TRUE(reach(run, "SelectLayer"));
    run.clearTrace();
    // The red button stands for the newest open round, whichever that is, so the helper works for
    // any stored progress.
    ASSERT_TRUE(tapButton(run, "select_btn_red.png"));
    ASSERT_TRUE(reach(run, "GameLayer"));
}

TEST(Flow, NewPlayerGoesFromHelpIntoRoundOneAndBack) {
    dbtest::TempDir data;
    {
        // The run lives in its own block so that it has ended before the row is read below, and
        // anything written on quitting is included.
        OffscreenRun run(inDir(data.path()));
        run.launch();
        run.step(1);
        ASSERT_EQ(run.runningLayer()->getClassName(), "HelpLayer");
        playNewestRound(run);
        // Giving up: the Back key pauses, the pause dialog's yes leads to the result scene,
        // whose no button leads to the title.
        run.step(10);
        run.key(kBackKey);
        run.step(2);
        ASSERT_TRUE(tapButton(run, "pause_btn_yes.png"));
        ASSERT_TRUE(reach(run, "ResultLayer"));
        ASSERT_TRUE(tapButton(run, "result_btn_no.png"));
        ASSERT_TRUE(reach(run, "TitleLayer"));
    }
    // Giving up opens no further round: the middle number stays 1, and the last one shows the
    // single launch.
    EXPECT_EQ(dbtest::readRow(data.file("karakuri.db")), (Row{1, 1, 1}));
}

TEST(Flow, ProgressSurvivesARestart) {
    dbtest::TempDir data;
    {
        // The first game has to be gone before the second is built, since both go through the same
        // process-wide engine objects such as the Director.
        OffscreenRun run(inDir(data.path()));
        run.launch();
        run.step(1);
        // Round 1 cleared: the record the game scene stores.
        UserTable* t = UserTable::create();
        // Stores the progress directly instead of playing round 1 through, which keeps the test
        // independent of the game scene.
        t->setNo(2);
        t->save();
    }
    OffscreenRun run(inDir(data.path()));
    run.launch();
    run.step(1);
    ASSERT_EQ(run.runningLayer()->getClassName(), "TitleLayer");
    ASSERT_TRUE(tapButton(run, "title_btn_start.png"));
    ASSERT_TRUE(reach(run, "SelectLayer"));
    EXPECT_EQ(sprites(scene(), "select_btn_key.png").size(), 18u);
    eng::MenuItemSprite* red = button(scene(), "select_btn_red.png");
    ASSERT_NE(red, nullptr);
    // Grid points count from 0, so the button of round 2 is at gridPoint(1).
    EXPECT_NEAR(centre(red).x, SelectLayer::gridPoint(1).x, 0.01);
    EXPECT_NEAR(centre(red).y, SelectLayer::gridPoint(1).y, 0.01);
    // The second launch must raise the count from 1 to 2 without putting the stored round 2 back
    // to 1.
    EXPECT_EQ(dbtest::readRow(data.file("karakuri.db")), (Row{1, 2, 2}));
}

// --- copies of the game started together ------------------------------------------------------

// Starts `copies` offscreen games on one data directory at the same moment, `rounds` times over,
// each for one frame; every launch must be counted.
class TogetherLaunch : public ::testing::TestWithParam<int> {};

// If two copies read the same count and both wrote it back plus one, a launch would be lost. Two
// copies over ten rounds must end at exactly 20, four copies at 40.
TEST_P(TogetherLaunch, EveryLaunchIsCounted) {
    constexpr int kRounds = 10;
    const int copies = GetParam();
    dbtest::TempDir data;
    const std::string blaze = std::string(BLAZE_BINARY_DIR) + "/blaze";
    std::vector<std::string> args = {blaze, "--offscreen", "--frames", "1", "--data-dir", data.path(),
                                     "--icon-server", "http://127.0.0.1:9"};
    // posix_spawn wants a null-terminated array of writable char pointers. They point into the
    // strings of args, so args must stay unchanged and alive until the last copy has been started.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Sends standard output and standard error of the copies to /dev/null; the test's own streams
    // are untouched.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (int r = 0; r < kRounds; ++r) {
        std::vector<pid_t> pids;
        // All copies are started before any is waited for. Waiting inside this loop would run them
        // one after another, and they would never compete for the file.
        for (int i = 0; i < copies; ++i) {
            pid_t pid = -1;
            // posix_spawn returns the error number itself, with 0 for success.
            ASSERT_EQ(posix_spawn(&pid, blaze.c_str(), &quiet, nullptr, argv.data(), environ), 0);
            pids.push_back(pid);
        }
        // Every copy is reaped before the next round, so no more than `copies` games run at once
        // and none is still writing when the row is read at the end.
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            // WEXITSTATUS has a meaning only after a normal exit, hence WIFEXITED first; a copy
            // killed by a signal fails here too.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    EXPECT_EQ(dbtest::readRow(data.file("karakuri.db")), (Row{1, 1, copies * kRounds}));
}

INSTANTIATE_TEST_SUITE_P(Table, TogetherLaunch, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "_copies"; });

// --- files the run is handed that are no plain files ----------------------------------------

// Runs the real program with `args` (after --offscreen) and a time limit; its standard error, or
// "timed out".
std::string runBlaze(const std::string& args) {
    // The order of the redirections matters: standard error is joined to the pipe first and only
    // then is standard output dropped, so the pipe carries the errors alone. The echo adds the
    // exit status as the last line. The arguments go through the shell, so callers must quote
    // their paths.
    const std::string cmd = "timeout -s KILL 20 '" + std::string(BLAZE_BINARY_DIR) + "/blaze' --offscreen " + args +
                            " 2>&1 >/dev/null; echo \"exit $?\"";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "cannot run";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    // A process ended by KILL is reported as 128 + 9 = 137, which is how running over the 20
    // seconds shows up.
    if (out.find("exit 137") != std::string::npos) return "timed out";
    return out;
}

// A launch made while another program held the file, by a game that quits at once: the count
// waits in memory and lands at the last try when the game quits.
TEST(HeldAtTheLaunch, TheLaunchIsCountedWhenTheGameQuits) {
    // The stored row starts at round 2 with 5 launches, so a launch that is counted late but not
    // lost must leave 6, with the round unchanged.
    dbtest::TempDir data;
    const std::string db = data.file("karakuri.db");
    ASSERT_TRUE(dbtest::writeRow(db, 2, 5));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps every other connection from writing until it is rolled back,
    // so the game's first attempt has to fail.
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string cmd = "'" + std::string(BLAZE_BINARY_DIR) + "/blaze' --offscreen --frames 1 --data-dir '" +
                            data.path() + "' --icon-server http://127.0.0.1:9 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // The lock goes as soon as the game says its count could not be written.
    char line[1024];
    // The rollback waits for the game's own message, which proves that the write at the launch
    // failed; a fixed delay could release the lock too early. The loop then reads on to the end of
    // the pipe, that is, until the game has quit.
    bool told = false;
    while (std::fgets(line, sizeof line, p)) {
        if (!told && std::strstr(line, "UPDATE 失敗 : database is locked")) {
            sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            // Cleared after closing so that the check after pclose closes the connection only if
            // the message never came.
            other = nullptr;
            told = true;
        }
    }
    EXPECT_EQ(pclose(p), 0);
    if (other) sqlite3_close(other);
    EXPECT_TRUE(told);
    EXPECT_EQ(dbtest::readRow(db), (Row{1, 2, 6}));
}

// Opening a FIFO for writing normally blocks until somebody reads from it, and here nobody does. A
// game that simply opened it would hang, and runBlaze would answer "timed out" in place of the
// message.
TEST(OddFiles, AScreenshotIntoAFifoIsRefusedAtOnce) {
    dbtest::TempDir data;
    const std::string fifo = data.file("shot.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(data.file("s.script")) << "1 screenshot " << fifo << "\n2 quit\n";
    const std::string err = runBlaze("--data-dir '" + data.path() + "' --script '" + data.file("s.script") + "'");
    EXPECT_NE(err.find("cannot write the screenshot " + fifo + ": not a regular file"), std::string::npos) << err;
}

TEST(OddFiles, AHugePictureIsNotRead) {
    // A resource root whose title background is a 3 GB sparse file.
    namespace fs = std::filesystem;
    dbtest::TempDir data, resources;
    for (const char* sub : {"res", "normal"})
        fs::create_directory_symlink(fs::path(BLAZE_TEST_RESOURCES) / sub, fs::path(resources.path()) / sub);
    // Retina is a real folder with one link per file, unlike the two folders linked whole, so that
    // a single picture can be replaced in it.
    fs::create_directory(fs::path(resources.path()) / "Retina");
    for (const auto& e : fs::directory_iterator(fs::path(BLAZE_TEST_RESOURCES) / "Retina"))
        fs::create_symlink(e.path(), fs::path(resources.path()) / "Retina" / e.path().filename());
    const fs::path huge = fs::path(resources.path()) / "Retina" / "title_back.png";
    // Removes the link, not the picture it points to. Without this the stream below would write
    // through the link and overwrite the real resource.
    fs::remove(huge);
    ASSERT_TRUE(dbtest::writeRow(data.file("karakuri.db"), 1, 5));  // the title, not the help
    { std::ofstream(huge.string()).put('\x89'); }
    // Growing the file this way leaves a hole that takes up next to no disk space. The ULL suffix
    // is needed because 3 << 30 does not fit in a 32-bit int.
    fs::resize_file(huge, 3ULL << 30);
    const std::string err = runBlaze("--frames 2 --data-dir '" + data.path() + "' --resources '" + resources.path() + "'");
    EXPECT_NE(err.find("picture too large: title_back.png"), std::string::npos) << err;
    // The refused picture must not end the game: it still runs its frames and exits normally.
    EXPECT_NE(err.find("exit 0"), std::string::npos) << err;
}

// The links a and b point at each other, so resolving either never ends and the system reports a
// loop. The second path puts the loop in a parent, where the directory to be made lies below it.
TEST(OddFiles, ADataDirectoryInALinkLoopIsNamedAsOne) {
    dbtest::TempDir scratch;
    ASSERT_EQ(symlink("b", scratch.file("a").c_str()), 0);
    ASSERT_EQ(symlink("a", scratch.file("b").c_str()), 0);
    for (const std::string& dir : {scratch.file("a"), scratch.file("a") + "/saves"}) {
        const std::string err = runBlaze("--frames 1 --data-dir '" + dir + "'");
        EXPECT_NE(err.find("Too many levels of symbolic links"), std::string::npos) << err;
    }
}

// --- launches over damaged or unwritable saved state --------------------------------------

enum class Fault { Garbage, Truncated, ReadOnlyDir, MissingScript };

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The expected log is a fragment looked for in the trace.
struct FaultCase {
    const char* name;
    Fault fault;
    const char* expectedLog;
};

class FaultyLaunch : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultyLaunch, StartsIsPlayableAndLosesNothing) {
    const FaultCase c = GetParam();
    dbtest::TempDir data, resources, scratch;
    const std::string db = data.file("karakuri.db");
    OffscreenRun::Options o = inDir(data.path());

    // The stored file's bytes as they were before the launch. It stays empty when there was no
    // file to protect, and the comparison at the end is then skipped.
    std::vector<unsigned char> before;
    switch (c.fault) {
        case Fault::Garbage:
            before.assign(4096, 0xa7);
            dbtest::writeBytes(db, before);
            break;
        case Fault::Truncated:
            // The sound file is built in scratch, since the data directory is later expected to
            // hold nothing but karakuri.db. Keeping the first third leaves the header readable and
            // loses later content, so SQLite reports a malformed image and not, as for garbage, a
            // file that is no database.
            ASSERT_TRUE(dbtest::writeRow(scratch.file("v.db"), 9, 30));
            before = dbtest::fileBytes(scratch.file("v.db"));
            before.resize(before.size() / 3);
            dbtest::writeBytes(db, before);
            break;
        case Fault::ReadOnlyDir:
            ASSERT_TRUE(dbtest::writeRow(db, 6, 10));
            before = dbtest::fileBytes(db);
            // Mode 0555 allows reading and entering the directory but not creating files in it.
            // SQLite needs to create its journal there, so the row can be read while the update
            // fails.
            ASSERT_EQ(chmod(data.path().c_str(), 0555), 0);
            break;
        case Fault::MissingScript: {
            // A resource root with the picture and sound folders but no res/createTable.sql.
            namespace fs = std::filesystem;
            for (const char* sub : {"Retina", "normal"})
                fs::create_directory_symlink(fs::path(BLAZE_TEST_RESOURCES) / sub,
                                             fs::path(resources.path()) / sub);
            o.resourceRoot = resources.path();
            break;
        }
    }

    // Mode bits do not bind root, so the read-only case would show nothing there unless they are
    // enforced. This comes after the set-up, which needs its usual rights, and before the run, so
    // it is also destroyed after the run.
    dbtest::PermissionsEnforced enforced;
    ASSERT_TRUE(enforced.effective());
    OffscreenRun run(o);
    run.launch();
    run.step(1);
    ASSERT_NE(run.runningLayer(), nullptr);
    EXPECT_TRUE(run.traced(c.expectedLog)) << c.expectedLog;
    // Being playable means getting as far as the game scene; the helper accepts either first
    // scene, since the faults differ in what can be read of the launch count.
    playNewestRound(run);

    if (!before.empty()) {
        EXPECT_EQ(dbtest::fileBytes(db), before) << "stored file changed";
    }
    if (c.fault == Fault::MissingScript) {
        EXPECT_EQ(dbtest::readRows(db), std::nullopt);  // no table was made
    } else {
        // Nothing may be left beside the stored file, such as a journal or a renamed copy.
        EXPECT_EQ(dbtest::listDir(data.path()), std::vector<std::string>{"karakuri.db"});
    }
}

// The read-only case expects a failed update and not a failed table creation, because its table
// already exists and can be read.
INSTANTIATE_TEST_SUITE_P(Table, FaultyLaunch,
                         ::testing::Values(
                             FaultCase{"Garbage", Fault::Garbage, "テーブル作成失敗 : file is not a database"},
                             FaultCase{"Truncated", Fault::Truncated, "テーブル作成失敗 : database disk image is malformed"},
                             FaultCase{"ReadOnlyDir", Fault::ReadOnlyDir, "UPDATE 失敗"},
                             FaultCase{"MissingScript", Fault::MissingScript, "テーブル作成失敗"}),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

}  // namespace
