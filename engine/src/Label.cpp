// Labels: system-font text drawn by the backend (engine_sdl: SDL_ttf), and character-atlas text.
#include "engine/Label.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "engine/platform/Backend.h"

namespace eng {

namespace {

// The widest and highest text texture made: about the smallest limit a phone's or a desktop's
// GPU has, so no label fails to upload (and no outside text can take memory without bound).
constexpr int kMaxTexturePixels = 4096;

std::string& fontFile() {
    static std::string file = "fonts/ipag.ttf";
    return file;
}

// The font file found through the file utilities' search ("" and one log line if missing).
std::string fontFilePath() {
    static std::string missing;
    std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile());
    if (path.empty() && missing != fontFile()) {
        missing = fontFile();
        log(LOG_ERROR, "engine", "font not found: %s", fontFile().c_str());
    }
    return path;
}

// The backend's description of a label of this face and size at the current content scale.
platform::TextStyle textStyle(const std::string& name, float fontSize, TextHAlignment align, float* scaleOut) {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    if (scaleOut) *scaleOut = scale;
    platform::TextStyle style;
    style.font = name;
    style.file = fontFilePath();
    style.pixels = std::max(1, int(std::lround(fontSize * scale)));
    style.align = align == TextHAlignment::CENTER  ? platform::TextAlign::Center
                  : align == TextHAlignment::RIGHT ? platform::TextAlign::Right
                                                   : platform::TextAlign::Left;
    return style;
}

}  // namespace

// --- Label ----------------------------------------------------------------------------------

void Label::setFontFile(const std::string& file) { fontFile() = file; }

const std::string& Label::getFontFile() { return fontFile(); }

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
    const platform::TextStyle style = textStyle(font, fontSize, TextHAlignment::LEFT, &scale);
    platform::Backend* backend = platform::installed();
    std::string fitted;
    if (!backend || !backend->fitText(style, text, int(std::floor(maxWidth * scale)), fitted) || text.empty())
        return text;
    return fitted;
}

void Label::render() {
    Sprite::setTexture(static_cast<Texture2D*>(nullptr));
    if (text_.empty()) {
        if (dimensions_.width > 0 || dimensions_.height > 0) setContentSize(dimensions_);
        return;
    }
    platform::Backend* backend = platform::installed();
    if (!backend) return;
    float scale = 1;
    const platform::TextStyle style = textStyle(font_, fontSize_, align_, &scale);
    const int wrapPixels =
        int(std::min(long(kMaxTexturePixels), std::max(0L, std::lround(dimensions_.width * scale))));
    // One unwrapped line wider than a texture may be is cut to fit, with an ellipsis.
    std::string shown = text_;
    if (wrapPixels == 0 && !backend->fitText(style, text_, kMaxTexturePixels, shown)) return;
    const int boxW = dimensions_.width > 0 ? int(std::lround(dimensions_.width * scale)) : 0;
    const int boxH = dimensions_.height > 0 ? int(std::lround(dimensions_.height * scale)) : 0;
    Pixels pixels;
    if (!backend->renderText(style, shown, wrapPixels, boxW, boxH, kMaxTexturePixels, pixels)) return;
    Image image;
    if (!image.initWithPixels(std::move(pixels))) return;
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
