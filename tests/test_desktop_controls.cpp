// The desktop's key and gamepad mapping: a table of what each button does where the player is,
// and the proof against the real game that its jump and pause taps land where they must.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClearLayer.h"
#include "Constants.h"
#include "ControlMapping.h"
#include "DesktopControls.h"
#include "ResultLayer.h"
#include "TitleLayer.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "VolumeIndicator.h"
#include "case_names.h"
#include "db_support.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "game_support.h"

using ButtonEvent = DesktopButton;
using eng::FocusMove;
using eng::KeyCode;
using Kind = ControlCommand::Kind;

namespace {

ControlContext at(ControlScene scene) {
    ControlContext c;
    c.scene = scene;
    return c;
}

const ControlContext kMenus = at(ControlScene::Select);
const ControlContext kPlaying = at(ControlScene::Round);
ControlContext paused() {
    ControlContext c = at(ControlScene::Round);
    c.paused = true;
    return c;
}
const ControlContext kPaused = paused();

ButtonEvent press(Button b, bool down = true, bool alt = false, KeyCode key = KeyCode::KEY_OTHER) {
    ButtonEvent e;
    e.button = b;
    e.down = down;
    e.alt = alt;
    e.key = key;
    return e;
}

struct MapCase {
    const char* what = "";
    ButtonEvent event;
    ControlContext where;
    Kind kind = Kind::Consume;
    KeyCode key = KeyCode::KEY_OTHER;  // PassKey
    eng::Vec2 point;                    // Tap
    FocusMove move = FocusMove::Up;     // MoveFocus
};

class Mapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(Mapping, EachButtonDoesOneThing) {
    const MapCase& c = GetParam();
    const ControlCommand got = ControlMapping::map(c.event, c.where);
    EXPECT_EQ(int(got.kind), int(c.kind)) << c.what;
    if (c.kind == Kind::PassKey) {
        EXPECT_EQ(int(got.key), int(c.key)) << c.what;
    }
    if (c.kind == Kind::Tap) {
        EXPECT_EQ(got.point, c.point) << c.what;
    }
    if (c.kind == Kind::MoveFocus) {
        EXPECT_EQ(int(got.move), int(c.move)) << c.what;
    }
}

const eng::Vec2 kJump = ControlMapping::jumpPoint();
const eng::Vec2 kPause = ControlMapping::pausePoint();

MapCase is(const char* what, ButtonEvent e, ControlContext where, Kind k) {
    MapCase c;
    c.what = what;
    c.event = e;
    c.where = where;
    c.kind = k;
    return c;
}
MapCase taps(const char* what, ButtonEvent e, ControlContext where, eng::Vec2 p) {
    MapCase c = is(what, e, where, Kind::Tap);
    c.point = p;
    return c;
}
MapCase passes(const char* what, ButtonEvent e, ControlContext where, KeyCode key) {
    MapCase c = is(what, e, where, Kind::PassKey);
    c.key = key;
    return c;
}
MapCase moves(const char* what, ButtonEvent e, ControlContext where, FocusMove m) {
    MapCase c = is(what, e, where, Kind::MoveFocus);
    c.move = m;
    return c;
}

ControlContext title(bool quitAsked, bool reviewShown) {
    ControlContext c = at(ControlScene::Title);
    c.quitAsked = quitAsked;
    c.reviewShown = reviewShown;
    return c;
}
ControlContext notReady(ControlScene s) {
    ControlContext c = at(s);
    c.ready = false;
    return c;
}
ControlContext unarmed(ControlScene s) {
    ControlContext c = at(s);
    c.armed = false;
    return c;
}
const ControlContext kTitle = title(false, false);
/// The options' button free to press (`reachable`) on the title or in the pause dialog, or the
/// options screen on top (`shown`).
ControlContext options(ControlContext c, bool reachable, bool shown) {
    c.optionsReachable = reachable;
    c.optionsShown = shown;
    return c;
}
const ControlContext kResult = at(ControlScene::Result);
const ControlContext kClear = at(ControlScene::Clear);
const ControlContext kHelp = at(ControlScene::Help);
const KeyCode kBack = KeyCode::KEY_BACK;

INSTANTIATE_TEST_SUITE_P(
    Table, Mapping,
    ::testing::Values(
        // In a round: only the jump keys jump and only the pause keys pause, on the press.
        taps("space jumps", press(Button::Space), kPlaying, kJump),
        taps("up jumps", press(Button::Up), kPlaying, kJump),
        taps("W jumps", press(Button::W), kPlaying, kJump),
        taps("pad A jumps", press(Button::PadA), kPlaying, kJump),
        is("space release is swallowed", press(Button::Space, false), kPlaying, Kind::Consume),
        taps("P pauses", press(Button::P), kPlaying, kPause),
        taps("escape pauses", press(Button::Escape, true, false, kBack), kPlaying, kPause),
        taps("pad start pauses", press(Button::PadStart), kPlaying, kPause),
        taps("pad B pauses", press(Button::PadB), kPlaying, kPause),
        is("escape release is swallowed", press(Button::Escape, false, false, kBack), kPlaying, Kind::Consume),
        is("enter does nothing", press(Button::Enter), kPlaying, Kind::Consume),
        is("down does nothing", press(Button::Down), kPlaying, Kind::Consume),
        is("d-pad does nothing", press(Button::PadLeft), kPlaying, Kind::Consume),
        is("an unmapped key does nothing", press(Button::Other), kPlaying, Kind::Consume),
        is("an unmapped key's release does nothing", press(Button::Other, false), kPlaying, Kind::Consume),
        is("the Alt of Alt+Enter does nothing", press(Button::Other, false, true), kPlaying, Kind::Consume),
        // The pause dialog: each pause key closes it, the arrows and confirm keys work it.
        is("P plays on", press(Button::P), kPaused, Kind::PlayOn),
        is("escape plays on", press(Button::Escape, true, false, kBack), kPaused, Kind::PlayOn),
        is("pad start plays on", press(Button::PadStart), kPaused, Kind::PlayOn),
        is("pad B plays on", press(Button::PadB), kPaused, Kind::PlayOn),
        is("P release does not pause again", press(Button::P, false), kPaused, Kind::Consume),
        moves("up moves in the dialog", press(Button::Up), kPaused, FocusMove::Up),
        is("space presses in the dialog", press(Button::Space), kPaused, Kind::PressFocus),
        is("enter presses in the dialog", press(Button::Enter), kPaused, Kind::PressFocus),
        is("W does nothing in the dialog", press(Button::W), kPaused, Kind::Consume),
        is("an unmapped key does nothing in the dialog", press(Button::Other), kPaused, Kind::Consume),
        // The title: Back asks before quitting; with a dialog on top it closes the dialog.
        is("escape asks", press(Button::Escape, true, false, kBack), kTitle, Kind::AskQuit),
        is("pad B asks", press(Button::PadB), kTitle, Kind::AskQuit),
        is("escape release does not quit", press(Button::Escape, false, false, kBack), kTitle, Kind::Consume),
        is("escape closes the quit dialog", press(Button::Escape), title(true, false), Kind::CloseDialog),
        is("escape closes the review dialog", press(Button::Escape), title(false, true), Kind::CloseDialog),
        is("enter presses in the quit dialog", press(Button::Enter), title(true, false), Kind::PressFocus),
        moves("right moves in the quit dialog", press(Button::Right), title(true, false), FocusMove::Right),
        is("enter presses", press(Button::Enter), kTitle, Kind::PressFocus),
        is("P does nothing on the title", press(Button::P), kTitle, Kind::Consume),
        is("W does nothing on the title", press(Button::W), kTitle, Kind::Consume),
        is("an unmapped key does nothing on the title", press(Button::Other), kTitle, Kind::Consume),
        // The result: the jump keys and enter press the focused button; Back leaves.
        is("space presses", press(Button::Space), kResult, Kind::PressFocus),
        is("W presses", press(Button::W), kResult, Kind::PressFocus),
        is("up presses", press(Button::Up), kResult, Kind::PressFocus),
        is("pad A presses", press(Button::PadA), kResult, Kind::PressFocus),
        is("enter presses on the result", press(Button::Enter), kResult, Kind::PressFocus),
        moves("left moves", press(Button::Left), kResult, FocusMove::Left),
        passes("escape is back", press(Button::Escape, true, false, kBack), kResult, kBack),
        passes("escape release is back", press(Button::Escape, false, false, kBack), kResult, kBack),
        passes("pad B release is back", press(Button::PadB, false), kResult, kBack),
        is("P does nothing on the result", press(Button::P), kResult, Kind::Consume),
        is("P release does nothing on the result", press(Button::P, false), kResult, Kind::Consume),
        is("an unmapped key does nothing on the result", press(Button::Other), kResult, Kind::Consume),
        is("an unmapped release does nothing on the result", press(Button::Other, false), kResult, Kind::Consume),
        is("alt release does nothing on the result", press(Button::Other, false, true), kResult, Kind::Consume),
        // Other menus.
        moves("left moves in menus", press(Button::Left), kMenus, FocusMove::Left),
        moves("d-pad down moves", press(Button::PadDown), kMenus, FocusMove::Down),
        is("arrow release is swallowed", press(Button::Right, false), kMenus, Kind::Consume),
        is("enter presses in menus", press(Button::Enter), kMenus, Kind::PressFocus),
        is("pad A presses in menus", press(Button::PadA), kMenus, Kind::PressFocus),
        is("pad start presses in menus", press(Button::PadStart), kMenus, Kind::PressFocus),
        is("enter release is swallowed", press(Button::Enter, false), kMenus, Kind::Consume),
        is("W does nothing in menus", press(Button::W), kMenus, Kind::Consume),
        passes("pad B is back in menus", press(Button::PadB, false), kMenus, kBack),
        passes("escape is back on the clear scene", press(Button::Escape, false), kClear, kBack),
        passes("escape is back on the help page", press(Button::Escape, false), kHelp, kBack),
        is("enter presses on the help page", press(Button::Enter), kHelp, Kind::PressFocus),
        // The hold-off: presses do nothing until the scene has been shown long enough, and a
        // release counts only when this scene took its press.
        is("enter in the hold-off", press(Button::Enter), notReady(ControlScene::Result), Kind::Consume),
        is("space in the clear scene's hold-off", press(Button::Space), notReady(ControlScene::Clear), Kind::Consume),
        is("escape in the hold-off", press(Button::Escape), notReady(ControlScene::Title), Kind::Consume),
        is("jump in the round's hold-off", press(Button::Space), notReady(ControlScene::Round), Kind::Consume),
        is("a back release from the scene before", press(Button::Escape, false), unarmed(ControlScene::Result),
           Kind::Consume),
        moves("the focus moves in the hold-off", press(Button::Right), notReady(ControlScene::Result),
              FocusMove::Right),
        is("nothing during a scene change", press(Button::Enter), at(ControlScene::Other), Kind::Consume),
        // Settings, everywhere, at once, on the press.
        is("M mutes", press(Button::M), kPlaying, Kind::ToggleMute),
        is("M in a hold-off", press(Button::M), notReady(ControlScene::Clear), Kind::ToggleMute),
        is("M release", press(Button::M, false), kMenus, Kind::Consume),
        is("minus", press(Button::Minus), kMenus, Kind::VolumeDown),
        is("plus", press(Button::Plus), kPaused, Kind::VolumeUp),
        is("left shoulder", press(Button::PadLeftShoulder), kPlaying, Kind::VolumeDown),
        is("right shoulder", press(Button::PadRightShoulder), kMenus, Kind::VolumeUp),
        is("F11", press(Button::F11), kPlaying, Kind::ToggleFullscreen),
        is("alt+enter is fullscreen, not a press", press(Button::Enter, true, true), kResult,
           Kind::ToggleFullscreen),
        is("alt+enter release", press(Button::Enter, false, true), kResult, Kind::Consume),
        // The options screen: O opens it where its button can be pressed; on it Back closes it
        // and only the menu and settings keys act.
        is("O opens the options on the title", press(Button::O), options(kTitle, true, false), Kind::OpenOptions),
        is("O opens the options in the pause dialog", press(Button::O), options(kPaused, true, false),
           Kind::OpenOptions),
        is("O under the quit question", press(Button::O), options(title(true, false), false, false), Kind::Consume),
        is("O while playing", press(Button::O), kPlaying, Kind::Consume),
        is("O in a hold-off", press(Button::O), notReady(ControlScene::Title), Kind::Consume),
        is("escape closes the options", press(Button::Escape, true, false, kBack), options(kTitle, false, true),
           Kind::CloseOptions),
        is("pad B closes the options over the pause dialog", press(Button::PadB), options(kPaused, false, true),
           Kind::CloseOptions),
        is("P does not play on under the options", press(Button::P), options(kPaused, false, true), Kind::Consume),
        is("Start presses on the options", press(Button::PadStart), options(kPaused, false, true), Kind::PressFocus),
        moves("down on the options", press(Button::Down), options(kPaused, false, true), FocusMove::Down),
        is("enter on the options", press(Button::Enter), options(kTitle, false, true), Kind::PressFocus),
        is("M on the options", press(Button::M), options(kTitle, false, true), Kind::ToggleMute),
        is("escape release on the options", press(Button::Escape, false, false, kBack), options(kTitle, false, true),
           Kind::Consume)),
    [](const auto& i) { return case_names::sanitise(i.param.what); });

// The two points the mapping taps, tried on the real game: the jump point makes a jump with its
// sound in that very frame (and a second one in the air, and no third), the pause point opens
// the pause dialog with the click.
TEST(MappingPoints, JumpAndPauseTapsActOnTheRealGameScene) {
    OffscreenRun run;
    run.launch();
    run.startRound(1);
    run.step(30);
    ASSERT_FALSE(gametest::course()->getInAir());
    run.clearTrace();
    const eng::Vec2 jump = ControlMapping::jumpPoint();
    run.tap(jump.x, jump.y);
    run.step(1);
    EXPECT_EQ(run.traceWith(SE_JUMP).size(), 1u);
    EXPECT_EQ(gametest::course()->getJumpCount(), 1);
    run.step(5);
    run.tap(jump.x, jump.y);
    run.step(1);
    run.tap(jump.x, jump.y);
    run.step(1);
    EXPECT_EQ(gametest::course()->getJumpCount(), 2);

    const eng::Vec2 pause = ControlMapping::pausePoint();
    run.clearTrace();
    run.tap(pause.x, pause.y);
    run.step(1);
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    EXPECT_EQ(run.traceWith(SE_CURSOR).size(), 1u);
}

}  // namespace

