// The menu scenes of the real game, driven offscreen by taps at button centres and key
// releases: title, review dialog, round select, result, clear and help.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClearLayer.h"
#include "Constants.h"
#include "GameLayer.h"
#include "HelpLayer.h"
#include "ResultLayer.h"
#include "SelectLayer.h"
#include "Settings.h"
#include "TitleLayer.h"
#include "VisitUtil.h"
#include "case_names.h"
#include "db_support.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "scene_support.h"

using dbtest::Row;
using namespace scenetest;

namespace {

constexpr int kSpace = 59, kEnter = 164, kOther = 999;
// A fragment of a trace line, not the whole line, so it matches whatever frame the sound was
// played in. count(kCursor) gives the number of clicks since the trace was last cleared.
const char* const kCursor = "\"type\":\"sound\",\"file\":\"cursor27.wav\"";

// Builds the part of a trace line that records a call to the platform. Method and arguments go
// through the JSON quoting, so special characters are escaped, and the closing bracket makes the
// argument list match as a whole. With "hideAllJNI" and no arguments it gives
// "type":"bridge","method":"hideAllJNI","args":[].
std::string bridgeLine(const std::string& method, const std::vector<std::string>& args) {
    std::string s = "\"type\":\"bridge\",\"method\":" + eng::JsonWriter::quote(method) + ",\"args\":[";
    // The comma goes in front of an argument unless it is the first, so two arguments a and b give
    // "a","b" and an empty list gives nothing between the brackets.
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + eng::JsonWriter::quote(args[i]);
    return s + "]";
}

// Runs the game over a data folder of the test's own. A test stores a row with launch, moves to a
// scene with show or by taps, then checks the running layer, the trace and the stored row. Counts
// from the trace reach back to the last clearTrace, so where the trace is cleared decides what a
// count means.
class Menus : public ::testing::Test {
protected:
    /// Launches over a stored row (no, visitCnt); the launch itself adds one visit.
    void launch(int no, int visitCnt) {
        // The row has to be in place before the game starts, because the launch adds its visit to
        // what it finds: a stored 5 reads back as 6 from row().
        ASSERT_TRUE(dbtest::writeRow(db(), no, visitCnt));
        OffscreenRun::Options o;
        o.dataDir = data.path();
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        run->step(1);
        // Drops what the launch itself traced, so that later counts cover the test's own actions
        // alone.
        run->clearTrace();
    }
    /// Fades to `s` as the game does and waits until `layer` runs; the trace starts afresh.
    void show(eng::Scene* s, const std::string& layer) {
        // What the new scene traces while it is being built is dropped by the clearing below.
        // Tests that check such lines call replaceScene themselves instead of using show.
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, s));
        ASSERT_TRUE(reach(layer));
        run->clearTrace();
    }
    bool reach(const std::string& layer, int maxFrames = 3 * kFadeFrames) {
        // The qualified name is needed: inside the fixture a plain reach would find this member,
        // not the helper from scene_support.h. The default limit is three times the length of a
        // fade, which leaves room for a slow start.
        return scenetest::reach(*run, layer, maxFrames);
    }
    std::string current() const {
        // With no layer running this gives an empty string, so a comparison with a layer name
        // fails as an ordinary expectation instead of following a null pointer.
        return run->runningLayer() ? run->runningLayer()->getClassName() : "";
    }
    /// Steps `frames` and says whether the scene stayed `layer` with no scene change traced.
    bool stays(const std::string& layer, int frames = 3 * kFadeFrames) {
        run->step(frames);
        // The name alone would miss a change to a new scene of the same class, so the trace is
        // checked too. That check covers everything since the last clearTrace, not just the frames
        // stepped here.
        return current() == layer && ofType(*run, "scene").empty();
    }
    std::size_t count(const std::string& needle) const { return run->traceWith(needle).size(); }
    std::string db() const { return data.file("karakuri.db"); }
    // A row that can't be read becomes a default Row, so the test goes on to a comparison that
    // prints both sides rather than throwing.
    Row row() const { return dbtest::readRow(db()).value_or(Row{}); }

    // Declared before run on purpose of order: members are destroyed in reverse, so the game goes
    // first and its data folder after it.
    dbtest::TempDir data;
    std::unique_ptr<OffscreenRun> run;
};

// --- title ------------------------------------------------------------------------------

