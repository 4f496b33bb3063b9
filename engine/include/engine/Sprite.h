// Sprites: nodes that show a picture.
#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace eng {

/// A node that draws one texture (or nothing). The default anchor is the centre (0.5, 0.5);
/// the content size is the texture's content size.
class Sprite : public Node {
public:
    /// A sprite without a picture (content size 0).
    static Sprite* create();
    /// A sprite of the picture `file`; null if the picture cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* tex);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(Texture2D* tex);
    ~Sprite() override;

    /// Shows another picture; the content size follows it. Null shows nothing.
    virtual void setTexture(Texture2D* tex);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_; }

    void draw(Renderer& r, const Affine& toWorld) override;
    void dumpExtra(JsonWriter& w) const override;

protected:
    Sprite();

private:
    Texture2D* texture_ = nullptr;
};

}  // namespace eng
