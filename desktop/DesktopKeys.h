// The desktop's key vocabulary: the keys and gamepad buttons its controls know, read from the
// names the windowed platform reports. A new desktop key is a line in the enum and one in the
// table below (what it does is ControlMapping's).
#pragma once
#include <cstddef>
#include <cstring>

#include "engine/ButtonEvent.h"

/// The keys and gamepad buttons that the desktop's controls know; everything else is Other.
enum class Button {
    Other,
    Space, Up, Down, Left, Right, W, Enter, Escape, P, M, Minus, Plus, F11, O,
    PadA, PadB, PadStart, PadUp, PadDown, PadLeft, PadRight, PadLeftShoulder, PadRightShoulder,
};

/// A key or gamepad button as the desktop's controls see it.
struct DesktopButton {
    Button button = Button::Other;
    /// Pressed (true) or released (false); auto-repeats are not reported.
    bool down = true;
    /// An Alt key was held (Alt+Enter).
    bool alt = false;
    /// The engine key code the game hears when the controls pass the event on.
    eng::KeyCode key = eng::KeyCode::KEY_OTHER;
};

/// The desktop's reading of a raw key or gamepad button.
inline DesktopButton desktopButton(const eng::ButtonEvent& raw) {
    using eng::KeyCode;
    struct Entry {
        eng::ButtonEvent::Device device;
        const char* name;  // as the platform names it
        Button button;
        KeyCode key;  // what the game hears when the controls pass it on
    };
    constexpr auto Key = eng::ButtonEvent::Device::Keyboard;
    constexpr auto Pad = eng::ButtonEvent::Device::Gamepad;
    static const Entry kTable[] = {
        {Key, "Space", Button::Space, KeyCode::KEY_SPACE},
        {Key, "Up", Button::Up, KeyCode::KEY_OTHER},
        {Key, "Down", Button::Down, KeyCode::KEY_OTHER},
        {Key, "Left", Button::Left, KeyCode::KEY_OTHER},
        {Key, "Right", Button::Right, KeyCode::KEY_OTHER},
        {Key, "W", Button::W, KeyCode::KEY_OTHER},
        {Key, "Return", Button::Enter, KeyCode::KEY_ENTER},
        {Key, "Keypad Enter", Button::Enter, KeyCode::KEY_ENTER},
        {Key, "Escape", Button::Escape, KeyCode::KEY_BACK},
        {Key, "AC Back", Button::Escape, KeyCode::KEY_BACK},
        {Key, "P", Button::P, KeyCode::KEY_OTHER},
        {Key, "M", Button::M, KeyCode::KEY_OTHER},
        {Key, "-", Button::Minus, KeyCode::KEY_OTHER},
        {Key, "Keypad -", Button::Minus, KeyCode::KEY_OTHER},
        {Key, "+", Button::Plus, KeyCode::KEY_OTHER},
        {Key, "=", Button::Plus, KeyCode::KEY_OTHER},  // + shares its key with = on most layouts
        {Key, "Keypad +", Button::Plus, KeyCode::KEY_OTHER},
        {Key, "F11", Button::F11, KeyCode::KEY_OTHER},
        {Key, "O", Button::O, KeyCode::KEY_OTHER},
        {Pad, "a", Button::PadA, KeyCode::KEY_OTHER},
        {Pad, "b", Button::PadB, KeyCode::KEY_OTHER},
        {Pad, "start", Button::PadStart, KeyCode::KEY_OTHER},
        {Pad, "dpup", Button::PadUp, KeyCode::KEY_OTHER},
        {Pad, "dpdown", Button::PadDown, KeyCode::KEY_OTHER},
        {Pad, "dpleft", Button::PadLeft, KeyCode::KEY_OTHER},
        {Pad, "dpright", Button::PadRight, KeyCode::KEY_OTHER},
        {Pad, "leftshoulder", Button::PadLeftShoulder, KeyCode::KEY_OTHER},
        {Pad, "rightshoulder", Button::PadRightShoulder, KeyCode::KEY_OTHER},
    };
    DesktopButton b;
    b.down = raw.down;
    b.alt = raw.alt;
    b.key = raw.device == Key ? KeyCode::KEY_OTHER : raw.key;
    for (const Entry& e : kTable) {
        if (e.device == raw.device && raw.name == e.name) {
            b.button = e.button;
            if (raw.device == Key) b.key = e.key;
            break;
        }
    }
    return b;
}
