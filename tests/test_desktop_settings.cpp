// settings.ini in a real temporary directory: what is read from good, odd and broken files,
// that what is written reads back the same, and that a write never leaves half a file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopSettings.h"
#include "db_support.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace {

// Checks DesktopSettings against a settings.ini in a temporary directory. Test bodies put text or
// an odd file there, call load, peek or save, and compare the resulting settings, the file's bytes
// and the captured trace lines. The trace sink is global and set around each test, so log lines
// collect in `logs` until a test clears them. Files that could block a reader are loaded in a
// forked child with a deadline, and the result comes back through a pipe.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Trace::get().setSink([this](const std::string& l) { logs.push_back(l); });
    }
    // The sink holds `this`, so it must go before the fixture and its `logs` are destroyed.
    void TearDown() override { eng::Trace::get().setSink(nullptr); }
    std::string dir() const { return data.path() + "/"; }
    // Binary mode keeps CRLF and odd bytes as given. The temporary stream closes at the end of the
    // statement, so a load that follows sees the whole text. Earlier content is truncated.
    void write(const std::string& text) {
        std::ofstream(data.file(DesktopSettings::kFileName), std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream in(data.file(DesktopSettings::kFileName), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    dbtest::TempDir data;
    std::vector<std::string> logs;
};

// Builds an expected value. A width and height of 0 mean no window size was set, and an empty
// language means none was chosen.
DesktopSettings make(bool muted, int volume, bool fullscreen, int w, int h, const char* language = "") {
    DesktopSettings s;
    s.language = language;
    s.muted = muted;
    s.volume = volume;
    s.fullscreen = fullscreen;
    s.windowWidth = w;
    s.windowHeight = h;
    return s;
}

struct ReadCase {
    const char* what;
    const char* text;
    DesktopSettings expected;
    bool logs;  // a line says what was wrong
};

TEST_F(SettingsFile, ReadsWhatMakesSenseAndKeepsDefaultsForTheRest) {
    const DesktopSettings defaults;
    // A rejected value is dropped, not clamped: `volume=-5` gives the default 100, not 0. Bad
    // lines do not spoil good ones, so `colour=red` followed by `volume=30` still gives 30, with a
    // log line.
    const ReadCase cases[] = {
        {"all set", "mute=1\nvolume=40\nfullscreen=1\nwindow=450x800\n", make(true, 40, true, 450, 800), false},
        {"spaces, comments, CRLF, words", "# mine\r\n mute = yes \r\nfullscreen=off # no\r\nvolume= 70\r\n",
         make(true, 70, false, 0, 0), false},
        {"empty", "", defaults, false},
        {"volume out of range", "volume=140\nmute=1\n", make(true, 100, false, 0, 0), true},
        {"negative volume", "volume=-5\n", defaults, true},
        {"bad size", "window=0x600\nwindow=abc\nwindow=320x\n", defaults, true},
        {"huge size", "window=99999x99999\n", defaults, true},
        {"bad flag", "mute=maybe\n", defaults, true},
        {"no equals sign", "volume 50\n", defaults, true},
        {"unknown key", "colour=red\nvolume=30\n", make(false, 30, false, 0, 0), true},
        {"binary junk", "\x7f" "ELF\x01\x02\x00\xff\xfe=\x80\n", defaults, true},
        {"language", "language=en\n", make(false, 100, false, 0, 0, "en"), false},
        {"an empty language is no choice", "language=\n", defaults, true},
        {"unknown language", "language=fr\nlanguage=EN\n", defaults, true},
    };
    for (const ReadCase& c : cases) {
        // The sink stays set for the whole table, so lines from the previous case would otherwise
        // count for this one.
        logs.clear();
        write(c.text);
        const DesktopSettings got = DesktopSettings::load(dir());
        EXPECT_TRUE(got == c.expected) << c.what << ": got\n" << got.format();
        EXPECT_EQ(!logs.empty(), c.logs) << c.what;
    }
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndSaysSo) {
    const DesktopSettings got = DesktopSettings::load(dir());
    EXPECT_TRUE(got == DesktopSettings());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("settings.ini"), std::string::npos) << logs[0];
}

// The look before the launch reads the same settings and logs nothing (the run's trace stays).
TEST_F(SettingsFile, PeekReadsTheSameWithoutALogLine) {
    // The second text is one that load complains about, so it shows that peek stays silent over a
    // bad value too. The emptiness check has to come before load runs.
    for (const char* text : {"language=en\nvolume=20\n", "language=fr\n"}) {
        write(text);
        logs.clear();
        const DesktopSettings peeked = DesktopSettings::peek(dir());
        EXPECT_TRUE(logs.empty()) << text;
        EXPECT_TRUE(peeked == DesktopSettings::load(dir())) << text;
    }
    std::remove((dir() + DesktopSettings::kFileName).c_str());
    logs.clear();
    EXPECT_TRUE(DesktopSettings::peek(dir()) == DesktopSettings());
    EXPECT_TRUE(logs.empty());
}

TEST_F(SettingsFile, SaveReadsBackAndReplacesTheOldFileWhole) {
    write("volume=10\nlots of old text that must not survive\n");
    const DesktopSettings s = make(true, 30, true, 384, 682, "ja");
    ASSERT_TRUE(s.save(dir()));
    EXPECT_TRUE(DesktopSettings::load(dir()) == s);
    EXPECT_EQ(read().find("old text"), std::string::npos);
    // Nothing but the file itself is left in the directory (the temporary file was renamed).
    std::vector<std::string> names = dbtest::listDir(data.path());
    EXPECT_EQ(names, std::vector<std::string>({"settings.ini"}));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAndSaysSo) {
    write("volume=20\n");
    // The file itself stays writable, so a save that wrote over it in place would succeed here and
    // show up as volume 90.
    ASSERT_EQ(chmod(data.path().c_str(), 0500), 0);  // the directory takes no new file
    bool saved = true;
    {
        // Root normally ignores mode bits, which would let the save succeed. The block limits this
        // object to the save alone.
        dbtest::PermissionsEnforced enforced;  // also as root
        ASSERT_TRUE(enforced.effective());
        saved = make(true, 90, false, 0, 0).save(dir());
    }
    // Entries cannot be removed from a directory without write permission, so it is restored for
    // the cleanup.
    chmod(data.path().c_str(), 0700);
    EXPECT_FALSE(saved);
    EXPECT_EQ(DesktopSettings::load(dir()).volume, 20);
    EXPECT_FALSE(logs.empty());
}

// Two copies of the game, each with the settings it read at its start: what each one changes
// stays, whichever saves last.
TEST_F(SettingsFile, TwoCopiesDoNotUndoEachOthersChanges) {
    write("volume=50\nwindow=450x800\n");
    DesktopSettings a = DesktopSettings::load(dir());
    // Both copies start from volume 50. When b saves its mute, it still holds 50 in memory while
    // the file says 30, so save must write only what b changed. The same holds for a's second save
    // and b's last one.
    DesktopSettings b = DesktopSettings::load(dir());
    a.volume = 30;
    ASSERT_TRUE(a.save(dir()));
    b.muted = true;
    ASSERT_TRUE(b.save(dir()));
    a.fullscreen = true;
    a.language = "en";
    ASSERT_TRUE(a.save(dir()));
    b.windowWidth = 360;
    b.windowHeight = 640;
    ASSERT_TRUE(b.save(dir()));
    EXPECT_TRUE(DesktopSettings::load(dir()) == make(true, 30, true, 360, 640, "en")) << read();
    EXPECT_EQ(dbtest::listDir(data.path()), std::vector<std::string>({"settings.ini"}));
}

// What load does with `path` in a child process, so that a read that blocks ends the child, not
// the test: the settings' format and the number of log lines, or "blocked".
std::string loadInAChild(const std::string& dir, int& logLines) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(out[0]);
        int lines = 0;
        // Replaces the fixture's sink, which would only fill the child's own copy of `logs`. The
        // count has to travel through the pipe, since the two processes share no memory after the
        // fork.
        eng::Trace::get().setSink([&lines, &dir](const std::string& l) {
            if (l.find(dir) != std::string::npos) ++lines;  // a line that names the file
        });
        const std::string format = DesktopSettings::load(dir).format();
        const std::string text = format + "\n" + std::to_string(lines);
        ssize_t n = ::write(out[1], text.data(), text.size());
        // Skips destructors and exit handlers, so the child does not run the fixture's cleanup or
        // the test program's own ending.
        _exit(n == ssize_t(text.size()) ? 0 : 1);
    }
    ::close(out[1]);
    std::string got;
    char buf[4096];
    pollfd p{out[0], POLLIN, 0};
    // One deadline for the whole read: data arriving in pieces does not extend it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // A poll error ends here as well as a timeout, and both are reported as "blocked".
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
            kill(pid, SIGKILL);
            got = "blocked";
            break;
        }
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        // End of file arrives once the child is gone, but only because the parent closed its own
        // write end before the loop.
        if (n <= 0) break;
        got.append(buf, std::size_t(n));
    }
    ::close(out[0]);
    // Reaps the child whether it exited or was killed.
    waitpid(pid, nullptr, 0);
    // The format may hold several lines, so the count is what follows the last newline: "A\nB\n1"
    // gives "A\nB" and 1.
    const auto nl = got.rfind('\n');
    if (got == "blocked" || nl == std::string::npos) return got;
    logLines = std::atoi(got.c_str() + nl + 1);
    return got.substr(0, nl);
}

