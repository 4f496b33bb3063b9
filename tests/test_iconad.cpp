// The promotion panel in a running game, fed by a real server on loopback: how the list fills
// the slots (first line, the second line's chance, the lottery), the pictures with their
// titles and badges, every way a transfer can fail, and the built-in fallback.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Constants.h"
#include "IconAd.h"
#include "IconAdOne.h"
#include "OffscreenRun.h"
#include "Settings.h"
#include "engine/Director.h"
#include "engine/Http.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/PngReader.h"
#include "json_check.h"
#include "png_build.h"
#include "scene_support.h"
#include "test_http_server.h"

using namespace eng;

namespace {

// Appended to Settings::iconServerOrigin to form the address the list is fetched from. The cases
// with a broken list server rely on this plain joining: an origin that ends in "?" turns this path
// into a query string.
constexpr const char* kListPath = "/icon/txt/list_android.txt";
constexpr int kIconPixels = 114;  // a 57-point icon on a high-resolution screen

// A picture as the server sends it.
std::string pngBytes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 230, 120, 40, 255));
    // The picture goes through a temporary file, so the bytes are what a real PNG encoder writes.
    // mkstemp is wanted for the unique name, so its descriptor is closed at once and IMG_SavePNG
    // opens the path again.
    char path[] = "/tmp/blaze-icon-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    IMG_SavePNG(s, path);
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::remove(path);
    return bytes.str();
}

// The first 24 bytes of a PNG that claims the given size, and nothing after.
std::string pngHeaderClaiming(std::uint32_t w, std::uint32_t h) {
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // so the width sits at bytes 16 to 19 and the height at 20 to 23. Cutting at 24 leaves the
    // size readable but the chunk unfinished.
    std::string b = pngBytes(1, 1).substr(0, 24);
    // Both numbers are stored with the highest byte first. 40000 is 0x9C40, so i = 0 to 3 writes
    // 00, 00, 9C, 40.
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = char((w >> (24 - 8 * i)) & 0xff);
        b[20 + i] = char((h >> (24 - 8 * i)) & 0xff);
    }
    return b;
}

// A seed whose first lrand48() gives the second line its one-in-four chance (or not).
long seedWhereSecondLineWins(bool wins) {
    // Tries seeds from 1 upward until the low two bits of the first draw are both zero (wins) or
    // not (loses). This leaves the generator advanced, so panelFor seeds it again. It also assumes
    // that the panel's first draw is the one for the second line: an extra lrand48() before that
    // would make the chosen seeds meaningless.
    for (long s = 1;; ++s) {
        srand48(s);
        if (((lrand48() & 3) == 0) == wins) return s;
    }
}

// Runs each test in an off-screen game whose icon server is a LoopbackServer. A test usually
// builds its list text with entry(), which also serves the picture, passes it to panelFor() with a
// seed, and then reads the result through icons(), ids(), titles() or the trace. The origin and
// the HTTP limits are global state, so SetUp changes them before the game starts and TearDown puts
// them back after it is gone.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedOrigin_ = Settings::iconServerOrigin;
        Settings::iconServerOrigin = server_.origin();
        HttpLimits limits;
        limits.connectTimeoutMs = 1000;
        // Far below the 10 seconds that the server holds a stalled answer, so the client gives up
        // first and a stall costs a test under half a second.
        limits.totalTimeoutMs = 400;
        HttpClient::getInstance()->setLimits(limits);
        OffscreenRun::Options o;
        // The size comes from virtual methods, so a derived fixture can choose another screen.
        // This works because SetUp runs on the finished object; in a constructor of this class the
        // overrides would not be reached.
        o.frameWidth = frameWidth();
        o.frameHeight = frameHeight();
        run_ = std::make_unique<OffscreenRun>(o);
        run_->launch();
        // The first frame runs here, before a test body asks the Director for the running scene to
        // put its panel in.
        run_->step(1);
        png_ = pngBytes(kIconPixels, kIconPixels);
    }
    void TearDown() override {
        // The game goes first, while its server is still up and its settings are still in place.
        // The limits and the origin are restored after it, so the next test does not inherit the
        // short timeout or a dead address.
        run_.reset();
        HttpClient::getInstance()->setLimits(HttpLimits());
        Settings::iconServerOrigin = savedOrigin_;
    }
    virtual int frameWidth() const { return 640; }
    virtual int frameHeight() const { return 1136; }

    // An entry whose picture is served at /img/<id>-hd.png and whose link is on example.com.
    std::string entry(const std::string& id, const std::string& weight, const std::string& flag = "0") {
        // The picture is served as a side effect, so calling this for a list line is enough to
        // make its icon loadable. The line has six fields parted by spaces: id, picture address,
        // link, title, flag, weight. For example, entry("a", "1") ends in "title-a 0 1". An empty
        // flag leaves two spaces in a row.
        server_.serve("/img/" + id + "-hd.png", png_, "image/png");
        return id + " " + server_.url("/img/" + id + "-hd.png") + " https://example.com/" + id + " " +
               "title-" + id + " " + flag + " " + weight;
    }

    // Puts a new panel into the running scene, as the title does, and lets every transfer finish.
    IconAd* panelFor(const std::string* list, long seed) {
        // A null list serves nothing new, which is what the tests of the built-in icons use. A
        // list served earlier in the same test would still be there.
        if (list) server_.serve(kListPath, *list);
        IconAd* panel = IconAd::create();
        EXPECT_NE(panel, nullptr);
        Director::getInstance()->getRunningScene()->addChild(panel, 100);
        // Seeded directly before showIcon, so that neither the search for a seed nor an earlier
        // panel has a say in the draws.
        srand48(seed);
        panel->showIcon();
        // The list and the pictures come over real connections, so the wait has to come before a
        // test looks at the panel; one more frame follows it. The panel stays in the scene, and a
        // test that builds several takes each one out itself.
        HttpClient::getInstance()->waitAll();
        run_->step(1);
        return panel;
    }

    // Picks out the children that belong to list entries. The built-in icons are plain menu items,
    // so for the fallback this returns an empty vector, and a test can tell the two kinds of panel
    // apart.
    static std::vector<IconAdOne*> icons(IconAd* panel) {
        std::vector<IconAdOne*> out;
        for (Node* c : panel->getChildren())
            if (auto* i = dynamic_cast<IconAdOne*>(c)) out.push_back(i);
        return out;
    }
    static std::vector<std::string> ids(IconAd* panel) {
        // The first entry of a non-empty list is left out, and the tests count what follows as the
        // icons, in slot order. The guard matters after the fallback, where the list is empty and
        // begin() + 1 would point past its end.
        const auto& shown = panel->getShownIds();
        return std::vector<std::string>(shown.begin() + (shown.empty() ? 0 : 1), shown.end());
    }
    static std::vector<std::string> titles(IconAd* panel) {
        std::vector<std::string> out;
        for (IconAdOne* i : icons(panel)) out.push_back(i->getTitle());
        return out;
    }

    // Members are destroyed in reverse order, so the server outlives the game even if TearDown did
    // not get to run_.reset().
    LoopbackServer server_;
    std::unique_ptr<OffscreenRun> run_;
    std::string png_, savedOrigin_;
};