TEST_F(Menus, TitleLayoutAndDrawingOrder) {
    // Five stored visits become six with this launch, a count at which the review dialog stays
    // away. With the dialog up, the layer would have one child more than the four expected below.
    launch(1, 5);
    ASSERT_EQ(current(), "TitleLayer");
    eng::Node* layer = run->runningLayer();
    const auto& kids = layer->getChildren();
    ASSERT_EQ(kids.size(), 4u);  // background, start menu, row menu, promotion panel
    EXPECT_EQ(pictureOf(kids[0]), "title_back.png");
    EXPECT_EQ(kids[0]->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(kids[0]->getPosition(), eng::Vec2(160, 0));
    EXPECT_EQ(kids[1]->getPosition(), eng::Vec2(160, 242));
    EXPECT_EQ(pictureOf(kids[1]->getChildren().at(0)), "title_btn_start.png");
    EXPECT_EQ(kids[2]->getPosition(), eng::Vec2(160, 163));
    ASSERT_EQ(kids[2]->getChildren().size(), 3u);
    EXPECT_EQ(pictureOf(kids[2]->getChildren()[0]), "title_btn_help.png");
    EXPECT_EQ(pictureOf(kids[2]->getChildren()[1]), "title_btn_other.png");
    EXPECT_EQ(pictureOf(kids[2]->getChildren()[2]), "title_btn_tweete.png");
    EXPECT_EQ(kids[3]->getClassName(), "IconAd");
    // The row is laid out left to right, 6 points apart.
    auto* help = kids[2]->getChildren()[0];
    auto* other = kids[2]->getChildren()[1];
    // The gap is the left edge of the second button less the right edge of the first. Both boxes
    // are in the coordinates of the same parent, so they can be subtracted directly.
    EXPECT_NEAR(other->getBoundingBox().origin.x -
                    (help->getBoundingBox().origin.x + help->getBoundingBox().size.width),
                6.0, 0.01);
    EXPECT_EQ(TitleLayer::getInstance(), layer);
}

struct TitleToCase {
    const char* button;
    const char* layer;
};
class TitleTo : public Menus, public ::testing::WithParamInterface<TitleToCase> {};

// Measures the time from the press to the scene change in frames, and checks that the button
// clicks once over the whole way.
TEST_P(TitleTo, ButtonClicksAndFadesToItsScene) {
    launch(1, 5);
    ASSERT_TRUE(tapButton(*run, GetParam().button));
    run->step(1);
    // Taken after the step that handles the tap, so it may differ by a frame or so from the moment
    // the fade began. The tolerance of two frames below allows for that.
    const unsigned long pressed = run->frame();
    EXPECT_EQ(count(kCursor), 1u);
    ASSERT_TRUE(reach(GetParam().layer));
    // The fade takes 0.5 s.
    std::string line = run->traceWith(sceneLine(GetParam().layer)).front();
    // The number after the first colon of a trace line is its frame. stoul stops at the first
    // character that is not a digit, so the rest of the line need not be cut off.
    unsigned long at = std::stoul(line.substr(line.find(':') + 1));
    EXPECT_NEAR(double(at - pressed), kFadeFrames, 2.0);
    EXPECT_EQ(count(kCursor), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, TitleTo,
                         ::testing::Values(TitleToCase{"title_btn_start.png", "SelectLayer"},
                                           TitleToCase{"title_btn_help.png", "HelpLayer"}),
                         [](const auto& i) { return case_names::sanitise(case_names::stem(i.param.button)); });

struct TitleStayCase {
    const char* button;
    std::string bridge;
};
class TitleStays : public Menus, public ::testing::WithParamInterface<TitleStayCase> {};

// Presses the button twice to show that it still works after the first call. The trace is not
// cleared in between, so both counts must equal the number of presses so far: 1, then 2.
TEST_P(TitleStays, ButtonCallsThePlatformAndStays) {
    launch(1, 5);
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(tapButton(*run, GetParam().button));
        EXPECT_TRUE(stays("TitleLayer", 20));
        EXPECT_EQ(count(kCursor), std::size_t(press));
        EXPECT_EQ(count(GetParam().bridge), std::size_t(press)) << GetParam().bridge;
    }
}

// The expected calls are put together from the same settings and share texts that the project
// defines, so a changed setting does not need a second change here.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleStays,
    ::testing::Values(
        TitleStayCase{"title_btn_other.png",
                      bridgeLine("showBrowser", {"https://" + Settings::appStoreHost +
                                                 "/store/apps/developer?id=" +
                                                 Settings::developerId + "&hl=ja"})},
        TitleStayCase{"title_btn_tweete.png",
                      bridgeLine("btnTweete", {SHARE_TEXT_TITLE, "Retina/twitter_title.png"})}),
    [](const auto& i) { return case_names::sanitise(case_names::stem(i.param.button)); });

