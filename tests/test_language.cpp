// The player's language: the choice from the flag, the settings and the system's locales, and
// a run in English showing the English pictures with the same trace as one in Japanese.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Language.h"
#include "NativeBridge.h"
#include "OffscreenRun.h"
#include "RoundRecord.h"
#include "engine/FileUtils.h"

namespace {

struct ChoiceCase {
    const char* what;
    const char* flag;
    const char* settings;
    std::vector<std::string> locales;
    const char* expected;
};

const ChoiceCase kChoices[] = {
    {"system Japanese", "", "", {"ja_JP.UTF-8"}, "ja"},
    {"system English", "", "", {"en_US.UTF-8"}, "en"},
    {"system German: English", "", "", {"de_DE.UTF-8"}, "en"},
    {"the C locale names none", "", "", {"C"}, "ja"},
    {"POSIX names none", "", "", {"POSIX"}, "ja"},
    {"no locale at all", "", "", {}, "ja"},
    {"the first that names a language", "", "", {"C", "de_DE", "ja_JP"}, "en"},
    {"Japanese first", "", "", {"ja", "en_US"}, "ja"},
    {"settings over the system", "", "en", {"ja_JP.UTF-8"}, "en"},
    {"settings Japanese over an English system", "", "ja", {"en_US.UTF-8"}, "ja"},
    {"an unknown setting is no choice", "", "fr", {"C"}, "ja"},
    {"flag over the settings", "ja", "en", {"en_US.UTF-8"}, "ja"},
    {"flag English on the C locale", "en", "", {"C"}, "en"},
    {"flag over settings and system", "en", "ja", {"ja_JP.UTF-8"}, "en"},
};

class LanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoice, FlagThenSettingsThenSystem) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(chooseLanguage(c.flag, c.settings, c.locales), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, LanguageChoice, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase>& i) {
                             std::string n = i.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LanguageRun {
    std::vector<std::string> trace;
    std::string screenshot;  // the help scene's pixels, as PNG bytes
};

// The first launch (the help scene) in `language`, with its screenshot.
LanguageRun runIn(const std::string& language, const std::string& png) {
    OffscreenRun::Options o;
    o.draw = true;
    OffscreenRun run(o);
    applyLanguage(language);
    run.launch();
    run.step(3);
    EXPECT_TRUE(run.screenshot(png));
    // Every English picture is found in the English folder, every other one where it always is.
    const std::string root = eng::FileUtils::getInstance()->fullPathForFilename("help_back.png");
    if (language == "en") {
        for (const auto& e : std::filesystem::directory_iterator(std::string(BLAZE_TEST_RESOURCES) + "/en/Retina")) {
            const std::string name = e.path().filename().string();
            const std::string found = eng::FileUtils::getInstance()->fullPathForFilename(name);
            EXPECT_NE(found.find("/en/Retina/" + name), std::string::npos) << found;
        }
    } else {
        EXPECT_EQ(root.find("/en/"), std::string::npos) << root;
    }
    const std::string plain = eng::FileUtils::getInstance()->fullPathForFilename("player_none.png");
    EXPECT_EQ(plain.find("/en/"), std::string::npos) << plain;
    EXPECT_NE(plain.find("/Retina/player_none.png"), std::string::npos) << plain;
    return {run.trace(), bytesOf(png)};
}

TEST(LanguageRun, EnglishShowsTheEnglishPicturesWithTheSameTrace) {
    const std::string dir = ::testing::TempDir();
    const LanguageRun ja = runIn("ja", dir + "/blaze-help-ja.png");
    const LanguageRun en = runIn("en", dir + "/blaze-help-en.png");
    ASSERT_FALSE(ja.screenshot.empty());
    ASSERT_FALSE(en.screenshot.empty());
    EXPECT_NE(ja.screenshot, en.screenshot) << "the help scene looks the same in both languages";
    EXPECT_EQ(ja.trace, en.trace);
    // A run ends with the default again: no language folder.
    EXPECT_EQ(eng::FileUtils::getInstance()->getLanguageFolder(), "");
}

// The phone's activity opens the share picture by its path under the resource root, without
// the file search: in English the bridge names the English picture, in Japanese the usual one.
TEST(LanguageShare, TheSharePictureIsTheOneOfThePicturesLanguage) {
    for (const std::string language : {"ja", "en"}) {
        OffscreenRun::Options o;
        OffscreenRun run(o);
        applyLanguage(language);
        run.launch();
        run.step(1);
        NativeBridge::btnTweete("text", "Retina/twitter_title.png");
        const std::string wanted = language == "en" ? "\"en/Retina/twitter_title.png\"" : "\"Retina/twitter_title.png\"";
        bool found = false;
        for (const std::string& line : run.trace()) {
            if (line.find("\"btnTweete\"") != std::string::npos) found = line.find(wanted) != std::string::npos;
        }
        EXPECT_TRUE(found) << language << ": no share of " << wanted;
        if (language == "en") {
            EXPECT_TRUE(std::filesystem::exists(std::string(BLAZE_TEST_RESOURCES) + "/en/Retina/twitter_title.png"));
        }
    }
}

// The records' lines are words, not pictures: they follow the pictures' language.
TEST(LanguageRecords, TheRecordLinesFollowThePicturesLanguage) {
    RoundRecord r;
    r.tries = 3;
    r.clears = 1;
    r.bestLeftCs = 456;
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    fu->setLanguageFolder("en");
    EXPECT_EQ(RoundRecord::selectText(5, r).rfind("Round 5", 0), 0u) << RoundRecord::selectText(5, r);
    EXPECT_EQ(RoundRecord::newBestText(456).rfind("New record!", 0), 0u) << RoundRecord::newBestText(456);
    fu->setLanguageFolder("");
    EXPECT_EQ(RoundRecord::selectText(5, r).rfind("ステージ5", 0), 0u) << RoundRecord::selectText(5, r);
    EXPECT_EQ(RoundRecord::newBestText(456).rfind("しんきろく", 0), 0u) << RoundRecord::newBestText(456);
}

// A switch while the game runs (an options screen's) shows the other pictures from the next
// scene on, also those already loaded in the first language: the help page seen in Japanese,
// then the title, a switch to English and the help page again, looks as in an English run.
TEST(LanguageRun, ASwitchWhileRunningReloadsThePicturesOfTheNextScene) {
    const auto helpAgain = [](const char* first, const std::string& png) {
        OffscreenRun::Options o;
        o.draw = true;
        OffscreenRun run(o);
        applyLanguage(first);
        run.launch();
        run.step(3);
        run.tap(160, 284);  // the help page: any touch leads to the title
        run.step(60);
        applyLanguage("en");
        run.tap(64, 163);   // the title's help button
        run.step(60);
        EXPECT_TRUE(run.screenshot(png));
        return bytesOf(png);
    };
    const std::string dir = ::testing::TempDir();
    const std::string switched = helpAgain("ja", dir + "/blaze-help-switched.png");
    const std::string english = helpAgain("en", dir + "/blaze-help-english.png");
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(switched, english);
}

}  // namespace