// The controls against the real game, offscreen: the hold-offs, releases from the scene
// before, the quit dialog, the review request and the volume indicator.
namespace {

class Controls : public ::testing::Test {
protected:
    /// Launches with the stored visit count `visits` (the launch counts one more) and the
    /// desktop's controls in charge of the keys.
    void start(int visits = 5) {
        run_ = std::make_unique<OffscreenRun>();
        dbtest::writeRow(run_->dataDir() + "/karakuri.db", 1, visits);
        run_->launch();
        controls_ = std::make_unique<DesktopControls>(eng::Host::get(), eng::FileUtils::getInstance()->getWritablePath());
        controls_->prepare(true, false);
        run_->step(2);
    }
    void TearDown() override {
        if (controls_) controls_->finish();
        controls_.reset();
        run_.reset();
    }
    /// Presses and releases `b`, a frame each way.
    /// A key (or, `pad`, a gamepad button) by the name the window reports, pressed or released.
    static eng::ButtonEvent raw(const std::string& name, bool down, bool pad = false) {
        eng::ButtonEvent e;
        e.device = pad ? eng::ButtonEvent::Device::Gamepad : eng::ButtonEvent::Device::Keyboard;
        e.name = name;
        e.down = down;
        e.key = name == "Escape" ? KeyCode::KEY_BACK : KeyCode::KEY_OTHER;
        return e;
    }
    /// Presses and releases the key `name`, a frame each way.
    void hit(const std::string& name, bool pad = false) {
        controls_->button(raw(name, true, pad));
        run_->step(1);
        controls_->button(raw(name, false, pad));
        run_->step(1);
    }
    /// Replaces the running scene with `scene` (through the scenes' own fade) and runs until
    /// its layer is on screen.
    void show(eng::Scene* scene, const std::string& layer) {
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, scene));
        ASSERT_TRUE(run_->stepUntil("\"layer\":\"" + layer + "\"", 120));
    }
    std::size_t cursorClicks() const { return run_->traceWith(SE_CURSOR).size(); }

    std::unique_ptr<OffscreenRun> run_;
    std::unique_ptr<DesktopControls> controls_;
};

