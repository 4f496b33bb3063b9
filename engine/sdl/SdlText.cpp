// Text for labels (engine_sdl): fonts opened by file (the app's own), drawn with SDL_ttf.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "SdlText.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace eng {
namespace sdl {

namespace {


struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool wantsBold(const std::string& name) {
    return endsWith(name, "Bold") || endsWith(name, "-BoldMT") || name.find("Bold") != std::string::npos ||
           name.find("bold") != std::string::npos;
}

// Open fonts by file and pixel size, kept for the process.
TTF_Font* openFont(const std::string& file, int pixels) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontDeleter>> fonts;
    auto key = std::make_pair(file, pixels);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log(LOG_ERROR, "engine", "font system cannot start: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
    if (!f) {
        log(LOG_ERROR, "engine", "font cannot be opened: %s", file.c_str());
        return nullptr;
    }
    fonts[key].reset(f);
    return f;
}

// The font a label of this face and size in pixels draws with: the style's font file, made
// bold by SDL_ttf when the name asks for bold (the file has one weight).
TTF_Font* labelFont(const platform::TextStyle& style) {
    if (style.file.empty()) return nullptr;
    TTF_Font* font = openFont(style.file, style.pixels);
    if (font) TTF_SetFontStyle(font, wantsBold(style.font) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    return font;
}

int textPixels(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
}

// `text` if it is at most `maxPixels` wide on one line, else its longest start (cut between
// characters) that fits with an ellipsis after it.
std::string fitPixels(TTF_Font* font, const std::string& text, int maxPixels) {
    if (textPixels(font, text) <= maxPixels) return text;
    std::vector<std::size_t> ends;  // byte offsets after each character
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t n = Utf8::decode(text, at, code);
        at += n > 0 ? n : Utf8::invalidLength(text, at);
        ends.push_back(at);
    }
    std::size_t lo = 0, hi = ends.size();  // characters kept: lo fits (0 always counts), hi does not
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (textPixels(font, text.substr(0, ends[mid - 1]) + Utf8::kEllipsis) <= maxPixels)
            lo = mid;
        else
            hi = mid;
    }
    return (lo == 0 ? std::string() : text.substr(0, ends[lo - 1])) + Utf8::kEllipsis;
}

}  // namespace

bool fitText(const platform::TextStyle& style, const std::string& text, int maxPixels, std::string& out) {
    TTF_Font* font = labelFont(style);
    if (!font) return false;
    out = fitPixels(font, text, maxPixels);
    return true;
}

bool renderText(const platform::TextStyle& style, const std::string& textIn, int wrapPixelsIn, int boxWIn,
                int boxHIn, int maxSide, Pixels& out) {
    TTF_Font* font = labelFont(style);
    if (!font) return false;
    int align = style.align == platform::TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                : style.align == platform::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_LEFT;
    TTF_SetFontWrappedAlign(font, align);
    const SDL_Color white = {255, 255, 255, 255};
    const auto wrapPixels = Uint32(wrapPixelsIn);
    SurfacePtr text(TTF_RenderUTF8_Blended_Wrapped(font, textIn.c_str(), white, wrapPixels));
    if (!text) {
        log(LOG_ERROR, "engine", "text cannot be rendered: %s", TTF_GetError());
        return false;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(text.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return false;
    // With fixed dimensions the text sits at the top of a box of that size, aligned inside it.
    // The box (and so the texture) is never larger than a texture may be: what lies past it is cut.
    int boxW = std::min(maxSide, boxWIn > 0 ? boxWIn : rgba->w);
    int boxH = std::min(maxSide, boxHIn > 0 ? boxHIn : rgba->h);
    if (boxW != rgba->w || boxH != rgba->h) {
        SurfacePtr box(SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_RGBA32));
        if (!box) return false;
        SDL_FillRect(box.get(), nullptr, 0);
        int x = style.align == platform::TextAlign::Center  ? (boxW - rgba->w) / 2
                : style.align == platform::TextAlign::Right ? boxW - rgba->w
                                                            : 0;
        SDL_Rect dst = {x, 0, rgba->w, rgba->h};
        SDL_SetSurfaceBlendMode(rgba.get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(rgba.get(), nullptr, box.get(), &dst);
        rgba = std::move(box);
    }
    if (SDL_LockSurface(rgba.get()) != 0) return false;
    std::size_t row = std::size_t(rgba->w) * 4;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.assign(row * std::size_t(rgba->h), 0);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* line = src + std::size_t(rgba->pitch) * std::size_t(y);
        std::copy(line, line + row, out.rgba.begin() + std::ptrdiff_t(row * std::size_t(y)));
    }
    SDL_UnlockSurface(rgba.get());
    return true;
}

}  // namespace sdl
}  // namespace eng
