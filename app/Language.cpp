// The player's language: the choice and the resource folder it selects.
#include "Language.h"

#include "engine/FileUtils.h"

namespace {

/// The language part of a locale name: "ja" of "ja_JP.UTF-8", "" of "C", "POSIX" or "".
std::string languageOf(const std::string& locale) {
    const std::string lang = locale.substr(0, locale.find_first_of("_-.@"));
    if (lang == "C" || lang == "POSIX") return "";
    return lang;
}

}  // namespace

bool isKnownLanguage(const std::string& name) {
    return name == kLanguageJapanese || name == kLanguageEnglish;
}

std::string chooseLanguage(const std::string& flag, const std::string& settingsValue,
                           const std::vector<std::string>& preferredLocales) {
    if (isKnownLanguage(flag)) return flag;
    if (isKnownLanguage(settingsValue)) return settingsValue;
    for (const std::string& locale : preferredLocales) {
        const std::string lang = languageOf(locale);
        if (!lang.empty()) return lang == kLanguageJapanese ? kLanguageJapanese : kLanguageEnglish;
    }
    return kLanguageJapanese;
}

void applyLanguage(const std::string& language) {
    eng::FileUtils::getInstance()->setLanguageFolder(language == kLanguageEnglish ? kLanguageEnglish : "");
}
