// The system's preferred languages through SDL.
#include <SDL.h>

#include <memory>

#include "engine/sdl/Locales.h"

namespace eng::sdl {

namespace {
struct SdlFree {
    void operator()(void* p) const { SDL_free(p); }
};
}  // namespace

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    // The list and its strings are one SDL allocation, freed on return, so the strings are copied
    // out.
    const std::unique_ptr<SDL_Locale, SdlFree> locales(SDL_GetPreferredLocales());
    if (!locales) return out;
    // An entry with a null language ends the list; "en" with "US" gives "en_US", with null country
    // "en".
    for (const SDL_Locale* l = locales.get(); l->language; ++l)
        out.push_back(l->country ? std::string(l->language) + "_" + l->country : l->language);
    return out;
}

}  // namespace eng::sdl
