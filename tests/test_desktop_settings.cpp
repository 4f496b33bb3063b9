// settings.ini in a real temporary directory: what is read from good, odd and broken files,
// that what is written reads back the same, and that a write never leaves half a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopSettings.h"
#include "db_support.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace {

// Gives each test its own temporary directory and a list of the lines sent to the trace sink.
// Tests put raw text in the settings file, or leave it out, then go through DesktopSettings::load
// or save and check both the values and whether anything was logged.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture and the trace object outlives it, so TearDown has to
        // clear the sink before logs is destroyed.
        eng::Trace::get().setSink([this](const std::string& l) { logs.push_back(l); });
    }
    void TearDown() override { eng::Trace::get().setSink(nullptr); }
    std::string dir() const { return data.path() + "/"; }
    void write(const std::string& text) {
        // Binary mode keeps the CRLF and junk bytes as given. The unnamed stream closes at the end
        // of the statement, so the text is on disk before the next load.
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

DesktopSettings make(bool muted, int volume, bool fullscreen, int w, int h) {
    DesktopSettings s;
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
    // A volume of 140 is clamped to 100, but -5 is dropped and the default stays; both log. A bad
    // line does not stop the reading: volume=30 after the unknown key still counts. The junk
    // literal is split after \x7f because E is a hex digit and would join the escape.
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
    };
    for (const ReadCase& c : cases) {
        // The sink collects across the whole loop, so without this one bad case would make the
        // later quiet ones fail.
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

TEST_F(SettingsFile, SaveReadsBackAndReplacesTheOldFileWhole) {
    write("volume=10\nlots of old text that must not survive\n");
    const DesktopSettings s = make(true, 30, true, 384, 682);
    ASSERT_TRUE(s.save(dir()));
    EXPECT_TRUE(DesktopSettings::load(dir()) == s);
    EXPECT_EQ(read().find("old text"), std::string::npos);
    // Nothing but the file itself is left in the directory (the temporary file was renamed).
    std::vector<std::string> names = dbtest::listDir(data.path());
    EXPECT_EQ(names, std::vector<std::string>({"settings.ini"}));
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileAndSaysSo) {
    write("volume=20\n");
    // Mode 0500 still lets the owner list and read, so the load further down works while creating
    // a file fails.
    ASSERT_EQ(chmod(data.path().c_str(), 0500), 0);  // the directory takes no new file
    const bool saved = make(true, 90, false, 0, 0).save(dir());
    // Restored before any check or skip can leave the test, so the directory can be removed
    // afterwards.
    chmod(data.path().c_str(), 0700);
    if (saved) GTEST_SKIP() << "running as root: the directory stays writable";
    EXPECT_FALSE(saved);
    EXPECT_EQ(DesktopSettings::load(dir()).volume, 20);
    EXPECT_FALSE(logs.empty());
}

TEST(SettingsVolume, StepsStayWithinTheRange) {
    struct Case {
        int from, steps, to;
    };
    // One step is ten, added without rounding to a multiple: 55 goes to 65. The result is then
    // held to 0..100, so 95 up one gives 100 and 0 down three stays 0.
    for (const Case& c : {Case{100, 1, 100}, Case{100, -1, 90}, Case{10, -1, 0}, Case{0, -3, 0},
                          Case{55, 1, 65}, Case{95, 1, 100}}) {
        DesktopSettings s;
        s.volume = c.from;
        s.stepVolume(c.steps);
        EXPECT_EQ(s.volume, c.to) << c.from << " by " << c.steps;
    }
}

}  // namespace
