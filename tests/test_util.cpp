// Util::split: always one more piece than separators, empty pieces kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Util.h"

namespace {

TEST(UtilSplit, PiecesAroundEverySeparator) {
    struct Case {
        std::string text;
        char sep;
        std::vector<std::string> pieces;
    };
    // A closing separator counts too: "line1\nline2\n" has two newlines and so three pieces, the
    // last one empty. The row with Japanese text checks that multi-byte characters come through
    // whole when the separator is a single char.
    const Case cases[] = {
        {"a,b,c", ',', {"a", "b", "c"}},
        {"", ',', {""}},
        {",", ',', {"", ""}},
        {"a,,b", ',', {"a", "", "b"}},
        {"trailing,", ',', {"trailing", ""}},
        {",leading", ',', {"", "leading"}},
        {"no separator", ',', {"no separator"}},
        {"http://x/a.png\tアプリ\tjp.mori.app", '\t', {"http://x/a.png", "アプリ", "jp.mori.app"}},
        {"line1\nline2\n", '\n', {"line1", "line2", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::split(c.text, c.sep), c.pieces) << c.text;
}

}  // namespace
