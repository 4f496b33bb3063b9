// The whole game in one process, as a player goes through it: the first launch with its help
// scene, every menu scene and button, the review dialog, the last round's replay through the
// clear scene, a lost round with the result scene, the pause dialog, and the promotion panel
// with a server on loopback and without one. Built with the sanitizers, each run ends with a
// leak check.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "IconAd.h"
#include "IconAdOne.h"
#include "Rounds.h"
#include "Settings.h"
#include "db_support.h"
#include "engine/Host.h"
#include "engine/Http.h"
#include "engine/Menu.h"
#include "cutting_server.h"
#include "scene_support.h"

using dbtest::Row;
using namespace scenetest;

namespace {

constexpr int kRounds = kRoundCount;
// A replay quits shortly after its next scene has faded in; more than this is a hang.
constexpr long kReplayFrameCap = 60 * 60 * 3;
// A round played without a tap is lost well within this.
constexpr int kLossFrames = 60 * 30;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replayPath(int round) {
    char name[64];
    std::snprintf(name, sizeof name, "/replays/round%02d.script", round);
    return std::string(BLAZE_SOURCE_DIR) + name;
}

class Playthrough : public ::testing::Test {
protected:
    void TearDown() override {
        run.reset();
        Settings::iconServerOrigin = savedOrigin;
    }
    /// A launch over the stored row (none: a first launch), optionally drawing every frame.
    /// The first frame runs unless `firstFrame` is false (a round started by a replay must
    /// come on at frame 0, as with `--round`).
    void launch(bool draw = false, bool firstFrame = true) {
        OffscreenRun::Options o;
        o.dataDir = data.path();
        o.draw = draw;
        run.reset();
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        if (firstFrame) run->step(1);
    }
    bool reach(const std::string& layer, int maxFrames = 3 * kFadeFrames) {
        return scenetest::reach(*run, layer, maxFrames);
    }
    /// Taps a button of the running scene and waits for `layer`.
    void press(const std::string& picture, const std::string& layer) {
        run->clearTrace();
        ASSERT_TRUE(tapButton(*run, picture)) << picture;
        ASSERT_TRUE(reach(layer)) << picture << " did not lead to " << layer;
    }
    std::string db() const { return data.file("karakuri.db"); }

    dbtest::TempDir data;
    std::unique_ptr<OffscreenRun> run;
    std::string savedOrigin = Settings::iconServerOrigin;
};

TEST_F(Playthrough, FirstLaunchAndEveryMenuScene) {
    launch(true);
    ASSERT_TRUE(reach("HelpLayer"));
    run->clearTrace();
    run->tap(160, 284);
    ASSERT_TRUE(reach("TitleLayer"));
    press("title_btn_help.png", "HelpLayer");
    run->clearTrace();
    run->tap(160, 284);
    ASSERT_TRUE(reach("TitleLayer"));
    press("title_btn_start.png", "SelectLayer");
    press("btn_back.png", "TitleLayer");

    run->clearTrace();
    ASSERT_TRUE(tapButton(*run, "title_btn_other.png"));
    run->step(2);
    EXPECT_TRUE(run->traced("\"method\":\"showBrowser\""));
    ASSERT_TRUE(tapButton(*run, "title_btn_tweete.png"));
    run->step(2);
    EXPECT_TRUE(run->traced("\"method\":\"btnTweete\""));
    ASSERT_TRUE(run->screenshot(data.file("title.png")));

    run->clearTrace();
    run->key(kBackKey);
    run->step(2);
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
}

TEST_F(Playthrough, TheReviewDialogOnTheFourthLaunch) {
    ASSERT_TRUE(dbtest::writeRow(db(), 1, 3));
    launch();
    ASSERT_TRUE(reach("TitleLayer"));
    run->step(kFadeFrames);
    run->clearTrace();
    ASSERT_TRUE(tapButton(*run, "mBtnNo.png"));
    run->step(kFadeFrames);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 1, 5}));

    ASSERT_TRUE(dbtest::writeRow(db(), 1, 7));
    launch();
    ASSERT_TRUE(reach("TitleLayer"));
    run->step(kFadeFrames);
    ASSERT_TRUE(tapButton(*run, "mBtnYes.png"));
    run->step(kFadeFrames);
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 1, 28}));
}

