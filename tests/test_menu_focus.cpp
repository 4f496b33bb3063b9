// Keyboard focus in the real game's menus, driven offscreen: where the focus starts in each
// scene, where the arrow keys take it, that a press does what a tap does, that dialogs keep the
// keys to themselves, and that the highlight is drawn only when focus is switched on.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "ResultLayer.h"
#include "case_names.h"
#include "db_support.h"
#include "engine/Director.h"
#include "engine/MenuFocus.h"
#include "scene_support.h"

using eng::FocusMove;
using eng::MenuFocus;
using namespace scenetest;

namespace {

const char* const kCursor = "\"type\":\"sound\",\"file\":\"cursor27.wav\"";

class Focus : public ::testing::Test {
protected:
    /// Launches over a stored row (no, visitCnt) with the keys' focus switched on.
    void launch(int no, int visitCnt, bool draw = false) {
        ASSERT_TRUE(dbtest::writeRow(data.file("karakuri.db"), no, visitCnt));
        OffscreenRun::Options o;
        o.dataDir = data.path();
        o.draw = draw;
        run = std::make_unique<OffscreenRun>(o);
        run->launch();
        run->step(1);
        MenuFocus::setEnabled(true);
        run->clearTrace();
    }
    /// The picture of the focused button, "" when nothing holds the focus.
    static std::string focused() {
        eng::MenuItem* item = MenuFocus::refresh();
        return item ? pictureOf(item) : "";
    }
    std::string current() const {
        return run->runningLayer() ? run->runningLayer()->getClassName() : "";
    }
    std::size_t count(const std::string& needle) const { return run->traceWith(needle).size(); }

    dbtest::TempDir data;
    std::unique_ptr<OffscreenRun> run;
};

struct Walk {
    const char* what;
    int no, visitCnt;  // the stored row before the launch
    const char* start;  // the focused picture when the scene opens
    std::vector<std::pair<FocusMove, const char*>> moves;  // each move and where it lands
};

class FocusWalk : public Focus, public ::testing::WithParamInterface<Walk> {};

TEST_P(FocusWalk, ArrowsMoveBetweenTheNearestButtons) {
    const Walk& w = GetParam();
    launch(w.no, w.visitCnt);
    if (std::string(w.what).rfind("select", 0) == 0) {
        ASSERT_TRUE(tapButton(*run, "title_btn_start.png"));
        ASSERT_TRUE(reach(*run, "SelectLayer"));
        run->clearTrace();
    }
    EXPECT_EQ(focused(), w.start) << w.what;
    int step = 0;
    for (const auto& [move, expected] : w.moves) {
        ++step;
        EXPECT_TRUE(MenuFocus::move(move));
        EXPECT_EQ(focused(), expected) << w.what << ", move " << step;
    }
    EXPECT_TRUE(run->traceWith(kCursor).empty()) << "moving the focus makes no sound";
}

constexpr auto U = FocusMove::Up, D = FocusMove::Down, L = FocusMove::Left, R = FocusMove::Right;

INSTANTIATE_TEST_SUITE_P(
    Scenes, FocusWalk,
    ::testing::Values(
        Walk{"title", 1, 5, "title_btn_start.png",
             {{D, "title_btn_other.png"}, {L, "title_btn_help.png"}, {L, "title_btn_help.png"},
              {R, "title_btn_other.png"}, {R, "title_btn_tweete.png"}, {U, "title_btn_start.png"},
              {U, "title_btn_start.png"}, {R, "title_btn_start.png"}}},
        // The review dialog keeps the keys: the title's buttons beneath are out of reach.
        Walk{"review dialog", 1, 3, "mBtnNo.png",
             {{U, "mBtnNo.png"}, {R, "mBtnYes.png"}, {U, "mBtnYes.png"}, {D, "mBtnYes.png"},
              {L, "mBtnNo.png"}}},
        // Round 7 is the newest open round; below round 6 the rounds are locked, so down
        // leads to the back button.
        Walk{"select, seven open", 7, 5, "select_btn_red.png",
             {{L, "select_btn_blue.png"}, {D, "btn_back.png"}, {U, "select_btn_blue.png"},
              {R, "select_btn_red.png"}, {R, "select_btn_red.png"}}},
        Walk{"select, one open", 1, 5, "select_btn_red.png",
             {{R, "select_btn_red.png"}, {D, "btn_back.png"}, {D, "btn_back.png"},
              {U, "select_btn_red.png"}}}),
    [](const auto& i) { return case_names::sanitise(i.param.what); });

TEST_F(Focus, ThePressedButtonDoesWhatATapDoesAndOnlyOnceDuringTheFade) {
    launch(4, 5);
    ASSERT_EQ(focused(), "title_btn_start.png");
    EXPECT_TRUE(MenuFocus::press());
    run->step(1);
    EXPECT_EQ(count(kCursor), 1u);
    // The fade is running: no button can take the focus, so a second press does nothing.
    EXPECT_FALSE(MenuFocus::press());
    EXPECT_EQ(focused(), "");
    ASSERT_TRUE(reach(*run, "SelectLayer"));
    EXPECT_EQ(count(kCursor), 1u);

    // Round 4 is the newest open round: a press starts it.
    EXPECT_EQ(focused(), "select_btn_red.png");
    EXPECT_TRUE(MenuFocus::press());
    ASSERT_TRUE(reach(*run, "GameLayer"));
    ASSERT_NE(GameLayer::getInstance(), nullptr);
    EXPECT_EQ(GameLayer::getInstance()->getRound(), 4);
}

TEST_F(Focus, PauseDialogTakesTheKeysAndStartsOnPlayingOn) {
    launch(3, 5);
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, GameLayer::scene(2)));
    ASSERT_TRUE(reach(*run, "GameLayer"));
    // During play the keys jump and pause: no button holds the focus.
    EXPECT_EQ(focused(), "");
    EXPECT_FALSE(MenuFocus::press());
    ASSERT_TRUE(tapButton(*run, "pause_btn_stop.png"));
    run->step(1);
    ASSERT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_EQ(focused(), "pause_btn_no.png");
    EXPECT_TRUE(MenuFocus::move(FocusMove::Up));  // the pause button above is out of reach
    EXPECT_EQ(focused(), "pause_btn_no.png");
    EXPECT_TRUE(MenuFocus::move(FocusMove::Right));
    EXPECT_EQ(focused(), "pause_btn_yes.png");
    EXPECT_TRUE(MenuFocus::move(FocusMove::Left));
    run->clearTrace();
    EXPECT_TRUE(MenuFocus::press());
    run->step(1);
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_EQ(count(kCursor), 1u);
    EXPECT_EQ(focused(), "");
    EXPECT_EQ(current(), "GameLayer");
}

