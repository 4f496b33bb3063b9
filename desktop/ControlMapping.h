// The desktop's controls: what a key or gamepad button does, given where the player is. In a
// round the jump keys become a tap on the jump strip and the pause keys a tap on the pause
// button, exactly what a finger on the phone would give; in menus the arrows move the focus.
// Keys that mean nothing where the player is do nothing, and no key presses a scene's buttons
// before the scene has been on screen for its hold-off time.
#pragma once
#include "DesktopKeys.h"
#include "engine/MenuFocus.h"
#include "engine/Types.h"

/// The scene the player is looking at (Other: a scene change is under way).
enum class ControlScene { Other, Title, Select, Round, Result, Clear, Help };

/// Where the player is when a button arrives.
struct ControlContext {
    ControlScene scene = ControlScene::Other;
    /// The engine is paused (the round's pause dialog is up).
    bool paused = false;
    /// On the title: the review request is on top.
    bool reviewShown = false;
    /// On the title: the desktop's "quit?" dialog is on top.
    bool quitAsked = false;
    /// The options screen is on top (of the title or the pause dialog).
    bool optionsShown = false;
    /// The options screen's button is on screen and free to press (not under a dialog).
    bool optionsReachable = false;
    /// The scene has been on screen for its hold-off time: presses may act (before it, only
    /// the focus moves).
    bool ready = true;
    /// For a release: its press was taken by this scene (a key held from the scene before, or
    /// pressed during the hold-off, is not).
    bool armed = true;

    bool inRound() const { return scene == ControlScene::Round; }
};

/// What the host does with one button event.
struct ControlCommand {
    enum class Kind {
        Consume,           // nothing happens and the game does not hear the key
        PassKey,           // the game hears the event as the key `key` (pressed or released)
        Tap,               // a tap (touch began and ended) at the design point `point`
        MoveFocus,         // the menu focus moves by `move`
        PressFocus,        // the focused menu item is pressed
        PlayOn,            // the round's pause dialog closes and the round goes on
        AskQuit,           // the "quit?" dialog opens
        CloseDialog,       // the dialog on top of the title closes, as its "no" button would
        OpenOptions,       // the options screen opens
        CloseOptions,      // the options screen closes; the scene beneath stays as it was
        ToggleMute,
        VolumeDown,
        VolumeUp,
        ToggleFullscreen,
    };
    Kind kind = Kind::Consume;
    eng::KeyCode key = eng::KeyCode::KEY_OTHER;
    eng::Vec2 point;
    eng::FocusMove move = eng::FocusMove::Up;
};

class ControlMapping {
public:
    /// A point inside the jump strip (the bottom strip of the screen, x 20..300, y 0..110).
    static eng::Vec2 jumpPoint() { return eng::Vec2(160, 55); }
    /// The centre of the game scene's pause button.
    static eng::Vec2 pausePoint() { return eng::Vec2(277, 483); }
    /// The middle of the screen: a press where no button can take the focus (the help page,
    /// which a tap anywhere closes) taps here.
    static eng::Vec2 centrePoint() { return eng::Vec2(160, 284); }

    /// Seconds a scene is on screen before keys act on it: long enough that a key hammered
    /// in the scene before (a jump after a miss) does not press the next scene's buttons.
    static constexpr double kHoldOffSeconds = 0.3;
    /// The clear scene holds its Back key off this long; every key waits as long there.
    static constexpr double kClearHoldOffSeconds = 1.0;
    static double holdOff(ControlScene s) {
        return s == ControlScene::Clear ? kClearHoldOffSeconds : kHoldOffSeconds;
    }

    /// The command for one event; pure.
    static ControlCommand map(const DesktopButton& e, const ControlContext& where);

private:
    /// What a press (not a setting) does in `where`, hold-off aside.
    static ControlCommand pressIn(Button b, const ControlContext& where);
};
