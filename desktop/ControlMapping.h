// The desktop's controls: what a key or gamepad button does, given where the player is. In a
// round the jump keys become a tap on the jump strip and the pause keys a tap on the pause
// button, exactly what a finger on the phone would give; in menus the arrows move the focus.
#pragma once
#include "DesktopKeys.h"
#include "engine/MenuFocus.h"
#include "engine/Types.h"

/// Where the player is when a button arrives.
struct ControlContext {
    /// A round's game scene is running.
    bool inRound = false;
    /// The engine is paused (the pause dialog is up).
    bool paused = false;
};

/// What the host does with one button event.
struct ControlCommand {
    enum class Kind {
        Consume,           // nothing happens and the game does not hear the key
        PassKey,           // the game hears the event as the key `key` (pressed or released)
        Tap,               // a tap (touch began and ended) at the design point `point`
        MoveFocus,         // the menu focus moves by `move`
        PressFocus,        // the focused menu item is pressed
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

    /// The command for one event; pure.
    static ControlCommand map(const DesktopButton& e, const ControlContext& where);
};