TEST_F(Menus, TitleBackKeyEndsTheAppOtherKeysDoNothing) {
    launch(1, 5);
    // Each key gets its own two frames and its own check, so a failure names the key that ended
    // the app.
    for (int k : {kSpace, kEnter, kOther}) {
        run->key(k);
        run->step(2);
        EXPECT_FALSE(eng::Director::getInstance()->isEnding()) << "key " << k;
    }
    EXPECT_TRUE(stays("TitleLayer", 5));
    run->key(kBackKey);
    run->step(2);
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
    // Covers the whole test, since nothing has cleared the trace after launch: neither the ignored
    // keys nor the Back key made a sound.
    EXPECT_TRUE(ofType(*run, "sound").empty());
}

// --- review dialog ----------------------------------------------------------------------

struct DialogCase {
    int storedVisits;  // before this launch
    bool shown;
};
class ReviewDialog : public Menus, public ::testing::WithParamInterface<DialogCase> {};

// The stored count is one below the count the title sees: 3 stored means this is the fourth
// launch. The row must show the added visit whether or not the dialog came up.
TEST_P(ReviewDialog, ShownOnTheFourthEighthAndTwelfthLaunch) {
    launch(3, GetParam().storedVisits);
    ASSERT_EQ(current(), "TitleLayer");
    auto dialogs = all<VisitUtil>(run->runningLayer());
    EXPECT_EQ(dialogs.size(), GetParam().shown ? 1u : 0u);
    EXPECT_EQ(row(), (Row{1, 3, GetParam().storedVisits + 1}));
}

// The counts seen are one higher than the values here: 4, 8 and 12 bring the dialog, while 13 does
// not. The last two cases give 24 and 28, multiples of four that must stay without a dialog; they
// are also the counts a Yes leaves behind after the fourth and eighth launch.
INSTANTIATE_TEST_SUITE_P(Table, ReviewDialog,
                         ::testing::Values(DialogCase{1, false}, DialogCase{2, false},
                                           DialogCase{3, true}, DialogCase{4, false},
                                           DialogCase{7, true}, DialogCase{11, true},
                                           DialogCase{12, false}, DialogCase{23, false},
                                           DialogCase{27, false}),
                         [](const auto& i) { return case_names::join("visits", i.param.storedVisits); });

// Three stored visits become four, which brings the dialog up. The test then taps what lies
// beneath it and expects no scene change, no sound and no platform call.
TEST_F(Menus, ReviewDialogLiesOnTopAndHoldsEveryOtherTouch) {
    launch(2, 3);
    eng::Node* layer = run->runningLayer();
    ASSERT_FALSE(layer->getChildren().empty());
    // The dialog has to be the last child, so that it is drawn over the others. The cast gives
    // null if some other node is last, and the next check stops the test there.
    auto* dialog = dynamic_cast<VisitUtil*>(layer->getChildren().back());
    ASSERT_NE(dialog, nullptr);
    auto backs = sprites(dialog, "mModalBack.png");
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0]->getPosition(), eng::Vec2(160, 284));
    eng::MenuItemSprite* no = button(dialog, "mBtnNo.png");
    eng::MenuItemSprite* yes = button(dialog, "mBtnYes.png");
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(no->getParent()->getPosition(), eng::Vec2(160, 269));
    EXPECT_LT(centre(no).x, centre(yes).x);

    // The title's own buttons, and anything else beneath, do not react.
    for (const char* b : {"title_btn_start.png", "title_btn_help.png", "title_btn_other.png"}) {
        // A true result says only that the button was found and tapped. Whether it reacted is
        // shown by the scene, sound and bridge checks that follow.
        ASSERT_TRUE(tapButton(*run, b));
        EXPECT_TRUE(stays("TitleLayer", 10)) << b;
    }
    run->tap(20, 20);
    EXPECT_TRUE(stays("TitleLayer", 10));
    EXPECT_TRUE(ofType(*run, "sound").empty());
    EXPECT_TRUE(ofType(*run, "bridge").empty());
    // The count is 4, the stored 3 plus this launch: an unanswered dialog adds nothing of its own.
    EXPECT_EQ(row(), (Row{1, 2, 4}));
    // The title's Back key still works under the dialog.
    run->key(kBackKey);
    run->step(2);
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
}

struct AnswerCase {
    const char* button;
    int storedVisits;  // before the launch that shows the dialog
    int afterAnswer;
    bool opensStore;
};
class ReviewAnswer : public Menus, public ::testing::WithParamInterface<AnswerCase> {};

