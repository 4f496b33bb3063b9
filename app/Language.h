// The player's language: Japanese (the game's own pictures) or English (the pictures drawn for
// it in the resource folder "en"). The desktop chooses from its flag, its settings file and
// the system; the phone from the system alone, through the same rule.
#pragma once
#include <string>
#include <vector>

constexpr const char* kLanguageJapanese = "ja";
constexpr const char* kLanguageEnglish = "en";

/// True for the two names the game knows, "ja" and "en".
bool isKnownLanguage(const std::string& name);

/// "ja" or "en": the flag when it names one of them, else the settings' value when it does,
/// else the first of the system's preferred locales that names a language ("ja_JP.UTF-8",
/// "de_DE", "en"): Japanese for "ja", English for any other language. Japanese when the
/// system names none, or only the C or POSIX locale, so that a plain run shows the game's
/// own pictures. "" means not given.
std::string chooseLanguage(const std::string& flag, const std::string& settingsValue,
                           const std::vector<std::string>& preferredLocales);

/// Shows the pictures of `language` ("ja" or "en") from now on: the resource search tries the
/// language's folder first ("en"), or none for Japanese.
void applyLanguage(const std::string& language);
