// Renderer: hands the frame's quads and rectangles to the platform's canvas and keeps track of
// which textures the canvas holds, so that a texture and its renderer may go in either order.
#include "engine/Renderer.h"

#include "engine/Texture.h"
#include "engine/platform/Platform.h"

namespace eng {

Renderer::Renderer(platform::Canvas& canvas, int w, int h) : canvas_(&canvas), w_(w), h_(h) {}

Renderer::~Renderer() {
    for (const Texture2D* t : uploads_) {
        canvas_->forgetTexture(*t);
        const_cast<Texture2D*>(t)->uploadedTo_ = nullptr;
    }
}

void Renderer::forgetTexture(Texture2D* t) {
    if (!t || t->uploadedTo_ != this) return;
    canvas_->forgetTexture(*t);
    t->uploadedTo_ = nullptr;
    uploads_.erase(t);
}

void Renderer::beginFrame(float scale, const Rect& viewportPixels) { canvas_->beginFrame(scale, viewportPixels); }

void Renderer::drawTexture(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                           const Rect* srcPixels) {
    drawTexture(tex, toWorld, w, h, opacity, srcPixels, Color3B::WHITE);
}

void Renderer::drawTexture(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                           const Rect* srcPixels, const Color3B& tint) {
    if (!tex || opacity == 0 || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) return;
    if (tex->uploadedTo_ && tex->uploadedTo_ != this) tex->uploadedTo_->forgetTexture(tex);
    if (canvas_->drawTexture(*tex, toWorld, w, h, opacity, srcPixels, tint) && !tex->uploadedTo_) {
        tex->uploadedTo_ = this;
        uploads_.insert(tex);
    }
}

void Renderer::fillDesignArea(const Color3B& c, unsigned char opacity) {
    if (opacity != 0) canvas_->fillDesignArea(c, opacity);
}

void Renderer::fillRect(const Affine& toWorld, const Rect& local, const Color3B& c, unsigned char opacity) {
    if (opacity != 0) canvas_->fillRect(toWorld, local, c, opacity);
}

void Renderer::endFrame() { canvas_->endFrame(); }

bool Renderer::saveScreenshot(const std::string& path) const { return canvas_->saveScreenshot(path); }

}  // namespace eng