constexpr int kFramesPerSecond = 60;

TEST_F(Controls, TheClearScenesButtonsWaitForItsSecondAndTheResultsForAThirdOfOne) {
    struct Case {
        const char* layer;
        double holdOff;
    };
    start();
    for (const Case& c : {Case{"ClearLayer", 1.0}, Case{"ResultLayer", 0.3}}) {
        if (std::string(c.layer) == "ClearLayer")
            show(ClearLayer::scene(), c.layer);
        else
            show(ResultLayer::scene(3), c.layer);
        run_->clearTrace();
        // Just inside the hold-off a press does nothing; just after it, it presses the button.
        run_->step(int(c.holdOff * kFramesPerSecond) - 3);
        hit("Return");
        run_->step(10);
        EXPECT_EQ(cursorClicks(), 0u) << c.layer;
        EXPECT_FALSE(run_->traced("\"type\":\"scene\"")) << c.layer;
        hit("Return");
        EXPECT_EQ(cursorClicks(), 1u) << c.layer;
        ASSERT_TRUE(run_->stepUntil("\"type\":\"scene\"", 120)) << c.layer;
    }
}

TEST_F(Controls, ABackKeyHeldFromTheSceneBeforeDoesNotLeaveTheNextOne) {
    start();
    show(ResultLayer::scene(3), "ResultLayer");
    run_->step(kFramesPerSecond);
    // Escape goes down on the result and comes up on the game scene: the round goes on.
    controls_->button(raw("Escape", true));
    controls_->button(raw("Space", true));  // retry
    run_->step(1);
    ASSERT_TRUE(run_->stepUntil("\"layer\":\"GameLayer\"", 120));
    run_->step(kFramesPerSecond);
    run_->clearTrace();
    controls_->button(raw("Escape", false));
    run_->step(5);
    EXPECT_EQ(cursorClicks(), 0u) << "the release neither paused the round nor left it";
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
}