struct OddFileCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique.
    const char* name;
    // A plain function pointer, so the lambdas cannot capture. They return void because the ASSERT
    // macros need that.
    void (*make)(const std::string& path);
};

const OddFileCase kOddFiles[] = {
    {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"link_to_dev_zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    {"directory", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
    {"ten_megabytes_of_bad_lines",
     [](const std::string& p) {
         std::ofstream out(p, std::ios::binary);
         const std::string line = "this is no setting at all\n";
         // The line is 26 bytes, so the loop writes 403299 of them, just past 10 MiB.
         for (std::size_t done = 0; done < 10u * 1024 * 1024; done += line.size()) out << line;
     }},
};

class OddSettingsFile : public SettingsFile, public ::testing::WithParamInterface<OddFileCase> {};

// A file in the place of settings.ini that is no settings file gives the defaults at once and
// one line that names it.
TEST_P(OddSettingsFile, GivesTheDefaultsAndOneLine) {
    const std::string path = data.file(DesktopSettings::kFileName);
    GetParam().make(path);
    // Stays -1 when the child blocks or sends no complete answer, so the count check fails too.
    int lines = -1;
    EXPECT_EQ(loadInAChild(dir(), lines), DesktopSettings().format());
    EXPECT_EQ(lines, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, OddSettingsFile, ::testing::ValuesIn(kOddFiles),
                         [](const ::testing::TestParamInfo<OddFileCase>& i) { return std::string(i.param.name); });

TEST_F(SettingsFile, ManyBadLinesMakeOneWarningThatCountsThem) {
    std::string text = "volume=40\n";
    // The valid first line must survive, and the thousand bad ones must share a single warning.
    for (int i = 0; i < 1000; ++i) text += "colour=red\n";
    write(text);
    EXPECT_EQ(DesktopSettings::load(dir()).volume, 40);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("1000 lines ignored"), std::string::npos) << logs[0];
}

TEST(SettingsVolume, StepsStayWithinTheRange) {
    struct Case {
        int from, steps, to;
    };
    // A step is 10 and the result is held to 0..100: 95 up one would be 105 and gives 100, and 0
    // down three gives 0. 55 goes to 65, so steps add to the value without rounding it to a
    // multiple of ten.
    for (const Case& c : {Case{100, 1, 100}, Case{100, -1, 90}, Case{10, -1, 0}, Case{0, -3, 0},
                          Case{55, 1, 65}, Case{95, 1, 100}}) {
        DesktopSettings s;
        s.volume = c.from;
        s.stepVolume(c.steps);
        EXPECT_EQ(s.volume, c.to) << c.from << " by " << c.steps;
    }
}

}  // namespace