TEST_F(PanelTest, TheListIsFetchedFromTheIconServerAndLogged) {
    const std::string list = entry("kite2", "1") + "\n";
    panelFor(&list, 1);
    EXPECT_TRUE(run_->traced("\"type\":\"http\",\"url\":\"" + server_.url(kListPath) + "\""));
    const auto logs = run_->traceWith("\"tag\":\"IconAd\"");
    // Stops the test here if lines are missing, since the next two index into the vector. The two
    // texts say that the transfer started and that it ended; the one that must be absent reports a
    // transfer error.
    ASSERT_GE(logs.size(), 2u);
    EXPECT_NE(logs[0].find("IconAd: 通信開始"), std::string::npos);
    EXPECT_NE(logs[1].find("IconAd: 通信終了"), std::string::npos);
    EXPECT_FALSE(run_->traced("通信エラー"));
}

// The app itself stands on the first line here, with the largest weight. It must give up its place
// without leaving a gap, so the three others take slots 0, 1 and 2.
TEST_F(PanelTest, TheAppItselfIsNeverShownAndTheFirstIconTakesSlotZero) {
    const std::string list = entry(APP_NAME, "5") + "\n" + entry("arrow", "1") + "\n" + entry("tumble", "1") +
                             "\n" + entry("glider3", "1") + "\n";
    for (bool wins : {false, true}) {
        SCOPED_TRACE(wins ? "second line wins" : "second line loses");
        IconAd* panel = panelFor(&list, seedWhereSecondLineWins(wins));
        const auto shown = icons(panel);
        ASSERT_EQ(shown.size(), 3u);  // all three others, in some order
        for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k]->getSlot(), int(k));
        const auto got = ids(panel);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
                  (std::set<std::string>{"arrow", "tumble", "glider3"}));
        // With the app's own line skipped, a winning second line is the first to be placed, so
        // "arrow" gets slot 0. When it loses, the lottery fills that slot and no order is
        // expected.
        if (wins) {
            EXPECT_EQ(got[0], "arrow");
        }
        panel->removeFromParent();
    }
}

// Weight 0 keeps "a" and "b" out of the lottery, so "a" can only appear through the first line's
// fixed place and "b" only through its chance. With four slots, a losing second line leaves three
// for c to f, a winning one leaves two.
TEST_F(PanelTest, FirstLineAlwaysSecondByChanceTheRestByLottery) {
    const std::string list = entry("a", "0") + "\n" + entry("b", "0") + "\n" + entry("c", "1") + "\n" +
                             entry("d", "1") + "\n" + entry("e", "1") + "\n" + entry("f", "1") + "\n";
    {
        IconAd* panel = panelFor(&list, seedWhereSecondLineWins(false));
        const auto got = ids(panel);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0], "a");
        const std::set<std::string> rest(got.begin() + 1, got.end());
        EXPECT_EQ(rest.size(), 3u);  // no id twice
        for (const std::string& id : rest) EXPECT_TRUE(id >= "c" && id <= "f") << id;
        panel->removeFromParent();
    }
    {
        IconAd* panel = panelFor(&list, seedWhereSecondLineWins(true));
        const auto got = ids(panel);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0], "a");
        EXPECT_EQ(got[1], "b");
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 4u);
    }
}

TEST_F(PanelTest, TheSameSeedGivesTheSamePanel) {
    const std::string list = entry("a", "1") + "\n" + entry("b", "2") + "\n" + entry("c", "3") + "\n" +
                             entry("d", "4") + "\n" + entry("e", "5") + "\n";
    IconAd* first = panelFor(&list, 42);
    const auto once = ids(first);
    // Taken out before the second panel is built, so the two are not in the scene together. The
    // second call seeds with 42 again and must repeat the whole order, not just the same set.
    first->removeFromParent();
    EXPECT_EQ(ids(panelFor(&list, 42)), once);
}

// Ordinary lists (small weights, the app itself among them or not) and the icons each seed
// gives: the lottery must keep giving exactly these.
struct SeedCase {
    const char* list;  // entries as "id weight", separated by ","
    long seed;
    const char* ids;  // the icons shown, in slot order, separated by ","
};

