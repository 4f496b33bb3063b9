// The system's preferred languages, as SDL reads them (the phone's settings; the desktop's
// LANG and LANGUAGE, where SDL leaves out the C locale).
#pragma once
#include <string>
#include <vector>

namespace eng::sdl {

/// Most preferred first, as "language" or "language_COUNTRY" ("ja_JP", "en"); empty when the
/// system names none.
std::vector<std::string> preferredLocales();

}  // namespace eng::sdl