TEST_F(Controls, EscapeOnTheTitleAsksFirstAndNoIsTheDefault) {
    start();
    ASSERT_NE(run_->layer<TitleLayer>(), nullptr);
    run_->step(kFramesPerSecond);
    hit("Escape");
    EXPECT_NE(run_->dump().find("QuitDialog"), std::string::npos);
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    hit("Z");  // an unmapped key leaves the question open
    hit("Return");  // "いいえ"
    run_->step(1);
    EXPECT_EQ(run_->dump().find("QuitDialog"), std::string::npos);
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    hit("Escape");
    hit("b", true);  // Back again closes the question
    run_->step(1);
    EXPECT_EQ(run_->dump().find("QuitDialog"), std::string::npos);
    hit("Escape");
    hit("Right");
    hit("Return");  // "はい"
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
}

TEST_F(Controls, EscapeClosesTheReviewRequestInsteadOfQuitting) {
    start(3);  // the fourth launch shows the review request
    ASSERT_NE(run_->dump().find("VisitUtil"), std::string::npos);
    run_->step(kFramesPerSecond);
    hit("Escape");
    run_->step(1);
    EXPECT_EQ(run_->dump().find("VisitUtil"), std::string::npos);
    EXPECT_EQ(run_->dump().find("QuitDialog"), std::string::npos);
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    UserTable* user = UserTable::create();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getVisitCnt(), 4 + VisitUtil::kDeclineBonus) << "declined, as its button declines";
}

