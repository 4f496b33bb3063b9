// Small helpers every scene uses: one-picture buttons, text splitting, sound effects and the
// high-resolution test.
#pragma once
#include <string>
#include <vector>

#include "engine/Menu.h"

class Util {
public:
    Util() = delete;
    /// A button from one picture: normal at full opacity, pressed at opacity 180. Null if the
    /// picture cannot be loaded.
    static eng::MenuItemSprite* createMenuItem(const char* file, const eng::MenuCallback& callback);
    /// Splits at every occurrence of `sep`; always one more piece than separators.
    static std::vector<std::string> split(const std::string& text, char sep);
    /// Plays a sound effect at volume 1.0.
    static void sound(const char* file);
    /// Sets the effect volume, then plays the effect once (pitch 1, pan 0, gain 1).
    static void sound(const char* file, float volume);
    /// True when the window frame is 640 pixels high or more.
    static bool isRetina();
    /// True when a picture `pixels` high takes the high-resolution pictures (the rule of isRetina).
    static bool isRetinaHeight(float pixels);
};