// Follows one answer through to its effects: the dialog is gone, the new count is stored, and the
// store page is opened or not. It then leaves the title and comes back within the same launch.
TEST_P(ReviewAnswer, RaisesTheCountAndCloses) {
    const AnswerCase c = GetParam();
    launch(5, c.storedVisits);
    ASSERT_EQ(all<VisitUtil>(run->runningLayer()).size(), 1u);
    ASSERT_TRUE(tapButton(*run, c.button));
    EXPECT_TRUE(stays("TitleLayer", 5));
    EXPECT_TRUE(all<VisitUtil>(run->runningLayer()).empty());
    EXPECT_EQ(row(), (Row{1, 5, c.afterAnswer}));
    EXPECT_TRUE(ofType(*run, "sound").empty());
    const std::string store =
        bridgeLine("showBrowser", {Settings::storeProductUrl(APP_NAME, "&hl=ja")});
    EXPECT_EQ(count(store), c.opensStore ? 1u : 0u);
    // The expected line above is built with storeProductUrl, so it would agree with whatever that
    // function returns. This literal pins down the address itself.
    EXPECT_NE(store.find("/store/apps/details?id=jp.mori.blaze&hl=ja"), std::string::npos);
    // The title works again, and returning to it later in this launch shows no dialog.
    ASSERT_TRUE(tapButton(*run, "title_btn_help.png"));
    ASSERT_TRUE(reach("HelpLayer"));
    run->tap(160, 284);
    ASSERT_TRUE(reach("TitleLayer"));
    EXPECT_TRUE(all<VisitUtil>(run->runningLayer()).empty());
}

// The launch adds one visit before the answer counts. From 3 stored, the title sees 4; No adds one
// more and stores 5, while Yes adds twenty and stores 24. Likewise 7 becomes 8, then 9 or 28.
INSTANTIATE_TEST_SUITE_P(Table, ReviewAnswer,
                         ::testing::Values(AnswerCase{"mBtnNo.png", 3, 5, false},
                                           AnswerCase{"mBtnNo.png", 7, 9, false},
                                           AnswerCase{"mBtnNo.png", 11, 13, false},
                                           AnswerCase{"mBtnYes.png", 3, 24, true},
                                           AnswerCase{"mBtnYes.png", 7, 28, true}),
                         [](const auto& i) {
                             return case_names::join(case_names::stem(i.param.button), "visits", i.param.storedVisits);
                         });

// Three stored visits become 4 at this launch and 5 with the refusal, so the dialog is next due at
// 8.
TEST_F(Menus, DeclinedRequestComesBackThreeLaunchesLater) {
    launch(1, 3);
    ASSERT_TRUE(tapButton(*run, "mBtnNo.png"));
    run->step(2);
    const bool expected[] = {false, false, true};  // launches with counts 6, 7, 8
    for (bool shown : expected) {
        // The old run must be gone before the new one is made. Without this, make_unique would
        // build the second game while the first still existed, since the assignment releases the
        // old one afterwards.
        run.reset();
        // The game is started by hand here because launch() would write a fresh row and lose the
        // count that this test follows from one start to the next.
        OffscreenRun::Options o;
        o.dataDir = data.path();
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        run->step(1);
        EXPECT_EQ(all<VisitUtil>(run->runningLayer()).size(), shown ? 1u : 0u);
    }
    EXPECT_EQ(row(), (Row{1, 1, 8}));
}

// --- round select -----------------------------------------------------------------------

struct GridCase {
    int no;    // stored
    int open;  // rounds shown open
    int red;   // the round shown red, 0 for none
};
class RoundGrid : public Menus, public ::testing::WithParamInterface<GridCase> {};