// Every replay clearing its round (and the progress it saves) is the replay test's; here the
// last one leads on through the clear scene's buttons.
TEST_F(Playthrough, TheLastReplayEndsInTheClearSceneWithItsButtons) {
    const std::string text = readFile(replayPath(kRounds));
    ASSERT_FALSE(text.empty()) << "no replay " << replayPath(kRounds);
    std::vector<eng::ScriptCommand> script;
    std::string error;
    ASSERT_TRUE(eng::parseScript(text, replayPath(kRounds), script, error)) << error;

    // Progress as a player who cleared every round before the last.
    ASSERT_TRUE(dbtest::writeRow(db(), kRounds, 5));
    launch(false, false);
    run->startRound(kRounds);
    run->clearTrace();
    eng::Host::get().run(kReplayFrameCap, script);
    ASSERT_TRUE(run->traced(sceneLine("ClearLayer"))) << "the replay did not clear its round";
    run->step(2 * kFadeFrames);  // the Back key and buttons wake up after a second
    ASSERT_TRUE(tapButton(*run, "clear_btn_twitter.png"));
    run->step(2);
    EXPECT_TRUE(run->traced("\"method\":\"btnTweete\""));
    ASSERT_TRUE(run->screenshot(data.file("clear.png")));
    press("clear_btn_title.png", "TitleLayer");
}

TEST_F(Playthrough, ALostRoundThePauseDialogAndTheResultScene) {
    ASSERT_TRUE(dbtest::writeRow(db(), 3, 5));
    launch(true);
    ASSERT_TRUE(reach("TitleLayer"));
    press("title_btn_start.png", "SelectLayer");
    press("select_btn_red.png", "GameLayer");

    // Paused and resumed, then given up from the dialog.
    run->step(60);
    ASSERT_TRUE(tapButton(*run, "pause_btn_stop.png"));
    run->step(2);
    ASSERT_TRUE(tapButton(*run, "pause_btn_no.png"));
    run->step(2);
    ASSERT_TRUE(tapButton(*run, "pause_btn_stop.png"));
    run->step(2);
    press("pause_btn_yes.png", "ResultLayer");

    // Retried and lost without a tap.
    press("result_btn_yes.png", "GameLayer");
    run->clearTrace();
    ASSERT_TRUE(run->stepUntil(sceneLine("ResultLayer"), kLossFrames));
    ASSERT_TRUE(run->screenshot(data.file("result.png")));
    press("result_btn_no.png", "TitleLayer");
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 3, 6}));
}

TEST_F(Playthrough, ThePromotionPanelWithAServerAndWithout) {
    using cuttest::Cut;
    auto server = std::make_unique<cuttest::CuttingServer>();
    const std::string picture = readFile(std::string(BLAZE_TEST_RESOURCES) + "/Retina/kite2.png");
    std::string list;
    for (const char* id : {"kite2", "arrow", "tumble", "glider3", "blaze"}) {
        server->serve(std::string("/img/") + id + "-hd.png", picture, Cut::None);
        list += std::string(id) + " " + server->url(std::string("/img/") + id + "-hd.png") +
                " https://example.com/" + id + " title-" + id + " 1 2\n";
    }
    server->serve("/icon/txt/list_android.txt", list, Cut::None);
    ASSERT_TRUE(dbtest::writeRow(db(), 1, 5));

    Settings::iconServerOrigin = server->origin();
    launch(true);
    ASSERT_TRUE(reach("TitleLayer"));
    eng::HttpClient::getInstance()->waitAll();
    run->step(2);
    auto panels = all<IconAd>(scene());
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(all<IconAdOne>(panels[0]).size(), 4u);
    EXPECT_EQ(all<eng::MenuItemSprite>(panels[0]).size(), 4u);
    ASSERT_TRUE(run->screenshot(data.file("panel.png")));
    // Leaving the title while the pictures of a second panel are still on their way.
    press("title_btn_start.png", "SelectLayer");
    press("btn_back.png", "TitleLayer");
    press("title_btn_start.png", "SelectLayer");
    eng::HttpClient::getInstance()->waitAll();
    run->step(2);

    // Nothing listens there any more: the list cannot be fetched.
    server.reset();
    launch(true);
    ASSERT_TRUE(reach("TitleLayer"));
    eng::HttpClient::getInstance()->waitAll();
    run->step(2);
    panels = all<IconAd>(scene());
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(all<IconAdOne>(panels[0]).empty());
    EXPECT_EQ(all<eng::MenuItemSprite>(panels[0]).size(), 4u);
}

}  // namespace