TEST_F(PanelTest, OrdinaryListsShowTheSameIconsForTheSameSeeds) {
    // "blaze" is the app's own id in these lists, and none of the expected rows contains it. In
    // the second list it is on the first line, so slot 0 goes to k or m. The last list has exactly
    // four entries, so its rows differ in order alone.
    const char* lists[] = {
        "a 1,b 2,c 3,d 4,e 5",
        "blaze 2,k 3,l 1,m 5,n 2,o 1",
        "p 10,q 10,r 1,s 1,blaze 1,t 3,u 7,v 2",
        "w 1,x 1,y 1,z 1",
    };
    // The rows pin down the number and the order of the draws as well as the weights: one draw
    // more or less shifts what follows. POSIX fixes the formula behind srand48 and lrand48, so the
    // rows do not depend on the C library.
    const std::vector<SeedCase> cases = {
        {lists[0], 1, "a,b,e,c"},
        {lists[0], 2, "a,c,d,e"},
        {lists[0], 3, "a,d,e,c"},
        {lists[0], 5, "a,d,c,e"},
        {lists[0], 8, "a,d,c,b"},
        {lists[0], 13, "a,e,d,b"},
        {lists[0], 21, "a,b,c,d"},
        {lists[0], 42, "a,e,d,b"},
        {lists[1], 1, "k,n,m,o"},
        {lists[1], 2, "k,m,n,l"},
        {lists[1], 3, "m,k,o,n"},
        {lists[1], 5, "k,m,n,l"},
        {lists[1], 8, "k,m,o,n"},
        {lists[1], 13, "k,n,m,o"},
        {lists[1], 21, "m,n,o,k"},
        {lists[1], 42, "m,k,n,o"},
        {lists[2], 1, "p,q,u,s"},
        {lists[2], 2, "p,q,u,r"},
        {lists[2], 3, "p,t,q,u"},
        {lists[2], 5, "p,u,q,v"},
        {lists[2], 8, "p,q,t,s"},
        {lists[2], 13, "p,q,u,t"},
        {lists[2], 21, "p,u,q,t"},
        {lists[2], 42, "p,q,u,t"},
        {lists[3], 1, "w,x,z,y"},
        {lists[3], 2, "w,x,z,y"},
        {lists[3], 3, "w,y,x,z"},
        {lists[3], 5, "w,z,x,y"},
        {lists[3], 8, "w,y,x,z"},
        {lists[3], 13, "w,z,x,y"},
        {lists[3], 21, "w,z,x,y"},
        {lists[3], 42, "w,x,z,y"},
    };
    auto split = [](const std::string& s) {
        std::vector<std::string> out;
        std::stringstream in(s);
        for (std::string part; std::getline(in, part, ',');) out.push_back(part);
        return out;
    };
    for (const SeedCase& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " seed " + std::to_string(c.seed));
        std::string body;
        // "a 1,b 2" becomes the parts "a 1" and "b 2". The first space parts the id from the
        // weight, and entry() makes a full line of each.
        for (const std::string& e : split(c.list)) {
            const auto sp = e.find(' ');
            body += entry(e.substr(0, sp), e.substr(sp + 1)) + "\n";
        }
        IconAd* panel = panelFor(&body, c.seed);
        std::string got;
        // The comma goes in front of an id once something is there, so four icons give "a,b,e,c"
        // with none at the end, ready to compare with the expected text.
        for (const std::string& id : ids(panel)) got += (got.empty() ? "" : ",") + id;
        EXPECT_EQ(got, c.ids);
        panel->removeFromParent();
    }
}

struct ListCase {
    const char* name;
    std::vector<std::string> lines;  // entries as "id weight [flag]" or raw text after "="
    const char* tail;                // appended after the lines joined by "\n"
    std::vector<std::string> alwaysShown;
    std::size_t count;  // icons placed besides the second line's chance
};

// The first line holds one slot in these cases, and the lottery has nothing left to add: weights
// are zero, negative or not numbers, the id is already shown, it is the app itself, or the list
// ended early. The panel must stop with one or two icons instead of drawing on for a fourth.
TEST_F(PanelTest, ListsThatCannotFillFourSlotsEndWithFewerIcons) {
    const std::vector<ListCase> cases = {
        {"all weights zero", {"a 0", "b 0", "c 0", "d 0", "e 0"}, "\n", {"a"}, 1},
        {"one id on every line", {"a 3", "a 2", "a 9"}, "\n", {"a"}, 1},
        {"only the app itself to draw", {"a 0", "blaze 7"}, "\n", {"a"}, 1},
        {"negative and wordy weights", {"a -4", "b x", "c -1"}, "\n", {"a"}, 1},
        {"lines after a short line are never used", {"a 1", "=short line", "b 1", "c 1"}, "\n", {"a"}, 1},
        {"an empty line ends the list", {"a 1", "=", "b 1"}, "\n", {"a"}, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            if (i) body += "\n";
            const std::string& l = c.lines[i];
            // A leading "=" passes the rest through untouched, so "=short line" puts a line of two
            // words into the list and "=" alone an empty one. Lines in the table must not be empty
            // themselves, as the first character is read here.
            if (l[0] == '=') {
                body += l.substr(1);
            } else {
                const auto sp = l.find(' ');
                body += entry(l.substr(0, sp), l.substr(sp + 1));
            }
        }
        body += c.tail;
        // Both outcomes of the second line are tried. With all weights zero, the losing seed
        // leaves "a" alone and the winning one may add "b".
        for (long seed : {seedWhereSecondLineWins(false), seedWhereSecondLineWins(true)}) {
            IconAd* panel = panelFor(&body, seed);
            const auto got = ids(panel);
            for (const std::string& id : c.alwaysShown)
                EXPECT_NE(std::find(got.begin(), got.end(), id), got.end()) << id;
            // The second line may add one by its chance, whatever its weight.
            EXPECT_GE(got.size(), c.count);
            // The upper bound is what shows that the list really ran dry: "b" and "c" after a
            // short or empty line would push the number past it.
            EXPECT_LE(got.size(), c.count + 1);
            EXPECT_EQ(std::find(got.begin(), got.end(), APP_NAME), got.end());
            panel->removeFromParent();
        }
    }
}

// Lists where redrawing would rarely or never reach the ids not shown yet: the app itself at a
// heavy weight, weights whose total is past lrand48's 31 bits.
struct HeavyListCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;  // id, weight
    // An empty set means that the choice depends on the seed; then the test asks just for four
    // different ids without the app's own.
    std::set<std::string> shown;                               // on every seed
};

