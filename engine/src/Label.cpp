// Labels: system-font text rendered with SDL_ttf, and character-atlas text.
#include "engine/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Utf8.h"

namespace eng {

namespace {

// A fallback when fontconfig finds nothing: the Japanese gothic face the game ships with.
const char* const kFallbackFont = "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf";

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

// A resolved font face: its file and whether it lacks the asked-for bold weight.
struct FontFace {
    std::string file;
    bool synthesizeBold = false;
};

// Every request asks for a sans-serif face with Japanese glyphs: the game's texts are partly
// Japanese, and a Latin-only face (what "Arial" matches here) would draw boxes.
FontFace resolveFont(const std::string& name) {
    // Matching fills fontconfig's process-wide defaults (languages, program name, object
    // table), which only FcFini frees: without it they outlive the program, and the leak
    // checker reports them now and then. Registered after fontconfig's first use, so it runs
    // before the checker and after anything else that could still ask.
    static const bool finiAtExit = std::atexit([] { FcFini(); }) == 0;
    (void)finiAtExit;
    static std::map<std::string, FontFace> resolved;
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    bool bold = wantsBold(name);
    FontFace face;
    face.file = kFallbackFont;
    face.synthesizeBold = bold;
    // A configuration of our own, dropped once the name is resolved: no global state kept.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        const char* query = bold ? "sans-serif:bold:lang=ja" : "sans-serif:lang=ja";
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(query));
        if (pat) {
            FcConfigSubstitute(config, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pat, &result);
            if (match) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                    face.file = reinterpret_cast<const char*>(file);
                // A face without a bold weight comes back marked for emboldening (its
                // reported weight is then the asked-for one, not its own).
                FcBool embolden = FcFalse;
                FcChar8* style = nullptr;
                bool boldFace = FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch && style &&
                                std::string(reinterpret_cast<const char*>(style)).find("Bold") != std::string::npos;
                FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
                face.synthesizeBold = bold && (embolden == FcTrue || !boldFace);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pat);
        }
        FcConfigDestroy(config);
    }
    resolved[name] = face;
    return face;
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

// The widest and highest text texture made: about the smallest limit a phone's or a desktop's
// GPU has, so no label fails to upload (and no outside text can take memory without bound).
constexpr int kMaxTexturePixels = 4096;