// Checks the whole grid against the stored progress: rounds up to c.open must be numbered buttons,
// the rest key pictures. The total of keys is checked as well as their places, so a key left over
// on an open round is noticed.
TEST_P(RoundGrid, OpenRoundsAreButtonsTheNewestRedLockedOnesKeys) {
    const GridCase c = GetParam();
    launch(c.no, 5);
    show(SelectLayer::scene(), "SelectLayer");
    eng::Node* layer = run->runningLayer();
    EXPECT_EQ(pictureOf(layer->getChildren().at(0)), "select_back.png");
    EXPECT_EQ(layer->getChildren().at(0)->getAnchorPoint(), eng::Vec2(0, 0));

    auto keys = sprites(layer, "select_btn_key.png");
    EXPECT_EQ(keys.size(), std::size_t(20 - c.open));
    for (int i = 0; i < 20; ++i) {
        const int round = i + 1;
        // Four columns from left to right, with rows going down because y grows upwards. Round 5
        // has index 4 and starts the second row at (51, 335); round 20 has index 19 and lies at
        // (270, 116).
        const eng::Vec2 p(51.0f + 73.0f * float(i % 4), 408.0f - 73.0f * float(i / 4));
        EXPECT_EQ(SelectLayer::gridPoint(i), p);
        if (round > c.open) {
            bool found = false;
            for (auto* k : keys) found = found || k->getPosition() == p;
            EXPECT_TRUE(found) << "no key at round " << round;
            continue;
        }
        const char* picture = round == c.red ? "select_btn_red.png" : "select_btn_blue.png";
        eng::MenuItemSprite* item = nullptr;
        // The position is compared on the parent, because a round's button sits in a menu of its
        // own and it is the menu that is placed at the grid point. The back button's menu is
        // elsewhere, so it cannot be taken for a round.
        for (auto* b : all<eng::MenuItemSprite>(layer))
            if (b->getParent()->getPosition() == p) item = b;
        ASSERT_NE(item, nullptr) << "no button at round " << round;
        EXPECT_EQ(pictureOf(item), picture) << "round " << round;
        auto labels = all<eng::LabelAtlas>(item);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->getString(), std::to_string(round));
        EXPECT_EQ(labels[0]->getPosition(), eng::Vec2(29, 30));
        EXPECT_EQ(labels[0]->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(labels[0]->getScale(), 0.75f);
    }
    // For c.red of 0 this makes sure that no red button exists at all, which the loop above would
    // not say outright.
    EXPECT_EQ(button(layer, "select_btn_red.png") != nullptr, c.red != 0);
    eng::MenuItemSprite* back = button(layer, "btn_back.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getParent()->getPosition(), eng::Vec2(160, 40));
}

// A stored 21 is one past the last round: all twenty are open and none is the newest, so there is
// no red button.
INSTANTIATE_TEST_SUITE_P(Table, RoundGrid,
                         ::testing::Values(GridCase{1, 1, 1}, GridCase{7, 7, 7},
                                           GridCase{20, 20, 20}, GridCase{21, 20, 0},
                                           // An unreadable record (0) still opens round 1.
                                           GridCase{0, 1, 1}),
                         [](const auto& i) { return case_names::join("stored", i.param.no); });

TEST_F(Menus, OpenRoundStartsItsGame) {
    launch(7, 5);
    show(SelectLayer::scene(), "SelectLayer");
    // Grid points count from 0 and rounds from 1. With 7 stored, round 5 is open but not the
    // newest, so this also shows that an older round can be played again.
    const eng::Vec2 p = SelectLayer::gridPoint(4);  // round 5
    run->tap(p.x, p.y);
    run->step(1);
    EXPECT_EQ(count(kCursor), 1u);
    ASSERT_TRUE(reach("GameLayer"));
    EXPECT_EQ(count(kCursor), 1u);
    ASSERT_NE(GameLayer::getInstance(), nullptr);
    EXPECT_EQ(GameLayer::getInstance()->getRound(), 5);
}

// Clearing a round through the game scene: only the newest open round raises the stored
// progress; round 20 leads to the clear scene, every other round back to the round select.
struct ClearCase {
    int storedNo, round, expectedNo;
    const char* next;
};
class ClearThroughGame : public Menus, public ::testing::WithParamInterface<ClearCase> {};

// Calls clear() on the game layer directly instead of playing the round, then checks the stored
// row and the scene that follows. The visit count of 6 is the stored 5 plus the launch; clearing
// must leave it alone.
TEST_P(ClearThroughGame, StoresProgressAndMovesOn) {
    const ClearCase c = GetParam();
    launch(c.storedNo, 5);
    show(GameLayer::scene(c.round), "GameLayer");
    GameLayer::getInstance()->clear();
    ASSERT_TRUE(reach(c.next));
    EXPECT_EQ(row(), (Row{1, c.expectedNo, 6}));
    // Made a std::string so that the text is compared; two const char pointers would be compared
    // by address.
    if (std::string(c.next) == "SelectLayer") {
        // The grid shows the new progress at once.
        const int red = c.expectedNo <= 20 ? c.expectedNo : 0;
        // Looked up once for both outcomes: with progress 6 the red button must stand at index 5,
        // and with progress 21 there must be none.
        eng::MenuItemSprite* b = button(run->runningLayer(), "select_btn_red.png");
        if (red) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getParent()->getPosition(), SelectLayer::gridPoint(red - 1));
        } else {
            EXPECT_EQ(b, nullptr);
        }
    }
}