// In the first list "a" has its fixed place, and b, c and d share 3 tickets against 2,000,000,000
// of the app, so drawing again until a new id turns up would hardly end. Four weights of
// 2,000,000,000 add up to 8,000,000,000, while lrand48 stops at 2,147,483,647; a total kept in 32
// bits would overflow, and one draw could not reach the later entries.
TEST_F(PanelTest, HeavyWeightsStillFillEverySlotTheListAllows) {
    const std::vector<HeavyListCase> cases = {
        {"the app itself at a heavy weight",
         {{"a", "1"}, {APP_NAME, "2000000000"}, {"b", "1"}, {"c", "1"}, {"d", "1"}},
         {"a", "b", "c", "d"}},
        {"four entries of 2e9 tickets", {{"a", "2000000000"}, {"b", "2000000000"}, {"c", "2000000000"},
                                         {"d", "2000000000"}}, {"a", "b", "c", "d"}},
        {"the largest weights and a small one", {{"a", "2147483647"}, {"b", "2147483647"}, {"c", "1"}},
         {"a", "b", "c"}},
        {"the app itself first and heavy", {{APP_NAME, "2147483647"}, {"a", "5"}, {"b", "1"}, {"c", "2"},
                                            {"d", "1"}, {"e", "3"}}, {}},
    };
    for (const HeavyListCase& c : cases) {
        std::string list;
        for (const auto& e : c.entries) list += entry(e.first, e.second) + "\n";
        // Twelve plain seeds, not picked for the second line's chance, because the result has to
        // hold however that draw turns out.
        for (long seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            IconAd* panel = panelFor(&list, seed);
            const auto got = ids(panel);
            const std::set<std::string> distinct(got.begin(), got.end());
            // Equal sizes mean that no id was placed twice.
            EXPECT_EQ(distinct.size(), got.size());
            EXPECT_EQ(distinct.count(APP_NAME), 0u);
            if (c.shown.empty()) {
                EXPECT_EQ(got.size(), 4u);
            } else {
                EXPECT_EQ(distinct, c.shown);
            }
            panel->removeFromParent();
        }
    }
}

TEST_F(PanelTest, OneLongIdWithAHugeWeightKeepsTheLogSmall) {
    // Before its fields were capped, this list wrote about 70 MB to the log in one frame.
    const std::string longId(60000, 'x');
    server_.serve("/img/long-hd.png", png_, "image/png");
    // Written out by hand, since entry() would put the 60,000 characters into the picture's
    // address and the title too, and the address would then be the thing under test.
    const std::string list = longId + " " + server_.url("/img/long-hd.png") + " https://example.com/l L 0 2000000000\n" +
                             entry("b", "1") + "\n" + entry("c", "1") + "\n" + entry("d", "1") + "\n";
    // Drops what the launch wrote, so the sums below count this panel's lines alone.
    run_->clearTrace();
    IconAd* panel = panelFor(&list, seedWhereSecondLineWins(false));
    EXPECT_EQ(icons(panel).size(), 4u);
    std::size_t bytes = 0, longest = 0;
    for (const std::string& line : run_->trace()) {
        bytes += line.size();
        longest = std::max(longest, line.size());
    }
    RecordProperty("traceBytes", std::to_string(bytes));
    // The limit is 2,097,152 bytes for the whole panel. The next check bounds a single line at
    // 2,200 bytes, which a line with the 60,000-character id in full would break.
    EXPECT_LT(bytes, std::size_t(2) << 20);
    EXPECT_LT(longest, 2200u);
}

TEST_F(PanelTest, BytesThatAreNoUtf8LeaveTheTraceAndTheDumpValid) {
    server_.serve("/img/u-hd.png", png_, "image/png");
    // The bytes go into the id, the link and the title, so they pass through the log, the refused
    // link's message and the dump of the scene.
    const std::string bad = "t\xff\xfeitle\xc3(\xed\xa0\x80\xf4\x90\x80\x80\x01\x7f\xe3\x81";
    const std::string list = "u" + bad + " " + server_.url("/img/u-hd.png") + " https://example.com/u" + bad + " " +
                             bad + " 0 1\n";
    run_->clearTrace();
    IconAd* panel = panelFor(&list, 1);
    ASSERT_EQ(icons(panel).size(), 1u);
    const Vec2 at = panel->convertToWorldSpace(Vec2(45, 43));
    run_->tap(at.x, at.y);  // the refused link is logged with its bytes
    run_->step(1);
    EXPECT_TRUE(run_->traced("not a web address"));
    const std::string dump = run_->dump();
    EXPECT_TRUE(jsoncheck::isJson(dump));
    // Each broken byte is replaced by U+FFFD (EF BF BD) and the readable ones stay: the two bytes
    // after "t" give two marks, and the lone lead byte before "(" gives one without swallowing the
    // bracket.
    EXPECT_NE(dump.find("t\xEF\xBF\xBD\xEF\xBF\xBDitle\xEF\xBF\xBD("), std::string::npos);
    // The loop below would pass on an empty trace, so there has to be something to check.
    ASSERT_FALSE(run_->trace().empty());
    for (const std::string& line : run_->trace()) EXPECT_TRUE(jsoncheck::isJson(line)) << line;
}

TEST_F(PanelTest, LineEndingsDoNotChangeThePanel) {
    const std::vector<std::string> entries = {entry("a", "1"), entry("b", "2"), entry("c", "1"),
                                              entry("d", "3"), entry("e", "1")};
    // Puts sep between the entries and end after the last. The three bodies are thus a list
    // without a final newline, one with it, and one with "\r\n" throughout.
    auto join = [&](const std::string& sep, const std::string& end) {
        std::string s;
        for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? sep : "") + entries[i];
        return s + end;
    };
    const std::vector<std::string> bodies = {join("\n", ""), join("\n", "\n"), join("\r\n", "\r\n")};
    std::vector<std::vector<std::string>> panels;
    for (const std::string& b : bodies) {
        // The weights add up to 1 + 2 + 1 + 3 + 1 = 8. Losing the last line, or its weight to a
        // stray "\r", would change that total and with it what seed 7 may draw.
        IconAd* panel = panelFor(&b, 7);
        panels.push_back(ids(panel));
        EXPECT_EQ(icons(panel).size(), 4u);
        panel->removeFromParent();
    }
    EXPECT_EQ(panels[1], panels[0]);
    EXPECT_EQ(panels[2], panels[0]);
}