/// Whether the scene dump shows the volume indicator (it stays in the scene, hidden).
bool indicatorShown(const std::string& dump) {
    const std::size_t at = dump.find("\"class\":\"VolumeIndicator\"");
    if (at == std::string::npos) return false;
    const std::size_t visible = dump.find("\"visible\":", at);
    return visible != std::string::npos && dump.compare(visible + 10, 4, "true") == 0;
}

TEST_F(Controls, VolumeKeysShowTheGaugeForASecondAndPlayASample) {
    start();
    EXPECT_FALSE(indicatorShown(run_->dump()));
    run_->clearTrace();
    hit("-");
    EXPECT_TRUE(indicatorShown(run_->dump()));
    EXPECT_NE(run_->dump().find("90%"), std::string::npos);
    EXPECT_EQ(cursorClicks(), 1u) << "one sample";
    EXPECT_NEAR(eng::SoundEffects::getInstance()->getPlayerVolume(), 0.9f, 1e-6) << "at the new volume";
    hit("M");
    EXPECT_NE(run_->dump().find("ミュート"), std::string::npos);
    EXPECT_EQ(cursorClicks(), 1u) << "no sample while muted";
    run_->step(VolumeIndicator::kShownFrames - 3);  // two frames of hit() before
    EXPECT_TRUE(indicatorShown(run_->dump()));
    run_->step(1);
    EXPECT_FALSE(indicatorShown(run_->dump())) << "gone after a second";
    hit("M");
    hit("+");
    EXPECT_NE(run_->dump().find("100%"), std::string::npos);
    EXPECT_EQ(cursorClicks(), 3u);
}

}  // namespace
