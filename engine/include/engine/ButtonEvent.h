// A key or gamepad button as the windowed platform reports it, before any mapping, named by
// identifiers of no library: what it means (a tap, a focus move, a sound setting, or a key the
// game hears) is the desktop's business (desktop/DesktopKeys.h).
#pragma once
#include <string>

#include "engine/Events.h"

namespace eng {

struct ButtonEvent {
    enum class Device { Keyboard, Gamepad };
    Device device = Device::Keyboard;
    /// A key's name as printed on it ("Space", "Up", "W", "Return", "Keypad Enter", "Escape",
    /// "AC Back", "-", "+", "=", "F11", ...) or a gamepad button's standard name ("a", "b",
    /// "start", "dpup", "leftshoulder", ...); "" for a key without a name.
    std::string name;
    /// Pressed (true) or released (false); auto-repeats are not reported.
    bool down = true;
    /// An Alt key was held (Alt+Enter).
    bool alt = false;
    /// The key code the game hears when nothing maps the event (the phone): the Back key
    /// (Escape, the phone's back key) is KEY_BACK, every other key KEY_OTHER.
    KeyCode key = KeyCode::KEY_OTHER;
};

}  // namespace eng