// Five fields are one too few. A bad first line ends the reading, so the good line after it is not
// used and its picture is not asked for. The transfer itself worked, so the built-in icons do not
// appear either.
TEST_F(PanelTest, AFirstLineWithTooFewFieldsLeavesOnlyTheBackground) {
    const std::string list = "a b c d e\n" + entry("b", "1") + "\n";
    run_->clearTrace();
    IconAd* panel = panelFor(&list, 1);
    EXPECT_TRUE(panel->getChildren().empty());
    EXPECT_EQ(run_->traceWith("\"type\":\"http\"").size(), 1u);  // the list only
    EXPECT_EQ(run_->traceWith("\"tag\":\"IconAd\"").size(), 2u);  // started, ended
}

TEST_F(PanelTest, AnIconShowsItsPictureTitleAndBadgeInItsSlot) {
    // Only the flag "1" earns a badge; "01", "11", "true" and an empty flag must not be taken for
    // it. The seed places "a" and "b", and the lottery fills the other two slots from c, d and e.
    const std::string list = entry("a", "1", "1") + "\n" + entry("b", "1", "01") + "\n" + entry("c", "1", "11") +
                             "\n" + entry("d", "1", "true") + "\n" + entry("e", "1", "") + "\n";
    IconAd* panel = panelFor(&list, seedWhereSecondLineWins(true));
    const auto shown = icons(panel);
    ASSERT_EQ(shown.size(), 4u);
    for (IconAdOne* icon : shown) {
        SCOPED_TRACE(icon->getTitle());
        const int slot = icon->getSlot();
        // Slots are 77 points apart with the first centred at 45, so the four centres are 45, 122,
        // 199 and 276. The icon node itself stays at the origin, and its menu and label carry the
        // offset.
        const float x = 45.0f + 77.0f * float(slot);
        EXPECT_EQ(icon->getPosition(), Vec2(0, 0));
        auto menus = scenetest::all<Menu>(icon);
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0]->getPosition(), Vec2(x, 43));
        auto items = scenetest::all<MenuItemSprite>(menus[0]);
        ASSERT_EQ(items.size(), 1u);
        // Shown at the content scale: 114 pixels are 57 points.
        EXPECT_EQ(items[0]->getContentSize(), Size(57, 57));
        EXPECT_EQ(items[0]->getSelectedImage()->getOpacity(), 150);
        auto labels = scenetest::all<Label>(icon);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->getString(), icon->getTitle());
        EXPECT_EQ(labels[0]->getPosition(), Vec2(x, 8));
        const auto badges = scenetest::sprites(icon, "icon_new.png");
        if (icon->getTitle() == "title-a") {
            ASSERT_EQ(badges.size(), 1u);
            // The badge sits 19 points right of the picture's centre and 20 above it: for slot 0
            // that is (64, 63) against (45, 43).
            EXPECT_EQ(badges[0]->getPosition(), Vec2(64 + 77 * float(slot), 63));
        } else {
            EXPECT_TRUE(badges.empty()) << "flag " << icon->getNewFlag();
        }
    }
}

struct PictureCase {
    const char* name;
    std::string url;  // path on the loopback server (served with `body`) or a whole address
    std::string body;
};

TEST_F(PanelTest, APictureThatCannotBeShownLeavesItsSlotEmpty) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x-hd.png";
    // Each row fails at a different stage: connecting, the status, the time limit, the size of the
    // body, the header, the decoding, or the target of a redirect. The 40000 by 40000 header would
    // need 6.4 GB at four bytes a pixel, so it has to be turned down before the pixels are
    // allocated. The 600 KB body starts with a valid picture, so its length is all that speaks
    // against it.
    const std::vector<PictureCase> cases = {
        {"refused connection", refused, ""},
        {"server error", "/status/500", ""},
        {"not found", "/nothing-hd.png", ""},
        {"stalled transfer", "/stall", ""},
        {"endless body", "/endless", ""},
        {"bytes that are no picture", "/text-hd.png", "GIF89a this is not a png"},
        {"a PNG header claiming a huge picture", "/huge-hd.png", pngHeaderClaiming(40000, 40000)},
        {"a real picture too large on a side", "/wide-hd.png", pngBytes(1024, 8)},
        {"a body over the picture cap", "/heavy-hd.png", pngBytes(1, 1) + std::string(600 * 1024, '\0')},
        {"a truncated picture", "/cut-hd.png", pngBytes(64, 64).substr(0, 60)},
        {"a redirect to a file", "/redirect?to=file:///etc/hostname", ""},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = c.url;
        if (url[0] == '/') {
            // Rows without a body use a route the server already has, such as /stall, or a path it
            // answers with 404.
            if (!c.body.empty()) server_.serve(url, c.body, "image/png");
            url = server_.url(url);
        }
        const std::string list = "x " + url + " https://example.com/x title-x 1 1\n";
        IconAd* panel = panelFor(&list, 1);
        const auto shown = icons(panel);
        // The entry keeps its slot although the picture failed, but has no children: no title,
        // badge or menu item appears without a picture.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0]->getChildren().empty());
        panel->removeFromParent();
    }
}

// Pictures and titles from a hostile server that still show, kept to their slot.
struct HostileIconCase {
    const char* name;
    pngbuild::Picture picture;
    std::string title;
    Size item;               // the icon's box in the panel, points
    bool titleCut;           // the title ends with an ellipsis
};

