// Text: labels drawn with the app's font file, and labels drawn from a character atlas picture.
#pragma once
#include <string>

#include "engine/Sprite.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };

/// A line of text drawn with the app's font: every font name draws with one font file shipped
/// with the resources (`setFontFile`; by default "fonts/ipag.ttf", IPAGothic, a sans-serif with
/// Japanese glyphs), and a name with "Bold" in it ("Arial-BoldMT") draws it emboldened; the name
/// picks nothing else. Text is UTF-8. Centre anchor; content size is the rendered text's size.
/// The texture is at most 4096 pixels a side: a longer line is cut with an ellipsis, a box
/// larger than that is cut at its edge.
class Label : public Sprite {
public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlign = TextHAlignment::LEFT);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void dumpExtra(JsonWriter& w) const override;
    /// `text` unchanged if one line of it in this font is at most `maxWidth` points wide, else
    /// its longest start (cut between characters) that fits with an ellipsis after it.
    static std::string fitWidth(const std::string& text, const std::string& font, float fontSize, float maxWidth);
    /// The font file every label draws with, found like any resource (kept for the process).
    static void setFontFile(const std::string& file);
    static const std::string& getFontFile();

protected:
    Label() = default;
    bool initWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign);

private:
    void render();
    std::string text_, font_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment align_ = TextHAlignment::LEFT;
};

/// Text drawn from a picture holding equal cells in one row, the first showing the character
/// `startChar` and each next cell the next character code. Cell sizes are in points. Anchor
/// (0, 0) by default; content size is (cells × itemWidth, itemHeight).
class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, int startChar);
    ~LabelAtlas() override;
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void draw(Renderer& r, const Affine& toWorld) override;
    void dumpExtra(JsonWriter& w) const override;

protected:
    LabelAtlas() = default;

private:
    Texture2D* atlas_ = nullptr;
    std::string text_;
    int itemW_ = 0, itemH_ = 0, start_ = 0;
};

}  // namespace eng