// Clearing round 3 with 6 stored leaves 6, and clearing round 20 again with 21 stored leaves 21
// but still leads to the clear scene. The next scene thus depends on the round, not on whether
// progress was raised.
INSTANTIATE_TEST_SUITE_P(Table, ClearThroughGame,
                         ::testing::Values(ClearCase{1, 1, 2, "SelectLayer"},
                                           ClearCase{5, 5, 6, "SelectLayer"},
                                           ClearCase{6, 3, 6, "SelectLayer"},
                                           ClearCase{19, 19, 20, "SelectLayer"},
                                           ClearCase{20, 20, 21, "ClearLayer"},
                                           ClearCase{21, 20, 21, "ClearLayer"},
                                           ClearCase{21, 12, 21, "SelectLayer"}),
                         [](const auto& i) { return case_names::join("stored", i.param.storedNo, "round", i.param.round); });

TEST_F(Menus, KeyPictureDoesNothing) {
    launch(3, 5);
    show(SelectLayer::scene(), "SelectLayer");
    // With 3 stored, these indices are round 4, the first locked one, round 11 in the middle, and
    // round 20, the last.
    for (int i : {3, 10, 19}) {
        const eng::Vec2 p = SelectLayer::gridPoint(i);
        run->tap(p.x, p.y);
        EXPECT_TRUE(stays("SelectLayer", 10)) << "round " << i + 1;
    }
    EXPECT_TRUE(ofType(*run, "sound").empty());
}

// Takes both ways out in turn, each from a fresh start. Unlike on the title, help and clear
// scenes, the Back key clicks here just as the button does.
TEST_F(Menus, SelectBackButtonAndBackKeyLeadToTheTitle) {
    for (int way = 0; way < 2; ++way) {
        launch(2, 5);
        show(SelectLayer::scene(), "SelectLayer");
        run->clearTrace();
        for (int k : {kSpace, kOther}) run->key(k);
        EXPECT_TRUE(stays("SelectLayer", 5));
        if (way == 0) {
            ASSERT_TRUE(tapButton(*run, "btn_back.png"));
        } else {
            run->key(kBackKey);
        }
        ASSERT_TRUE(reach("TitleLayer")) << "way " << way;
        EXPECT_EQ(count(kCursor), 1u);
        // Ends this run before the next pass, whose launch() writes the row anew and then creates
        // another game over the same folder.
        run.reset();
    }
}

// --- result -----------------------------------------------------------------------------

TEST_F(Menus, ResultShowsTheOverlayAtOnceAndHidesItBeforeLeaving) {
    launch(9, 5);
    // show() would clear the trace and with it the showAllJNI call that is checked next, so the
    // scene is replaced directly. No frame is stepped before that check.
    eng::Director::getInstance()->replaceScene(
        eng::TransitionFade::create(0.5f, ResultLayer::scene(7)));
    // Shown while the scene is built, before its fade has ended.
    EXPECT_EQ(count(bridgeLine("showAllJNI", {})), 1u);
    ASSERT_TRUE(reach("ResultLayer"));
    ASSERT_EQ(ResultLayer::getInstance(), run->runningLayer());
    EXPECT_EQ(ResultLayer::getInstance()->getRound(), 7);

    eng::Node* layer = run->runningLayer();
    EXPECT_EQ(pictureOf(layer->getChildren().at(0)), "result_back.png");
    EXPECT_EQ(layer->getChildren().at(0)->getPosition(), eng::Vec2(160, 0));
    eng::MenuItemSprite* no = button(layer, "result_btn_no.png");
    eng::MenuItemSprite* yes = button(layer, "result_btn_yes.png");
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(no->getParent()->getPosition(), eng::Vec2(160, 200));
    EXPECT_LT(centre(no).x, centre(yes).x);

    // From here on the click and the hideAllJNI call can come only from the press, not from the
    // building of the scene.
    run->clearTrace();
    ASSERT_TRUE(tapButton(*run, "result_btn_yes.png"));
    run->step(1);
    EXPECT_EQ(count(kCursor), 1u);
    EXPECT_EQ(count(bridgeLine("hideAllJNI", {})), 1u);
    ASSERT_TRUE(reach("GameLayer"));
    // The same round again: not round 1, not the next one.
    ASSERT_NE(GameLayer::getInstance(), nullptr);
    EXPECT_EQ(GameLayer::getInstance()->getRound(), 7);
}

struct ResultOutCase {
    const char* name;
    const char* button;  // or null for a key
    int key;
};
class ResultOut : public Menus, public ::testing::WithParamInterface<ResultOutCase> {};