TEST_F(PanelTest, HostilePicturesAndTitlesKeepToTheirSlot) {
    pngbuild::Picture icon;
    icon.width = icon.height = kIconPixels;
    pngbuild::Picture junk = icon;
    // 200 << 20 is 209,715,200 bytes once inflated, yet the file must stay within 512 KB, which is
    // checked below before it is served.
    junk.junkBytes = std::size_t(200) << 20;  // inflates to 200 MB after the rows
    pngbuild::Picture clear;
    clear.width = clear.height = 512;
    clear.a = 0;
    pngbuild::Picture strip;
    strip.width = 512;
    strip.height = 8;
    // Pictures are scaled to a width of 57 points with their proportions kept. The 512 by 8 strip
    // therefore gets a height of 57 * 8 / 512 = 57 / 64, about 0.89 points.
    const std::vector<HostileIconCase> cases = {
        {"junk compressed after the rows", junk, "J", Size(57, 57), false},
        {"a title of 60,000 characters", icon, std::string(60000, 'W'), Size(57, 57), true},
        {"a long Japanese title", icon, "とてもながいなまえのアプリですよ", Size(57, 57), true},
        {"a transparent picture as large as allowed", clear, "C", Size(57, 57), false},
        {"a strip as wide as allowed", strip, "S", Size(57, 57.0f / 64), false},
    };
    for (const HostileIconCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = pngbuild::make(c.picture);
        ASSERT_LE(file.size(), 512u * 1024);
        server_.serve("/img/h-hd.png", file, "image/png");
        const std::string list = "h " + server_.url("/img/h-hd.png") + " https://example.com/h " + c.title + " 0 1\n";
        // The counters are shared by the whole program, so they start from zero for this picture.
        // The 64 KB limit then requires the reader to stop once it has the rows, without going
        // through the junk behind them.
        PngReader::resetTotals();
        IconAd* panel = panelFor(&list, 1);
        EXPECT_LT(PngReader::totals().bytesRead, std::size_t(64) * 1024) << "of " << file.size();
        const auto shown = icons(panel);
        ASSERT_EQ(shown.size(), 1u);
        const auto items = scenetest::all<MenuItemSprite>(shown[0]);
        ASSERT_EQ(items.size(), 1u);
        const Rect box = items[0]->getBoundingBox();
        EXPECT_NEAR(box.size.width, c.item.width, 0.01f);
        EXPECT_NEAR(box.size.height, c.item.height, 0.01f);
        EXPECT_NEAR(box.origin.x + box.size.width / 2, 0.0f, 0.01f);  // centred on the slot
        const auto labels = scenetest::all<Label>(shown[0]);
        ASSERT_EQ(labels.size(), 1u);
        const std::string& text = labels[0]->getString();
        // 77 points is the distance between two slots, so a title within it does not run into its
        // neighbour's.
        EXPECT_LE(labels[0]->getContentSize().width, 77.0f);
        // The ellipsis takes three bytes in UTF-8. The size is checked first because a shorter
        // text would make the start position wrap around and compare() throw.
        const bool cut = text.size() >= 3 && text.compare(text.size() - 3, 3, "\xE2\x80\xA6") == 0;
        EXPECT_EQ(cut, c.titleCut) << text;
        if (cut) {
            // What stands before the ellipsis must be the beginning of the title that was sent,
            // byte for byte.
            EXPECT_EQ(c.title.compare(0, text.size() - 3, text, 0, text.size() - 3), 0);
        }
        // A tap just outside the picture's box reaches nothing of the icon.
        const Vec2 outside = panel->convertToWorldSpace(Vec2(45 + 30, 43 + 30));
        // Half of 57 is 28.5, so a tap 30 points to the right and 30 up lands 1.5 points beyond
        // the corner. With the trace cleared, a link found below could come from this tap only.
        run_->clearTrace();
        run_->tap(outside.x, outside.y);
        run_->step(1);
        EXPECT_FALSE(run_->traced("https://example.com/h"));
        panel->removeFromParent();
    }
}

TEST_F(PanelTest, TappingAnIconPlaysTheCursorAndOpensOnlyWebLinks) {
    server_.serve("/img/j-hd.png", png_, "image/png");
    // Both weights are 0, so the two icons come from the first line and the winning second line
    // alone. That fixes "a" in slot 0 and "j" in slot 1.
    const std::string list = entry("a", "0") + "\n" + "j " + server_.url("/img/j-hd.png") +
                             " javascript:alert(1) title-j 0 0\n";
    IconAd* panel = panelFor(&list, seedWhereSecondLineWins(true));
    const auto shown = icons(panel);
    ASSERT_EQ(shown.size(), 2u);
    run_->clearTrace();
    const Vec2 first = panel->convertToWorldSpace(Vec2(45, 43));
    run_->tap(first.x, first.y);
    run_->step(1);
    EXPECT_TRUE(run_->traced("\"type\":\"sound\",\"file\":\"cursor27.wav\""));
    const auto bridge = run_->traceWith("\"type\":\"bridge\"");
    ASSERT_EQ(bridge.size(), 1u);
    EXPECT_NE(bridge[0].find("\"method\":\"showBrowser\",\"args\":[\"https://example.com/a\"]"), std::string::npos);

    run_->clearTrace();
    // Slot 1 is centred at 45 + 77 = 122. The sound plays here too, but nothing may reach the
    // bridge, and the refusal is logged with the link.
    const Vec2 second = panel->convertToWorldSpace(Vec2(122, 43));
    run_->tap(second.x, second.y);
    run_->step(1);
    EXPECT_TRUE(run_->traced("cursor27.wav"));
    EXPECT_TRUE(run_->traceWith("\"type\":\"bridge\"").empty());
    EXPECT_TRUE(run_->traced("not a web address, ignored: javascript:alert(1)"));
}