// The font a label of this face and size draws with at the current content scale.
TTF_Font* labelFont(const std::string& name, float fontSize, float* scaleOut) {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    if (scaleOut) *scaleOut = scale;
    FontFace face = resolveFont(name);
    int pixels = std::max(1, int(std::lround(fontSize * scale)));
    TTF_Font* font = openFont(face.file, pixels);
    if (font) TTF_SetFontStyle(font, face.synthesizeBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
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

// --- Label ----------------------------------------------------------------------------------

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign) {
    auto* l = new Label();
    if (!l->initWithSystemFont(text, font, fontSize, dimensions, hAlign)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                               const Size& dimensions, TextHAlignment hAlign) {
    if (!Sprite::init()) return false;
    text_ = text;
    font_ = font;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    align_ = hAlign;
    render();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

std::string Label::fitWidth(const std::string& text, const std::string& font, float fontSize, float maxWidth) {
    float scale = 1;
    TTF_Font* f = labelFont(font, fontSize, &scale);
    if (!f || text.empty()) return text;
    return fitPixels(f, text, int(std::floor(maxWidth * scale)));
}

void Label::render() {
    Sprite::setTexture(static_cast<Texture2D*>(nullptr));
    if (text_.empty()) {
        if (dimensions_.width > 0 || dimensions_.height > 0) setContentSize(dimensions_);
        return;
    }
    float scale = 1;
    TTF_Font* font = labelFont(font_, fontSize_, &scale);
    if (!font) return;
    int align = align_ == TextHAlignment::CENTER  ? TTF_WRAPPED_ALIGN_CENTER
                : align_ == TextHAlignment::RIGHT ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_LEFT;
    TTF_SetFontWrappedAlign(font, align);
    const SDL_Color white = {255, 255, 255, 255};
    auto wrapPixels = Uint32(std::min(long(kMaxTexturePixels), std::max(0L, std::lround(dimensions_.width * scale))));
    // One unwrapped line wider than a texture may be is cut to fit, with an ellipsis.
    const std::string shown = wrapPixels == 0 ? fitPixels(font, text_, kMaxTexturePixels) : text_;
    SurfacePtr text(TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, wrapPixels));
    if (!text) {
        log(LOG_ERROR, "engine", "text cannot be rendered: %s", TTF_GetError());
        return;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(text.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return;
    // With fixed dimensions the text sits at the top of a box of that size, aligned inside it.
    // The box (and so the texture) is never larger than a texture may be: what lies past it is cut.
    int boxW = std::min(kMaxTexturePixels, dimensions_.width > 0 ? int(std::lround(dimensions_.width * scale)) : rgba->w);
    int boxH = std::min(kMaxTexturePixels, dimensions_.height > 0 ? int(std::lround(dimensions_.height * scale)) : rgba->h);
    if (boxW != rgba->w || boxH != rgba->h) {
        SurfacePtr box(SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_RGBA32));
        if (!box) return;
        SDL_FillRect(box.get(), nullptr, 0);
        int x = align_ == TextHAlignment::CENTER  ? (boxW - rgba->w) / 2
                : align_ == TextHAlignment::RIGHT ? boxW - rgba->w
                                                  : 0;
        SDL_Rect dst = {x, 0, rgba->w, rgba->h};
        SDL_SetSurfaceBlendMode(rgba.get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(rgba.get(), nullptr, box.get(), &dst);
        rgba = std::move(box);
    }
    if (SDL_LockSurface(rgba.get()) != 0) return;
    std::size_t row = std::size_t(rgba->w) * 4;
    std::vector<uint8_t> pixelsRGBA(row * std::size_t(rgba->h));
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* line = src + std::size_t(rgba->pitch) * std::size_t(y);
        std::copy(line, line + row, pixelsRGBA.begin() + std::ptrdiff_t(row * std::size_t(y)));
    }
    SDL_UnlockSurface(rgba.get());
    Image image;
    if (!image.initWithRGBA(rgba->w, rgba->h, pixelsRGBA.data())) return;
    auto* tex = new Texture2D();
    if (tex->initWithImage(&image)) Sprite::setTexture(tex);
    tex->release();  // the sprite holds it now
}

void Label::dumpExtra(JsonWriter& w) const { w.field("text", text_); }

// --- LabelAtlas -----------------------------------------------------------------------------

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
    Texture2D* atlas = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!atlas || itemWidth <= 0 || itemHeight <= 0) return nullptr;
    auto* l = new LabelAtlas();
    l->init();
    l->atlas_ = atlas;
    atlas->retain();
    l->itemW_ = itemWidth;
    l->itemH_ = itemHeight;
    l->start_ = startChar;
    l->setAnchorPoint(Vec2(0, 0));
    l->setString(text);
    l->setContentSize(Size(float(text.size()) * float(itemWidth), float(itemHeight)));
    l->autorelease();
    return l;
}

LabelAtlas::~LabelAtlas() {
    if (atlas_) atlas_->release();
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(float(text_.size()) * float(itemW_), float(itemH_)));
}

void LabelAtlas::draw(Renderer& r, const Affine& toWorld) {
    if (!atlas_) return;
    // Cells are given in points; the atlas holds them at its own pixel density.
    Size content = atlas_->getContentSize();
    float density = content.width > 0 ? float(atlas_->getPixelsWide()) / content.width : 1.0f;
    float cellW = float(itemW_) * density, cellH = float(itemH_) * density;
    int perRow = int(float(atlas_->getPixelsWide()) / cellW);
    int rows = int(float(atlas_->getPixelsHigh()) / cellH);
    if (perRow <= 0 || rows <= 0) return;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        int idx = int(static_cast<unsigned char>(text_[i])) - start_;
        if (idx < 0 || idx >= perRow * rows) continue;  // no cell for it: leave a gap
        Rect src(float(idx % perRow) * cellW, float(idx / perRow) * cellH, cellW, cellH);
        Affine cell;
        cell.tx = double(i) * itemW_;
        r.drawTexture(atlas_, toWorld.concat(cell), float(itemW_), float(itemH_), getOpacity(), &src,
                      getColor());
    }
}

void LabelAtlas::dumpExtra(JsonWriter& w) const { w.field("text", text_); }

}  // namespace eng