// Whether by the No button or by a key, leaving must give the same result: the title, one click
// and one hideAllJNI. The order of the last two events is then read from the trace.
TEST_P(ResultOut, LeadsToTheTitleWithTheClickAndHidesTheOverlay) {
    launch(9, 5);
    show(ResultLayer::scene(3), "ResultLayer");
    run->clearTrace();
    if (GetParam().button) {
        ASSERT_TRUE(tapButton(*run, GetParam().button));
    } else {
        run->key(GetParam().key);
    }
    ASSERT_TRUE(reach("TitleLayer"));
    EXPECT_EQ(count(kCursor), 1u);
    EXPECT_EQ(count(bridgeLine("hideAllJNI", {})), 1u);
    // hideAll comes before the title is built (the title's panel asks for its list).
    auto lines = run->trace();
    // lines.size() stands for "not found". If hideAllJNI is missing, hide keeps that value and
    // cannot be less than title, so the comparison below fails.
    std::size_t hide = lines.size(), title = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first hideAllJNI is kept, because hide is set only while it still holds the "not
        // found" value, whereas title takes the last match.
        if (lines[i].find("hideAllJNI") != std::string::npos && hide == lines.size()) hide = i;
        if (lines[i].find(sceneLine("TitleLayer")) != std::string::npos) title = i;
    }
    EXPECT_LT(hide, title);
}

// The button case leaves the key at 0, which is not read when a button is given. The last two
// cases show that on this scene keys other than Back lead out as well.
INSTANTIATE_TEST_SUITE_P(Table, ResultOut,
                         ::testing::Values(ResultOutCase{"NoButton", "result_btn_no.png", 0},
                                           ResultOutCase{"BackKey", nullptr, kBackKey},
                                           ResultOutCase{"SpaceKey", nullptr, kSpace},
                                           ResultOutCase{"OtherKey", nullptr, kOther}),
                         [](const ::testing::TestParamInfo<ResultOutCase>& i) {
                             return std::string(i.param.name);
                         });

// The tap and both keys are sent without a step between them, so they compete in one frame.
// Whichever comes first must shut out the others.
TEST_F(Menus, ResultPressAndKeysInOneFrameLeaveOnce) {
    launch(9, 5);
    show(ResultLayer::scene(2), "ResultLayer");
    ASSERT_TRUE(tapButton(*run, "result_btn_yes.png"));
    run->key(kSpace);
    run->key(kBackKey);
    // Runs well past the end of one fade, so that a second scene change set off by a key would
    // have time to appear in the trace.
    run->step(3 * kFadeFrames);
    EXPECT_EQ(count(kCursor), 1u);
    EXPECT_EQ(count(bridgeLine("hideAllJNI", {})), 1u);
    EXPECT_EQ(ofType(*run, "scene").size(), 1u);
}

// --- clear ------------------------------------------------------------------------------

TEST_F(Menus, ClearLayoutApplauseAndFlame) {
    launch(21, 5);
    // Replaced directly rather than through show(), which would clear the applause from the trace;
    // the sound is played while the scene is being built.
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, ClearLayer::scene()));
    EXPECT_EQ(count("\"type\":\"sound\",\"file\":\"Clapping_short.mp3\""), 1u);
    ASSERT_TRUE(reach("ClearLayer"));
    eng::Node* layer = run->runningLayer();
    const auto& kids = layer->getChildren();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(pictureOf(kids[0]), "clear_back.png");
    EXPECT_EQ(kids[0]->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(kids[2]->getPosition(), eng::Vec2(160, 380));
    EXPECT_EQ(pictureOf(kids[2]), "clear_msg.png");
    EXPECT_EQ(kids[3]->getPosition(), eng::Vec2(160, 39));
    eng::MenuItemSprite* title = button(layer, "clear_btn_title.png");
    eng::MenuItemSprite* share = button(layer, "clear_btn_twitter.png");
    ASSERT_TRUE(title && share);
    // The space between the two buttons: left edge of the share button less right edge of the
    // title button, both within the same menu.
    EXPECT_NEAR(share->getBoundingBox().origin.x -
                    (title->getBoundingBox().origin.x + title->getBoundingBox().size.width),
                35.0, 0.01);

    eng::Node* fire = kids[1];
    EXPECT_EQ(fire->getPosition(), eng::Vec2(153, 158));
    EXPECT_FLOAT_EQ(fire->getScale(), 1.1f);
    EXPECT_NEAR(fire->getAnchorPoint().y, 5.0 / 56.0, 1e-6);
    // The flame cycles through its four frames every 0.4 s, for as long as the scene stays.
    std::vector<std::string> seen;
    // Takes eight samples six frames apart. Four samples span 24 frames, which is one cycle of 0.4
    // s at 60 frames a second, so a sample and the fourth one after it must show the same picture.
    for (int f = 0; f < 48; f += 6) {
        seen.push_back(pictureOf(fire));
        run->step(6);
    }
    // Written as i + 4 < size, so the unsigned size is never reduced below zero. With eight
    // samples it compares 0 with 4 up to 3 with 7.
    for (std::size_t i = 0; i + 4 < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i + 4]);
    std::vector<std::string> cycle(seen.begin(), seen.begin() + 4);
    // The cycle may be at any picture when sampling starts. Sorting removes that dependence and
    // still proves that four different pictures were seen.
    std::sort(cycle.begin(), cycle.end());
    EXPECT_EQ(cycle, (std::vector<std::string>{"player_fire_1.png", "player_fire_2.png",
                                               "player_fire_3.png", "player_fire_4.png"}));
}