TEST_F(PanelTest, LinksWithControlCharactersAreRefused) {
    const std::vector<std::string> links = {"https://example.com/a\tb", "https://exa\x01mple.com/",
                                            "http://example.com/\x7f", "https://example.com/\x1b[0m"};
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        server_.serve("/img/k-hd.png", png_, "image/png");
        const std::string list = "k " + server_.url("/img/k-hd.png") + " " + link + " title-k 0 1\n";
        IconAd* panel = panelFor(&list, 1);
        // The icon has to appear in spite of its link, because the link is judged at the tap. The
        // sound below proves that the tap hit the icon, so the empty bridge is a refusal and not a
        // miss.
        ASSERT_EQ(icons(panel).size(), 1u);
        run_->clearTrace();
        const Vec2 at = panel->convertToWorldSpace(Vec2(45, 43));
        run_->tap(at.x, at.y);
        run_->step(1);
        EXPECT_TRUE(run_->traced("cursor27.wav"));
        EXPECT_TRUE(run_->traceWith("\"type\":\"bridge\"").empty());
        EXPECT_TRUE(run_->traced("not a web address, ignored"));
        panel->removeFromParent();
    }
}

TEST_F(PanelTest, AnAddressPastItsCapIsNotFetched) {
    const std::string longPath = "/img/" + std::string(600, 'p') + "-hd.png";
    // The picture really is there, so zero hits below mean that no request came. For a path that
    // was not set up, hits() would be zero even after a request.
    server_.serve(longPath, png_, "image/png");
    const std::string list = "a " + server_.url(longPath) + " https://example.com/a A 0 1\n";
    run_->clearTrace();
    IconAd* panel = panelFor(&list, 1);
    const auto shown = icons(panel);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->getChildren().empty());
    EXPECT_EQ(server_.hits(longPath), 0);
    EXPECT_EQ(run_->traceWith("\"type\":\"http\"").size(), 1u);  // the list only
}

struct ListFaultCase {
    const char* name;
    std::string url;  // where the list is asked for (the origin is replaced)
    const char* why;  // in the line that says why the list could not be fetched
};

TEST_F(PanelTest, AListThatCannotBeFetchedShowsTheBuiltInIcons) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    const std::vector<ListFaultCase> cases = {
        {"refused connection", refused, "Couldn't connect"},
        {"server error", server_.url("/status/500?"), "HTTP status 500"},
        {"stalled answer", server_.url("/stall?"), "Operation timed out"},
        {"endless answer", server_.url("/endless?"), "body larger than"},
        {"redirect to ftp", server_.url("/redirect?to=ftp://127.0.0.1/&x="), "to ftp://127.0.0.1/ was refused"},
        {"not http at all", "file:///etc", "file"},
    };
    for (const ListFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::iconServerOrigin = c.url;
        run_->clearTrace();
        IconAd* panel = panelFor(nullptr, 1);
        EXPECT_TRUE(run_->traced("IconAd: 通信エラー"));
        const auto why = run_->traceWith("IconAd: the list could not be fetched: ");
        ASSERT_EQ(why.size(), 1u);
        EXPECT_NE(why[0].find(c.why), std::string::npos) << why[0];
        // The fallback has no icons of the list's kind. It is one menu with four items, and its
        // labels stand at the same centres as the list's icons: 45, 122, 199 and 276.
        EXPECT_TRUE(icons(panel).empty());
        auto items = scenetest::all<MenuItemSprite>(panel);
        ASSERT_EQ(items.size(), 4u);
        const char* pictures[] = {"kite2.png", "arrow.png", "tumble.png", "glider3.png"};
        const char* names[] = {"カイト２", "アロー", "タンブル", "グライダー３"};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(scenetest::pictureOf(items[k]), pictures[k]);
        auto labels = scenetest::all<Label>(panel);
        ASSERT_EQ(labels.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(labels[k]->getString(), names[k]);
            EXPECT_EQ(labels[k]->getPosition(), Vec2(45 + 77 * float(k), 8));
        }
        auto menus = scenetest::all<Menu>(panel);
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0]->getPosition(), Vec2(160, 43));
        // The built-in icons do not count as shown, so both the count and the ids stay empty.
        EXPECT_EQ(panel->getShownCount(), 0);
        EXPECT_TRUE(panel->getShownIds().empty());
        panel->removeFromParent();
    }
}

// A list past its 64 KB is read as far as its last whole line within them: the first lines
// count, and a line that the cut would halve is not read as a shorter one.
TEST_F(PanelTest, AListOverItsCapIsReadUpToItsLastWholeLine) {
    std::string list = entry("a", "1") + "\n" + entry("b", "1") + "\n" + entry("c", "1") + "\n" + entry("d", "1") + "\n";
    // Lines of weight 0 whose ids would show if they were drawn; the one that straddles the
    // cap would keep six fields if it were cut inside its last one.
    int n = 0;
    while (list.size() < 127 * 1024) list += "pad" + std::to_string(n++) + " x y z 0 0 and more words to fill\n";
    const std::size_t cap = 64 * 1024;
    // Finds the last newline among the first 65,536 bytes; adding 1 turns its index into the
    // length of the whole lines, newline included.
    const std::size_t lastWhole = list.rfind('\n', cap - 1) + 1;
    // If a line ended exactly at the cap, none would be cut and the test would prove nothing.
    ASSERT_LT(lastWhole, cap);
    run_->clearTrace();
    IconAd* panel = panelFor(&list, 1);
    EXPECT_FALSE(run_->traced("通信エラー"));
    EXPECT_TRUE(run_->traced("the list has " + std::to_string(list.size()) + " bytes; its first " +
                             std::to_string(lastWhole) + " (whole lines) are read"));
    std::vector<std::string> shown = ids(panel);
    // The seed decides the order of b, c and d, so sorting leaves only the question of which ids
    // are there. The four are the only lines with a weight above 0, so a "pad" id among them would
    // mean a padding line was used.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The links a tap may hand to the browser: web addresses everywhere, store links on the phone
// only; never one with a control character or a character that turns the direction of text.
TEST(IconLinks, OnlyCleanWebAndStoreLinksAreOpened) {
    struct Case {
        const char* link;
        bool desktop, phone;
    };
    // The scheme is compared without regard to case, and "market:" counts on the phone only. The
    // direction marks matter because the text would read differently from the address it opens:
    // after U+202E, "gnp.exe" is displayed as "exe.png". Other characters beyond ASCII pass as
    // long as they are valid UTF-8.
    const Case cases[] = {
        {"https://example.com/a", true, true},
        {"http://example.com/a", true, true},
        {"HTTPS://EXAMPLE.COM/", true, true},
        {"market://details?id=jp.mori.kite2", false, true},
        {"javascript:alert(1)", false, false},
        {"intent://x#Intent;end", false, false},
        {"https://example.com/a\tb", false, false},
        {"https://example.com/\x7f", false, false},
        {"https://example.com/\xc2\x85next", false, false},          // U+0085, a C1 line break
        {"https://example.com/\xc2\x9f", false, false},              // U+009F
        {"https://example.com/\xe2\x80\xaegnp.exe", false, false},  // U+202E, right-to-left override
        {"https://example.com/\xe2\x80\xaa", false, false},         // U+202A
        {"https://example.com/\xe2\x81\xa6x\xe2\x81\xa9", false, false},  // U+2066 .. U+2069
        {"market://details?id=\xe2\x80\xae", false, false},
        {"https://example.com/\xff", false, false},                   // no UTF-8
        {"https://example.com/\xc2\xa0\xe3\x81\x82", true, true},  // U+00A0 and a kana are fine
        {"https://example.com/\xe2\x80\xa9", true, true},           // U+2029 is no direction mark
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconAdOne::isOpenableLink(c.link, false), c.desktop) << c.link;
        EXPECT_EQ(IconAdOne::isOpenableLink(c.link, true), c.phone) << c.link;
    }
}

