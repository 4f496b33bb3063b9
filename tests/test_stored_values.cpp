// The real game over a record whose stored values are damaged or at their limits, and over a
// resource root given as a relative path: the player is never trapped and nothing is lowered.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameLayer.h"
#include "SelectLayer.h"
#include "case_names.h"
#include "db_support.h"
#include "engine/Director.h"
#include "scene_support.h"

using dbtest::Row;
using namespace scenetest;

namespace {

class StoredValues : public ::testing::Test {
protected:
    /// Launches over the row (1, noSql, visitSql), both given as SQL literals; the launch
    /// itself counts one visit.
    void launch(const std::string& noSql, const std::string& visitSql) {
        ASSERT_TRUE(dbtest::writeRow(db(), 1, 0));
        ASSERT_TRUE(dbtest::execSql(db(), "update user_table set no = " + noSql +
                                              ", visit_cnt = " + visitSql + " where id = 1"));
        OffscreenRun::Options o;
        o.dataDir = data.path();
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        run->step(1);
    }
    std::string current() const {
        return run->runningLayer() ? run->runningLayer()->getClassName() : "";
    }
    std::string db() const { return data.file("karakuri.db"); }

    dbtest::TempDir data;
    std::unique_ptr<OffscreenRun> run;
};

// A damaged `no` shows round 1 open, and clearing round 1 then opens round 2.
class DamagedNo : public StoredValues, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedNo, RoundOneIsOpenAndClearingItOpensRoundTwo) {
    launch(GetParam(), "5");
    eng::Director::getInstance()->replaceScene(SelectLayer::scene());
    ASSERT_TRUE(reach(*run, "SelectLayer"));
    eng::Node* grid = run->runningLayer();
    EXPECT_EQ(sprites(grid, "select_btn_key.png").size(), 19u);
    ASSERT_NE(button(grid, "select_btn_red.png"), nullptr);
    EXPECT_EQ(button(grid, "select_btn_red.png")->getParent()->getPosition(), SelectLayer::gridPoint(0));

    eng::Director::getInstance()->replaceScene(GameLayer::scene(1));
    ASSERT_TRUE(reach(*run, "GameLayer"));
    GameLayer::getInstance()->clear();
    ASSERT_TRUE(reach(*run, "SelectLayer"));
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 2, 6}));
    eng::MenuItemSprite* red = button(run->runningLayer(), "select_btn_red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getParent()->getPosition(), SelectLayer::gridPoint(1));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedNo, ::testing::Values("0", "-3", "NULL", "'round five'", "x'05'"),
                         [](const auto& i) { return case_names::join("stored", i.param); });

// A launch count at its largest value stays there, and the launch shows the title, not the
// first-launch help.
TEST_F(StoredValues, LaunchCountAtItsLargestStaysAndTheTitleShows) {
    launch("4", "2147483647");
    EXPECT_EQ(current(), "TitleLayer");
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 4, 2147483647}));
    run.reset();
    launch("4", "2147483647");
    EXPECT_EQ(current(), "TitleLayer");
    EXPECT_EQ(dbtest::readRow(db()), (Row{1, 4, 2147483647}));
}

// A resource root relative to the current directory: every picture is found and decoded once,
// and the title shows its buttons.
TEST(RelativeResources, PicturesAreFoundAndTheTitleHasItsButtons) {
    const std::filesystem::path root = std::filesystem::relative(BLAZE_TEST_RESOURCES);
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(root.is_relative()) << root;
    OffscreenRun::Options o;
    o.resourceRoot = root.string();
    OffscreenRun run(o);
    run.launch();
    run.step(1);
    EXPECT_FALSE(run.traced("cannot be decoded"));
    EXPECT_FALSE(run.traced("not found"));
    ASSERT_NE(run.runningLayer(), nullptr);
    EXPECT_EQ(run.runningLayer()->getClassName(), "HelpLayer");
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, SelectLayer::scene()));
    ASSERT_TRUE(reach(run, "SelectLayer"));
    EXPECT_FALSE(run.traced("cannot be decoded"));
    EXPECT_NE(button(run.runningLayer(), "btn_back.png"), nullptr);
    EXPECT_NE(button(run.runningLayer(), "select_btn_red.png"), nullptr);
}

}  // namespace
