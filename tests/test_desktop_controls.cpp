// The desktop's key and gamepad mapping: a table of what each button does where the player is,
// and the proof against the real game that its jump and pause taps land where they must.
#include <gtest/gtest.h>

#include <string>

#include "ControlMapping.h"
#include "Constants.h"
#include "case_names.h"
#include "game_support.h"

using ButtonEvent = DesktopButton;
using eng::FocusMove;
using eng::KeyCode;
using Kind = ControlCommand::Kind;

namespace {

const ControlContext kMenus{false, false};
const ControlContext kPlaying{true, false};
const ControlContext kPaused{true, true};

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

INSTANTIATE_TEST_SUITE_P(
    Table, Mapping,
    ::testing::Values(
        // In a round: the jump keys tap the strip on the press; their release is swallowed.
        taps("space jumps", press(Button::Space), kPlaying, kJump),
        taps("up jumps", press(Button::Up), kPlaying, kJump),
        taps("W jumps", press(Button::W), kPlaying, kJump),
        taps("pad A jumps", press(Button::PadA), kPlaying, kJump),
        is("space release is swallowed", press(Button::Space, false), kPlaying, Kind::Consume),
        taps("P taps the pause button", press(Button::P), kPlaying, kPause),
        taps("pad start pauses", press(Button::PadStart), kPlaying, kPause),
        taps("P while paused is the pause button again", press(Button::P), kPaused, kPause),
        is("P release is swallowed", press(Button::P, false), kPlaying, Kind::Consume),
        is("enter does not pause", press(Button::Enter, false), kPlaying, Kind::Consume),
        is("down does not pause", press(Button::Down, false), kPlaying, Kind::Consume),
        is("d-pad in play does nothing", press(Button::PadLeft), kPlaying, Kind::Consume),
        // Escape and the pad's B are the Back key everywhere, press and release.
        passes("escape is back", press(Button::Escape, false, false, KeyCode::KEY_BACK), kPlaying,
               KeyCode::KEY_BACK),
        passes("escape press is back", press(Button::Escape, true, false, KeyCode::KEY_BACK), kMenus,
               KeyCode::KEY_BACK),
        passes("pad B is back", press(Button::PadB, false), kMenus, KeyCode::KEY_BACK),
        // Menus and the pause dialog: arrows move, enter / space / A press.
        moves("left moves", press(Button::Left), kMenus, FocusMove::Left),
        moves("up moves in the dialog", press(Button::Up), kPaused, FocusMove::Up),
        moves("d-pad down moves", press(Button::PadDown), kMenus, FocusMove::Down),
        is("arrow release is swallowed", press(Button::Right, false), kMenus, Kind::Consume),
        is("enter presses", press(Button::Enter), kMenus, Kind::PressFocus),
        is("space presses in the dialog", press(Button::Space), kPaused, Kind::PressFocus),
        is("pad A presses", press(Button::PadA), kMenus, Kind::PressFocus),
        is("pad start presses", press(Button::PadStart), kMenus, Kind::PressFocus),
        is("enter release is swallowed", press(Button::Enter, false), kMenus, Kind::Consume),
        // Settings, everywhere, on the press.
        is("M mutes", press(Button::M), kPlaying, Kind::ToggleMute),
        is("M release", press(Button::M, false), kMenus, Kind::Consume),
        is("minus", press(Button::Minus), kMenus, Kind::VolumeDown),
        is("plus", press(Button::Plus), kPaused, Kind::VolumeUp),
        is("left shoulder", press(Button::PadLeftShoulder), kPlaying, Kind::VolumeDown),
        is("right shoulder", press(Button::PadRightShoulder), kMenus, Kind::VolumeUp),
        is("F11", press(Button::F11), kPlaying, Kind::ToggleFullscreen),
        is("alt+enter is fullscreen, not a press", press(Button::Enter, true, true), kMenus,
           Kind::ToggleFullscreen),
        is("alt+enter release", press(Button::Enter, false, true), kMenus, Kind::Consume),
        // Everything else reaches the game as before.
        passes("other key in play", press(Button::Other, false), kPlaying, KeyCode::KEY_OTHER),
        passes("P in menus is just a key", press(Button::P, false), kMenus, KeyCode::KEY_OTHER),
        passes("W in menus is just a key", press(Button::W, false), kMenus, KeyCode::KEY_OTHER)),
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