TEST_F(PanelTest, TappingABuiltInIconOpensItsProductPage) {
    // A port without a listener makes the list fail at once, which brings up the built-in icons;
    // the first of them is kite2.
    Settings::iconServerOrigin = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    IconAd* panel = panelFor(nullptr, 1);
    auto items = scenetest::all<MenuItemSprite>(panel);
    ASSERT_EQ(items.size(), 4u);
    run_->clearTrace();
    const Vec2 at = scenetest::centre(items[0]);
    run_->tap(at.x, at.y);
    run_->step(1);
    EXPECT_TRUE(run_->traced("\"type\":\"sound\",\"file\":\"cursor27.wav\""));
    const std::string expected = "https://" + Settings::appStoreHost + "/store/apps/details?id=jp.mori.kite2";
    // The address is spelled out above and compared with what Settings builds, so a mistake in
    // storeProductUrl cannot hide by appearing on both sides of the trace check.
    EXPECT_EQ(expected, Settings::storeProductUrl("kite2", ""));
    EXPECT_TRUE(run_->traced("\"method\":\"showBrowser\",\"args\":[\"" + expected + "\"]"));
}

TEST_F(PanelTest, APanelTakenOffTheScreenStillReceivesItsResponses) {
    const std::string list = entry("a", "1") + "\n" + entry("b", "1") + "\n";
    server_.serve(kListPath, list);
    IconAd* panel = IconAd::create();
    Director::getInstance()->getRunningScene()->addChild(panel);
    panel->showIcon();
    // The scene's reference goes with removeFromParent, so the test takes its own first and gives
    // it back at the end. panelFor cannot be used here, because the panel has to leave the scene
    // after the request is sent and before waitAll.
    panel->retain();
    panel->removeFromParent();  // as when the title scene is replaced
    run_->step(1);
    HttpClient::getInstance()->waitAll();
    // No seed is set, so nothing is assumed about the second line. The first icon must have its
    // menu, which shows that the picture arrived as well as the list.
    EXPECT_GE(icons(panel).size(), 1u);
    EXPECT_FALSE(scenetest::all<Menu>(icons(panel)[0]).empty());
    panel->release();
    run_->step(1);
}

// On a normal-resolution screen the pictures come without "-hd".
class NormalScreenPanelTest : public PanelTest {
protected:
    int frameWidth() const override { return 320; }
    int frameHeight() const override { return 480; }
};

TEST_F(NormalScreenPanelTest, PicturesAreFetchedWithoutTheFirstHd) {
    // The server has these names only, so a picture appears if exactly one "-hd" was taken off:
    // "a-hd.png" becomes "a.png", and "b-hd-hd.png" becomes "b-hd.png". "c.png" has none and is
    // asked for as it stands.
    server_.serve("/img/a.png", pngBytes(57, 57), "image/png");
    server_.serve("/img/b-hd.png", pngBytes(57, 57), "image/png");
    const std::string list = "a " + server_.url("/img/a-hd.png") + " https://example.com/a A 0 1\n" +
                             "b " + server_.url("/img/b-hd-hd.png") + " https://example.com/b B 0 1\n" +
                             "c " + server_.url("/img/c.png") + " https://example.com/c C 0 1\n";
    IconAd* panel = panelFor(&list, seedWhereSecondLineWins(true));
    EXPECT_TRUE(run_->traced("\"url\":\"" + server_.url("/img/a.png") + "\""));
    EXPECT_TRUE(run_->traced("\"url\":\"" + server_.url("/img/b-hd.png") + "\""));
    EXPECT_TRUE(run_->traced("\"url\":\"" + server_.url("/img/c.png") + "\""));
    for (IconAdOne* icon : icons(panel)) {
        if (icon->getTitle() == "C") continue;  // not served
        auto items = scenetest::all<MenuItemSprite>(icon);
        ASSERT_EQ(items.size(), 1u) << icon->getTitle();
        // The scale is 1 on this screen, so 57 pixels make 57 points, the same size in the panel
        // as 114 pixels on the larger screen.
        EXPECT_EQ(items[0]->getContentSize(), Size(57, 57));
    }
}

TEST_F(PanelTest, OnAHighResolutionScreenTheAddressIsUnchanged) {
    const std::string list = entry("a", "1") + "\n";
    panelFor(&list, 1);
    EXPECT_TRUE(run_->traced("\"url\":\"" + server_.url("/img/a-hd.png") + "\""));
    // One hit shows that the "-hd" picture was fetched, and fetched once, not merely named in the
    // trace.
    EXPECT_EQ(server_.hits("/img/a-hd.png"), 1);
}

}  // namespace