// The first Back key comes 30 frames after the scene started running and must be ignored. The
// second comes after 70 frames, past the one second that 60 frames make.
TEST_F(Menus, ClearBackKeyWorksOnlyAfterOneSecond) {
    launch(21, 5);
    show(ClearLayer::scene(), "ClearLayer");
    run->clearTrace();
    run->step(30);
    run->key(kBackKey);
    EXPECT_TRUE(stays("ClearLayer", 5));
    run->step(30);
    // Sent after the wait is over, so if they do nothing it is because of the keys themselves and
    // not because of the delay.
    for (int k : {kSpace, kOther}) run->key(k);
    EXPECT_TRUE(stays("ClearLayer", 5));
    run->key(kBackKey);
    ASSERT_TRUE(reach("TitleLayer"));
    EXPECT_TRUE(ofType(*run, "sound").empty());  // the Back key plays nothing
}

// Sharing can be repeated without leaving the scene, and the count of calls grows by one with each
// press because the trace is not cleared between them.
TEST_F(Menus, ClearTitleButtonClicksAndShareRepeats) {
    launch(21, 5);
    show(ClearLayer::scene(), "ClearLayer");
    run->clearTrace();
    const std::string tweet = bridgeLine("btnTweete", {SHARE_TEXT_CLEAR, "Retina/twitter_clear.png"});
    for (int press = 1; press <= 3; ++press) {
        ASSERT_TRUE(tapButton(*run, "clear_btn_twitter.png"));
        EXPECT_TRUE(stays("ClearLayer", 3));
        EXPECT_EQ(count(tweet), std::size_t(press));
    }
    // Has to stand before the title button is pressed, since that one clicks. It shows that the
    // three share presses were silent.
    EXPECT_TRUE(ofType(*run, "sound").empty());
    ASSERT_TRUE(tapButton(*run, "clear_btn_title.png"));
    ASSERT_TRUE(reach("TitleLayer"));
    EXPECT_EQ(count(kCursor), 1u);
}

// --- help -------------------------------------------------------------------------------

TEST_F(Menus, HelpPictureFillsTheScreen) {
    // With no visit stored, the game opens on the help scene instead of the title, so no scene
    // change is needed to get here.
    launch(1, 0);
    ASSERT_EQ(current(), "HelpLayer");
    auto backs = sprites(run->runningLayer(), "help_back.png");
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(backs[0]->getPosition(), eng::Vec2(160, 284));
    EXPECT_EQ(backs[0]->getContentSize(), eng::Size(320, 568));
}

class HelpTap : public Menus, public ::testing::WithParamInterface<eng::Vec2> {};

TEST_P(HelpTap, AnywhereClicksAndFadesToTheTitle) {
    launch(1, 0);
    ASSERT_EQ(current(), "HelpLayer");
    run->tap(GetParam().x, GetParam().y);
    ASSERT_TRUE(reach("TitleLayer"));
    EXPECT_EQ(count(kCursor), 1u);
}

// The first and third points lie one unit inside opposite corners of the 320 by 568 screen, so the
// tap area must reach to the edges.
INSTANTIATE_TEST_SUITE_P(Table, HelpTap,
                         ::testing::Values(eng::Vec2(1, 1), eng::Vec2(160, 284), eng::Vec2(319, 567),
                                           eng::Vec2(40, 500)),
                         [](const auto& i) { return case_names::join("at", i.param.x, i.param.y); });

// The Back key leaves the help scene without a sound, while a tap leaves it with a click. The
// other keys are sent together, as none of them should have any effect.
TEST_F(Menus, HelpBackKeyLeadsToTheTitleSilentlyOtherKeysDoNothing) {
    launch(1, 0);
    for (int k : {kSpace, kEnter, kOther}) run->key(k);
    EXPECT_TRUE(stays("HelpLayer", 5));
    run->key(kBackKey);
    ASSERT_TRUE(reach("TitleLayer"));
    EXPECT_TRUE(ofType(*run, "sound").empty());
}

}  // namespace
