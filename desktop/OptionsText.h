// The options screen's words in the game's two languages.
#pragma once

enum class OptionsLanguage { Japanese, English };

enum class OptionsWord {
    Title, Sound, Volume, Fullscreen, WindowSize, Language, Controls, Keyboard, Pad, Jump, Pause,
    Confirm, On, Off, Back, PressAKey, KeyTaken, KeyFixed, KeyBound, LanguageLater, Largest,
    Count
};

/// The text of `w` in `lang` (UTF-8).
const char* optionsText(OptionsWord w, OptionsLanguage lang);
