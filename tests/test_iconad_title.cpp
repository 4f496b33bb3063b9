// The promotion panel on the real title scene: filled from a list served on loopback, or the
// built-in icons when nothing answers; taps on its icons reach the bridge with their addresses.
// Screenshots of both go to the build directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IconAd.h"
#include "IconAdOne.h"
#include "OffscreenRun.h"
#include "Settings.h"
#include "db_support.h"
#include "engine/Http.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/PngReader.h"
#include "png_build.h"
#include "scene_support.h"
#include "test_http_server.h"
#include "trace_json.h"

using namespace eng;

namespace {

// The panel asks for this path under the origin in Settings::iconServerOrigin, so a served list
// must sit at exactly this path to be found and counted.
constexpr const char* kListPath = "/icon/txt/list_android.txt";

// A file that cannot be opened gives an empty string and no error; the server would then hand out
// an empty picture.
std::string resourceBytes(const std::string& name) {
    std::ifstream in(std::string(BLAZE_TEST_RESOURCES) + "/Retina/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string screenshotPath(const std::string& name) {
    const std::string dir = std::string(BLAZE_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

// HttpClient and Settings outlive a single test, so the fixture puts their values back after each
// one. The server and the data directory are members, so they stay alive as long as the run that
// uses them.
class TitlePanel : public ::testing::Test {
protected:
    void SetUp() override {
        savedOrigin_ = Settings::iconServerOrigin;
        // One second for connecting and for the whole transfer bounds the wait in launchTitle even
        // when a transfer gets no answer.
        HttpLimits limits;
        limits.connectTimeoutMs = 1000;
        limits.totalTimeoutMs = 1000;
        HttpClient::getInstance()->setLimits(limits);
    }
    void TearDown() override {
        // The run goes first, while the limits and the origin it was started with are still in
        // force.
        run_.reset();
        HttpClient::getInstance()->setLimits(HttpLimits());
        Settings::iconServerOrigin = savedOrigin_;
    }
    // Launches into the title scene (a second launch) and lets its transfers finish.
    IconAd* launchTitle(const std::string& origin, int frameWidth = 640, int frameHeight = 1136) {
        Settings::iconServerOrigin = origin;
        // The stored launch count of 1 becomes 2 during this launch, which selects the title;
        // without a row the game would open the help scene, which has no panel. The origin is set
        // and the row written before the launch reads them.
        EXPECT_TRUE(dbtest::writeRow(data_.file("karakuri.db"), 1, 1));
        OffscreenRun::Options o;
        o.dataDir = data_.path();
        o.seed = 3;
        o.frameWidth = frameWidth;
        o.frameHeight = frameHeight;
        run_ = std::make_unique<OffscreenRun>(o);
        run_->launch();
        run_->step(1);
        // The first step lets the scene start its requests, waitAll blocks until they have ended,
        // and the second step gives the scene a frame to act on the results before the panel is
        // examined.
        HttpClient::getInstance()->waitAll();
        run_->step(1);
        Node* layer = run_->runningLayer();
        // Only EXPECT checks are possible here, since a gtest ASSERT needs a function returning
        // void. Callers therefore assert that the returned pointer is not null.
        EXPECT_TRUE(layer && layer->getClassName() == "TitleLayer");
        auto panels = scenetest::all<IconAd>(layer);
        EXPECT_EQ(panels.size(), 1u);
        return panels.empty() ? nullptr : panels[0];
    }
    // Takes x and y in the panel's own coordinates. The trace is cleared before the tap, so
    // whatever a caller finds afterwards was caused by this tap alone.
    void tapPanel(IconAd* panel, float x, float y) {
        const Vec2 p = panel->convertToWorldSpace(Vec2(x, y));
        run_->clearTrace();
        run_->tap(p.x, p.y);
        run_->step(1);
    }

    LoopbackServer server_;
    dbtest::TempDir data_;
    std::unique_ptr<OffscreenRun> run_;
    std::string savedOrigin_;
};

TEST_F(TitlePanel, ShowsTheServedListAndOpensEachIconsLink) {
    // The columns that differ between the list lines. A space separates the fields, so a title may
    // not contain one.
    struct App {
        const char* id;
        const char* title;
        const char* flag;
    };
    const App apps[] = {{"kite2", "カイト２", "1"}, {"arrow", "アロー", "0"}, {"tumble", "タンブル", "0"},
                        {"glider3", "グライダー３", "1"}};
    std::string list;
    for (const App& a : apps) {
        const std::string picture = std::string("/icon/img/") + a.id + "-hd.png";
        server_.serve(picture, resourceBytes(std::string(a.id) + ".png"), "image/png");
        list += std::string(a.id) + " " + server_.url(picture) + " https://example.com/app/" + a.id + " " +
                a.title + " " + a.flag + " 1\n";
    }
    server_.serve(kListPath, list);

    IconAd* panel = launchTitle(server_.origin());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(server_.hits(kListPath), 1);
    std::vector<IconAdOne*> icons = scenetest::all<IconAdOne>(panel);
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_TRUE(run_->screenshot(screenshotPath("title_panel.png")));

    // The panel lies above both button menus of the title.
    const auto& siblings = run_->runningLayer()->getChildren();
    // Both indices start at 0. If the panel were not a direct child of the layer, panelAt would
    // stay 0 and the comparison below would fail.
    std::size_t panelAt = 0, lastMenuAt = 0;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == panel) panelAt = i;
        if (dynamic_cast<Menu*>(siblings[i])) lastMenuAt = i;
    }
    EXPECT_GT(panelAt, lastMenuAt);

    for (IconAdOne* icon : icons) {
        SCOPED_TRACE(icon->getTitle());
        // The tap position comes from the icon's slot, not from its place in the vector, so the
        // test holds for any arrangement of the four entries.
        tapPanel(panel, IconAdOne::slotX(icon->getSlot()), 43);
        EXPECT_TRUE(run_->traced("\"type\":\"sound\",\"file\":\"cursor27.wav\""));
        const auto calls = scenetest::ofType(*run_, "bridge");
        ASSERT_EQ(calls.size(), 1u);
        // The closing quote and bracket are part of the needle, so the link must match to its end
        // and be the only argument.
        EXPECT_NE(calls[0].find("\"method\":\"showBrowser\",\"args\":[\"" + icon->getLinkUrl() + "\"]"),
                  std::string::npos)
            << calls[0];
    }
    // The four taps must not have reached a title button underneath and changed the scene.
    EXPECT_EQ(run_->runningLayer()->getClassName(), "TitleLayer");
}

TEST_F(TitlePanel, ShowsTheBuiltInIconsWhenNothingAnswers) {
    // Nothing listens on this port, so the list request fails and the panel has to fall back.
    IconAd* panel = launchTitle("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(run_->traced("IconAd: 通信エラー"));
    EXPECT_TRUE(run_->screenshot(screenshotPath("title_fallback.png")));
    // The built-in icons stand in this fixed order from left to right, so the index alone gives
    // both the position and the expected id.
    const char* ids[] = {"kite2", "arrow", "tumble", "glider3"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(ids[k]);
        // The built-in pictures are 57 points wide with 20-point gaps: centres 44.5 + 77 k.
        tapPanel(panel, 44.5f + 77.0f * float(k), 43);
        EXPECT_TRUE(run_->traced("\"type\":\"sound\",\"file\":\"cursor27.wav\""));
        EXPECT_TRUE(run_->traced("\"method\":\"showBrowser\",\"args\":[\"" +
                                 Settings::storeProductUrl(ids[k], "") + "\"]"));
    }
}

// A list from a hostile server: a transparent picture as large as the panel takes, a title of
// 60,000 characters, bytes that are no UTF-8, a picture with junk after its rows, the app
// itself at a heavy weight. On a normal-resolution screen the large picture would lie over the
// start button if it were not scaled into its slot.
TEST_F(TitlePanel, AHostileListKeepsToThePanelAndLeavesTheButtonsToThePlayer) {
    pngbuild::Picture clear;
    clear.width = clear.height = 512;
    clear.a = 0;
    pngbuild::Picture junk;
    junk.width = junk.height = 57;
    // 200 << 20 is 209,715,200 bytes of surplus behind 57 rows. They compress very well, so the
    // file stays small while unpacking it all would be costly.
    junk.junkBytes = std::size_t(200) << 20;
    server_.serve("/icon/img/clear.png", pngbuild::make(clear), "image/png");
    server_.serve("/icon/img/junk.png", pngbuild::make(junk), "image/png");
    server_.serve("/icon/img/kite2.png", resourceBytes("kite2.png"), "image/png");
    const std::string longTitle(60000, 'W');
    // With a frame height of 480 the normal pictures are used: the list names clear-hd.png and
    // junk-hd.png, while the server holds only the names without -hd. The weight 2000000000 still
    // fits a signed 32-bit number, so the "blaze" entry is a readable line and must be dropped for
    // its id.
    const std::string list = "clear " + server_.url("/icon/img/clear-hd.png") + " https://example.com/clear " +
                             longTitle + " 1 1\n" +
                             "junk " + server_.url("/icon/img/junk-hd.png") + " https://example.com/junk " +
                             "\xff\xfe\xc3" + " 0 1\n" + "blaze " + server_.url("/icon/img/kite2.png") +
                             " https://example.com/blaze self 0 2000000000\n" + "kite2 " +
                             server_.url("/icon/img/kite2.png") + " https://example.com/kite2 カイト２ 0 1\n";
    server_.serve(kListPath, list);
    // The totals add up across pictures, so they are reset to leave out what earlier tests read.
    PngReader::resetTotals();
    IconAd* panel = launchTitle(server_.origin(), 320, 480);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(run_->screenshot(screenshotPath("title_panel_hostile.png")));
    EXPECT_LT(PngReader::totals().bytesRead, std::size_t(64) * 1024);  // of a 200 KB picture

    const std::vector<IconAdOne*> icons = scenetest::all<IconAdOne>(panel);
    ASSERT_EQ(icons.size(), 3u);  // every id but the app itself
    for (IconAdOne* icon : icons) {
        SCOPED_TRACE(icon->getSlot());
        const auto items = scenetest::all<MenuItemSprite>(icon);
        ASSERT_EQ(items.size(), 1u);
        // The bounding box includes the sprite's scale, so the 512-point picture has to be shrunk
        // to about 0.11 to pass. The content size would not show that.
        const Rect box = items[0]->getBoundingBox();
        EXPECT_LE(box.size.width, 57.0f);
        EXPECT_LE(box.size.height, 57.0f);
        for (Label* label : scenetest::all<Label>(icon)) {
            // One slot is 57 points of picture plus a 20-point gap, 77 in all; a wider title would
            // run into its neighbour's. The limit on the next line counts bytes, not characters.
            EXPECT_LE(label->getContentSize().width, 77.0f);
            EXPECT_LE(label->getString().size(), 512u);
        }
    }
    const auto titles = scenetest::all<Label>(icons[0]);
    ASSERT_EQ(titles.size(), 1u);
    // A shortened title ends in the ellipsis U+2026, which takes three bytes in UTF-8. The check
    // relies on the first icon being the one with the long title.
    EXPECT_EQ(titles[0]->getString().substr(titles[0]->getString().size() - 3), "\xE2\x80\xA6");

    run_->clearTrace();
    ASSERT_TRUE(scenetest::tapButton(*run_, "title_btn_start.png"));
    EXPECT_TRUE(run_->stepUntil("\"layer\":\"SelectLayer\"", 120));
    // Reaching SelectLayer shows that the button got the tap; the absence of bridge calls shows
    // that no icon took it as well.
    EXPECT_TRUE(scenetest::ofType(*run_, "bridge").empty());
}

// The desktop program, driven by a script: `--icon-server` points the panel at the loopback
// server, `wait-http` makes the run independent of network timing.
TEST_F(TitlePanel, AScriptedRunWithWaitHttpGivesTheSameTraceEveryTime) {
    std::string list;
    for (const char* id : {"kite2", "arrow", "tumble", "glider3"}) {
        const std::string picture = std::string("/icon/img/") + id + "-hd.png";
        server_.serve(picture, resourceBytes(std::string(id) + ".png"), "image/png");
        list += std::string(id) + " " + server_.url(picture) + " https://example.com/app/" + id + " T 0 1\n";
    }
    server_.serve(kListPath, list);
    ASSERT_TRUE(dbtest::writeRow(data_.file("karakuri.db"), 1, 1));
    const std::string script = data_.file("panel.script");
    // Each line starts with the frame on which it acts. The temporary stream is closed at the end
    // of this statement, so the script is complete on disk before the program reads it.
    std::ofstream(script) << "0 wait-http\n2 touch 45 43\n3 quit\n";
    auto runBlaze = [&](const std::string& out) {
        // Standard error is discarded, so the output file holds standard output alone. The quotes
        // keep paths with spaces whole.
        const std::string cmd = "'" + std::string(BLAZE_BINARY_DIR) + "/blaze' --offscreen --trace --seed 5 --data-dir '" +
                                data_.path() + "' --icon-server " + server_.origin() + " --script '" + script +
                                "' >'" + out + "' 2>/dev/null";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(out);
        std::vector<std::string> lines;
        // Both runs share one data directory and each launch raises the stored count, from 1 to 2
        // and then to 3. The database log lines are therefore left out of the comparison.
        for (std::string l; std::getline(in, l);)
            if (l.find("\"tag\":\"DBWrapper\"") == std::string::npos) lines.push_back(l);
        return lines;
    };
    const auto first = runBlaze(data_.file("first.txt"));
    const auto second = runBlaze(data_.file("second.txt"));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(tracejson::anyMatches(first, {{"frame", 0}, {"type", "http"}, {"url", server_.url(kListPath)}}));
    // The end of the transfer is logged on frame 0 too, because wait-http holds that frame until
    // the answer is in.
    EXPECT_TRUE(tracejson::anyMatches(
        first, {{"frame", 0}, {"type", "log"}, {"priority", 3}, {"tag", "IconAd"}, {"text", "IconAd: 通信終了"}}));
    // The seed may put any of the four entries under the touch, so only the common start of their
    // links is compared. The type checks come before get, which throws on a value that is not a
    // string.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const std::string& l) {
        const nlohmann::json e = tracejson::parse(l);
        return tracejson::matches(l, {{"frame", 2}, {"type", "bridge"}, {"method", "showBrowser"}}) &&
               e["args"].is_array() && !e["args"].empty() && e["args"][0].is_string() &&
               e["args"][0].get<std::string>().rfind("https://example.com/app/", 0) == 0;
    }));
    // One request per run: the second run asks again instead of reusing the first answer.
    EXPECT_EQ(server_.hits(kListPath), 2);
}

}  // namespace