TEST_F(Focus, ResultStartsOnTryingAgainAndTheDialogGoneGivesTheFocusBack) {
    launch(3, 3);  // the review dialog is up on the title
    ASSERT_EQ(focused(), "mBtnNo.png");
    EXPECT_TRUE(MenuFocus::press());
    run->step(1);
    EXPECT_EQ(focused(), "title_btn_start.png");

    eng::Director::getInstance()->replaceScene(
        eng::TransitionFade::create(0.5f, ResultLayer::scene(2)));
    ASSERT_TRUE(reach(*run, "ResultLayer"));
    EXPECT_EQ(focused(), "result_btn_yes.png");
    EXPECT_TRUE(MenuFocus::press());
    ASSERT_TRUE(reach(*run, "GameLayer"));
    EXPECT_EQ(GameLayer::getInstance()->getRound(), 2);
}

/// The colour of the pixel at a design point in a 640x1136 screenshot.
SDL_Color pixelAt(const std::string& png, float x, float y) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    EXPECT_NE(raw, nullptr) << png;
    SDL_Color c{0, 0, 0, 0};
    if (!raw) return c;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    const int px = int(x * 2), py = 1136 - int(y * 2);
    const auto* p = static_cast<const Uint8*>(s->pixels) + py * s->pitch + px * 4;
    c = SDL_Color{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(s);
    return c;
}

TEST_F(Focus, HighlightRingIsDrawnAroundTheFocusedButtonOnlyWhenShown) {
    launch(1, 5, true);
    eng::MenuItem* start = MenuFocus::refresh();
    ASSERT_NE(start, nullptr);
    const eng::Vec2 c = centre(start);
    const float leftEdge = c.x - start->getContentSize().width / 2;
    // The ring lies about 5 points outside the button's left edge.
    const float ringX = leftEdge - 5, ringY = c.y;
    struct Case {
        bool enabled, visible;
        bool ring;
    };
    for (const Case& k : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        MenuFocus::setEnabled(k.enabled);
        MenuFocus::setHighlightVisible(k.visible);
        const std::string png = data.file("focus.png");
        ASSERT_TRUE(run->screenshot(png));
        const SDL_Color p = pixelAt(png, ringX, ringY);
        const bool yellow = p.r > 230 && p.g > 190 && p.b < 60;
        EXPECT_EQ(yellow, k.ring) << "enabled " << k.enabled << " visible " << k.visible << ": rgb "
                                  << int(p.r) << "," << int(p.g) << "," << int(p.b);
    }
}

TEST_F(Focus, FirstMoveAfterTheMouseOnlyShowsTheHighlight) {
    launch(1, 5);
    MenuFocus::setHighlightVisible(false);
    EXPECT_TRUE(MenuFocus::move(FocusMove::Down));
    EXPECT_TRUE(MenuFocus::isHighlightVisible());
    EXPECT_EQ(focused(), "title_btn_start.png");
    EXPECT_TRUE(MenuFocus::move(FocusMove::Down));
    EXPECT_EQ(focused(), "title_btn_other.png");
}

}  // namespace
