// The keyboard keys a player may choose for jumping, pausing and pressing the focused button,
// kept as the names the windowed platform gives keys ("Space", "Z", "Return"). The controls
// read a chosen key as the default key it stands for, so every key rule of every scene applies
// to it unchanged; a default key whose action has another key does nothing.
#pragma once
#include <string>

class KeyBindings {
public:
    enum class Action { Jump, Pause, Confirm };
    static constexpr int kActionCount = 3;
    enum class BindResult {
        Bound,     // the action now has the key
        Taken,     // another action has the key
        Reserved,  // a key with a fixed meaning (Escape, the arrows, the sound and window keys)
    };

    /// The key an action has now, and the one it has by default.
    const std::string& key(Action a) const { return keys_[int(a)]; }
    static const char* defaultKey(Action a);
    /// The settings.ini key for an action ("key_jump").
    static const char* settingName(Action a);

    /// Gives `a` the key `name`, unless another action has it or it has a fixed meaning.
    BindResult bind(Action a, const std::string& name);
    /// Gives every action its key at once (in Action order): false, and nothing changed, if
    /// any is reserved or two are the same.
    bool setAll(const std::string (&names)[kActionCount]);
    /// Whether `name` has a fixed meaning and can never be chosen.
    static bool isReserved(const std::string& name);

    /// The name the controls should read a key as: a chosen key as its action's default key,
    /// a default key whose action has another key as no key at all (""), any other key as
    /// itself. Alt+Return stays Alt+Return (fullscreen) whatever the confirm key is.
    std::string translate(const std::string& name, bool alt) const;

    bool operator==(const KeyBindings& o) const;
    bool operator!=(const KeyBindings& o) const { return !(*this == o); }

private:
    std::string keys_[kActionCount] = {defaultKey(Action::Jump), defaultKey(Action::Pause),
                                       defaultKey(Action::Confirm)};
};
