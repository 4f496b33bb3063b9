#include "KeyBindings.h"

namespace {

struct ActionInfo {
    const char* defaultKey;
    const char* setting;
};
constexpr ActionInfo kActions[KeyBindings::kActionCount] = {
    {"Space", "key_jump"},
    {"P", "key_pause"},
    {"Return", "key_confirm"},
};

// Keys whose meaning is fixed: Back, the focus moves and the other jump keys, the sound and
// window keys, the key that opens the options, and the modifiers (they qualify other keys).
const char* const kReserved[] = {
    "Escape", "AC Back", "Up", "Down", "Left", "Right", "W", "M", "-", "+", "=", "Keypad -",
    "Keypad +", "Keypad Enter", "F11", "O", "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl",
    "Left Alt", "Right Alt", "Left GUI", "Right GUI", "CapsLock", "Numlock",
};

}  // namespace

const char* KeyBindings::defaultKey(Action a) { return kActions[int(a)].defaultKey; }

const char* KeyBindings::settingName(Action a) { return kActions[int(a)].setting; }

bool KeyBindings::isReserved(const std::string& name) {
    if (name.empty()) return true;
    // settings.ini could not keep it: '#' starts a comment there, a line ends a setting.
    for (char c : name)
        if (c == '#' || c == '=' || static_cast<unsigned char>(c) < 0x20) return true;
    for (const char* r : kReserved)
        if (name == r) return true;
    return false;
}

KeyBindings::BindResult KeyBindings::bind(Action a, const std::string& name) {
    if (isReserved(name)) return BindResult::Reserved;
    for (int i = 0; i < kActionCount; ++i)
        if (i != int(a) && keys_[i] == name) return BindResult::Taken;
    keys_[int(a)] = name;
    return BindResult::Bound;
}

bool KeyBindings::setAll(const std::string (&names)[kActionCount]) {
    for (int i = 0; i < kActionCount; ++i) {
        if (isReserved(names[i])) return false;
        for (int j = 0; j < i; ++j)
            if (names[j] == names[i]) return false;
    }
    for (int i = 0; i < kActionCount; ++i) keys_[i] = names[i];
    return true;
}

std::string KeyBindings::translate(const std::string& name, bool alt) const {
    if (alt && name == defaultKey(Action::Confirm)) return name;
    for (int i = 0; i < kActionCount; ++i)
        if (keys_[i] == name) return kActions[i].defaultKey;
    for (int i = 0; i < kActionCount; ++i)
        if (name == kActions[i].defaultKey) return "";  // its action has another key now
    return name;
}

bool KeyBindings::operator==(const KeyBindings& o) const {
    for (int i = 0; i < kActionCount; ++i)
        if (keys_[i] != o.keys_[i]) return false;
    return true;
}
