// Text from outside kept within bounds: UTF-8 made valid and cut between characters, labels
// fitted to a width, and no label texture larger than a renderer takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OffscreenRun.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Utf8.h"

using namespace eng;

namespace {

// Checks the limits on text from the bytes up to the screen: Utf8 repairs and cuts strings, the
// log and Label::fitWidth shorten long ones with an ellipsis, and label textures stay within 4096
// pixels. The Utf8 tests are plain function calls, while the log and label tests need a launched
// OffscreenRun. Limits for strings are in bytes, those for labels in points and those for textures
// in pixels, so one character can count as 3 bytes. This constant is the UTF-8 form of U+FFFD,
// which stands in for ill-formed input.
const std::string kFffd = "\xEF\xBF\xBD";

struct SanitizeCase {
    const char* name;
    std::string in, out;
};

// A sequence that starts well but is cut short gives one replacement for all its bytes: E3 81
// gives one. Bytes that cannot belong together give one each: A0 may not follow ED, so ED A0 80
// gives three.
TEST(Utf8, IllFormedSequencesBecomeOneReplacementEach) {
    const std::vector<SanitizeCase> cases = {
        {"plain text", "abc カイト", "abc カイト"},
        {"a stray continuation byte", "a\x80" "b", "a" + kFffd + "b"},
        {"bytes that never start a character", "\xC0\xC1\xF5\xFF", kFffd + kFffd + kFffd + kFffd},
        {"an overlong slash", "\xC0\xAF", kFffd + kFffd},
        {"a surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"a character cut short at the end", "x\xE3\x81", "x" + kFffd},
        {"a character cut short before ASCII", "\xE3\x81z", kFffd + "z"},
        {"the largest character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const SanitizeCase& c : cases) EXPECT_EQ(Utf8::sanitize(c.in), c.out) << c.name;
}

TEST(Utf8, CuttingNeverSplitsACharacter) {
    // The literal is split because a hex escape takes in every hex digit after it, so \x82
    // followed directly by c would be read as one number.
    const std::string text = "ab" "\xE3\x81\x82" "c";  // a, b, あ, c
    // Limits are in bytes. The Japanese character fills bytes 2 to 4, so limits 3 and 4 fall
    // inside it and the cut moves back to 2.
    const std::vector<std::pair<std::size_t, std::string>> cuts = {
        {0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab"}, {5, "ab\xE3\x81\x82"}, {6, text}, {100, text}};
    for (const auto& c : cuts) EXPECT_EQ(Utf8::truncate(text, c.first), c.second) << c.first;
    EXPECT_EQ(Utf8::shorten(text, 6), text);
    // The ellipsis takes 3 of the 5 bytes and leaves 2 for the text. With a limit of 3, only the
    // ellipsis is left.
    EXPECT_EQ(Utf8::shorten(text, 5), "ab\xE2\x80\xA6");
    EXPECT_EQ(Utf8::shorten(std::string(10, 'x'), 3), "\xE2\x80\xA6");
}

TEST(Log, OneLineCarriesAtMostItsCap) {
    OffscreenRun run;
    run.launch();
    // Drops what the launch itself logged before the two test lines are written.
    run.clearTrace();
    const std::string huge(100000, 'x');
    log(LOG_DEBUG, "test", "id:%s", huge.c_str());
    log(LOG_DEBUG, "test", "short %d", 7);
    const auto lines = run.traceWith("\"tag\":\"test\"");
    ASSERT_EQ(lines.size(), 2u);
    // The bound covers the whole trace line, with the fields around the text.
    EXPECT_LT(lines[0].size(), 2200u);
    EXPECT_NE(lines[0].find("\"text\":\"id:xxx"), std::string::npos);
    // The cut text must end in the ellipsis and the line must still be closed properly after it.
    EXPECT_NE(lines[0].find("x\xE2\x80\xA6\"}"), std::string::npos);
    EXPECT_NE(lines[1].find("\"text\":\"short 7\""), std::string::npos);
}

class LabelLimits : public ::testing::Test {
protected:
    void SetUp() override {
        run_.launch();
        run_.step(1);
    }
    OffscreenRun run_;
};

TEST_F(LabelLimits, FittingCutsBetweenCharactersAndAddsAnEllipsis) {
    const std::string font = "Arial-BoldMT";
    EXPECT_EQ(Label::fitWidth("カイト２", font, 10, 77), "カイト２");
    const std::vector<std::string> longTexts = {std::string(500, 'W'), "とてもながいなまえのアプリですよ",
                                                 "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4\xf3\xf2"};
    for (const std::string& text : longTexts) {
        const std::string fitted = Label::fitWidth(text, font, 10, 77);
        ASSERT_GE(fitted.size(), 3u);
        EXPECT_EQ(fitted.substr(fitted.size() - 3), "\xE2\x80\xA6");
        // What comes before the ellipsis must be an unchanged beginning of the input, even for the
        // ill-formed bytes.
        EXPECT_EQ(text.compare(0, fitted.size() - 3, fitted, 0, fitted.size() - 3), 0);
        Label* label = Label::createWithSystemFont(fitted, font, 10);
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->getContentSize().width, 77.0f);
        // A few bytes more (at least one character) would not have fitted.
        const std::string more = Utf8::truncate(text, fitted.size() - 3 + 4) + "\xE2\x80\xA6";
        // Together with the upper bound this shows that the cut is not too early. A UTF-8
        // character has at most 4 bytes, so 4 more bytes add at least one.
        EXPECT_GT(Label::createWithSystemFont(more, font, 10)->getContentSize().width, 77.0f);
    }
}

TEST_F(LabelLimits, NoLabelTextureIsLargerThanARendererTakes) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    struct Case {
        const char* name;
        std::string text;
        Size dimensions;
    };
    const std::vector<Case> cases = {
        {"one line of 60,000 characters", std::string(60000, 'W'), Size()},
        {"a box wider than any texture", "wide", Size(9000, 20)},
        {"wrapped text taller than any texture", std::string(20000, 'W'), Size(300, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithSystemFont(c.text, "Arial-BoldMT", 10, c.dimensions);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->getTexture(), nullptr);
        EXPECT_LE(label->getTexture()->getPixelsWide(), 4096);
        EXPECT_LE(label->getTexture()->getPixelsHigh(), 4096);
        // A lower bound as well, so that a tiny or empty texture does not pass. It is 100 points,
        // turned into pixels by the scale.
        EXPECT_GT(label->getTexture()->getPixelsWide(), int(100 * scale));
        // Only the picture is limited; the label still returns its full string.
        EXPECT_EQ(label->getString(), c.text);
    }
}

}  // namespace
