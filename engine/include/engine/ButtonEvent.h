// A key or gamepad button as the windowed platform reports it, before any mapping: the
// desktop's controls decide what it means (a tap, a focus move, a sound setting, or a key the
// game hears).
#pragma once
#include "engine/Events.h"

namespace eng {

/// The keys and gamepad buttons that the desktop's controls know; everything else is Other.
enum class Button {
    Other,
    Space, Up, Down, Left, Right, W, Enter, Escape, P, M, Minus, Plus, F11,
    PadA, PadB, PadStart, PadUp, PadDown, PadLeft, PadRight, PadLeftShoulder, PadRightShoulder,
};

struct ButtonEvent {
    Button button = Button::Other;
    /// Pressed (true) or released (false); auto-repeats are not reported.
    bool down = true;
    /// An Alt key was held (Alt+Enter).
    bool alt = false;
    /// The engine key code the game hears when the controls pass the event on.
    KeyCode key = KeyCode::KEY_OTHER;
};

}  // namespace eng
