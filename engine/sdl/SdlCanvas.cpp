// The SDL canvas (engine_sdl): textured quads (rotated and mirrored rectangles through
// SDL_RenderCopyExF, skewed ones as two triangles through SDL_RenderGeometry) and filled
// rectangles, into a window or into memory (the software renderer on a surface).
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/SdlBackend.h"

namespace eng {

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far from perpendicular (as a cosine) a picture's axes may be and still count as a
// rotated rectangle rather than a skew.
constexpr double kSkewTolerance = 1e-4;
// Angles this close to a quarter turn are taken as exact, for the exact quarter-turn copy.
constexpr double kAngleSnapDegrees = 1e-3;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

class SdlCanvas : public platform::Canvas {
public:
    explicit SdlCanvas(SDL_Renderer* r) : r_(r) {}
    ~SdlCanvas() override { forgetAllTextures(); }
    void beginFrame(float scale, const Rect& viewportPixels) override;
    bool drawTexture(const Texture2D& tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                     const Rect* srcPixels, const Color3B& tint) override;
    bool prepareTexture(const Texture2D& tex) override { return upload(tex) != nullptr; }
    void forgetTexture(const Texture2D& tex) override;
    void forgetAllTextures() override;
    void fillDesignArea(const Color3B& c, unsigned char opacity) override;
    void fillRect(const Affine& toWorld, const Rect& local, const Color3B& c, unsigned char opacity) override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path) override;

private:
    /// The SDL texture holding `tex`, made from its pixels the first time; null if it cannot be.
    SDL_Texture* upload(const Texture2D& tex);

    SDL_Renderer* r_;
    float scale_ = 1;
    Rect viewport_;
    std::map<const Texture2D*, SDL_Texture*> uploads_;
};

SDL_Texture* SdlCanvas::upload(const Texture2D& tex) {
    SDL_Texture*& t = uploads_[&tex];
    if (t) return t;
    t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex.getPixelsWide(),
                          tex.getPixelsHigh());
    if (!t) {
        uploads_.erase(&tex);
        log(LOG_ERROR, "engine", "texture cannot be uploaded: %s", SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, tex.getRGBA().data(), tex.getPixelsWide() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void SdlCanvas::forgetTexture(const Texture2D& tex) {
    auto it = uploads_.find(&tex);
    if (it == uploads_.end()) return;
    SDL_DestroyTexture(it->second);
    uploads_.erase(it);
}

void SdlCanvas::forgetAllTextures() {
    for (auto& kv : uploads_) SDL_DestroyTexture(kv.second);
    uploads_.clear();
}

void SdlCanvas::beginFrame(float scale, const Rect& viewportPixels) {
    scale_ = scale;
    viewport_ = viewportPixels;
    SDL_Renderer* r = r_;
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Nothing is drawn over the bars outside the design area.
    SDL_Rect clip = {int(std::lround(viewport_.origin.x)), int(std::lround(viewport_.origin.y)),
                     int(std::lround(viewport_.size.width)), int(std::lround(viewport_.size.height))};
    SDL_RenderSetClipRect(r, &clip);
}

bool SdlCanvas::drawTexture(const Texture2D& tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                            const Rect* srcPixels, const Color3B& tint) {
    SDL_Renderer* r = r_;
    SDL_Texture* t = upload(tex);
    if (!t) return false;
    SDL_SetTextureScaleMode(t, tex.isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);

    float texW = float(tex.getPixelsWide()), texH = float(tex.getPixelsHigh());
    Rect src = srcPixels ? *srcPixels : Rect(0, 0, texW, texH);
    float bottom = viewport_.origin.y + viewport_.size.height;
    auto toPixels = [&](const Vec2& local) {
        Vec2 p = toWorld.apply(local);
        return SDL_FPoint{viewport_.origin.x + p.x * scale_, bottom - p.y * scale_};
    };

    // The picture's axes on screen (pixels, y down): along its rows and down its columns.
    SDL_FPoint topLeft = toPixels(Vec2(0, h)), topRight = toPixels(Vec2(w, h)),
               bottomLeft = toPixels(Vec2(0, 0));
    double rx = topRight.x - topLeft.x, ry = topRight.y - topLeft.y;
    double cx = bottomLeft.x - topLeft.x, cy = bottomLeft.y - topLeft.y;
    double rowLen = std::hypot(rx, ry), colLen = std::hypot(cx, cy);
    if (rowLen < 1e-6 || colLen < 1e-6) return true;  // squashed to nothing

    if (std::fabs(rx * cx + ry * cy) <= kSkewTolerance * rowLen * colLen) {
        // A rotated, scaled (maybe mirrored) rectangle: a rotated copy. The software
        // renderer maps these texel-exact and smooths scaled copies; its triangle path
        // does neither.
        double angle = std::atan2(ry, rx) * 180.0 / kPi;
        double snapped = std::round(angle / 90.0) * 90.0;
        if (std::fabs(angle - snapped) < kAngleSnapDegrees) angle = snapped;
        // Down the columns is +90 degrees from along the rows unless the picture is mirrored.
        double rad = angle * kPi / 180.0;
        double down = -std::sin(rad) * cx + std::cos(rad) * cy;
        SDL_FPoint origin = topLeft;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        if (down < 0) {
            origin = bottomLeft;  // the rectangle is laid from the bottom row, then flipped
            flip = SDL_FLIP_VERTICAL;
        }
        SDL_FRect dst = {origin.x, origin.y, float(rowLen), float(colLen)};
        SDL_FPoint pivot = {0, 0};
        SDL_Rect srcRect = {int(std::lround(src.origin.x)), int(std::lround(src.origin.y)),
                            int(std::lround(src.size.width)), int(std::lround(src.size.height))};
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, opacity);
        SDL_RenderCopyExF(r, t, &srcRect, &dst, angle, &pivot, flip);
        return true;
    }

    // Skewed: two textured triangles.
    float u0 = src.origin.x / texW, u1 = (src.origin.x + src.size.width) / texW;
    float vTop = src.origin.y / texH, vBottom = (src.origin.y + src.size.height) / texH;
    const Vec2 local[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    SDL_Vertex verts[4];
    for (int i = 0; i < 4; ++i) {
        verts[i].position = toPixels(local[i]);
        verts[i].color = SDL_Color{tint.r, tint.g, tint.b, opacity};
        verts[i].tex_coord = uv[i];
    }
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_RenderGeometry(r, t, verts, 4, kQuad, 6);
    return true;
}

void SdlCanvas::fillDesignArea(const Color3B& c, unsigned char opacity) {
    SDL_Renderer* r = r_;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, opacity);
    SDL_FRect area = {viewport_.origin.x, viewport_.origin.y, viewport_.size.width, viewport_.size.height};
    SDL_RenderFillRectF(r, &area);
}

void SdlCanvas::fillRect(const Affine& toWorld, const Rect& local, const Color3B& c, unsigned char opacity) {
    SDL_Renderer* r = r_;
    const float bottom = viewport_.origin.y + viewport_.size.height;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const Vec2 corners[4] = {local.origin, Vec2(local.origin.x + local.size.width, local.origin.y),
                             Vec2(local.origin.x, local.origin.y + local.size.height),
                             Vec2(local.origin.x + local.size.width, local.origin.y + local.size.height)};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toWorld.apply(corners[i]);
        const float x = viewport_.origin.x + p.x * scale_, y = bottom - p.y * scale_;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, opacity);
    SDL_FRect box = {minX, minY, maxX - minX, maxY - minY};
    SDL_RenderFillRectF(r, &box);
}

void SdlCanvas::endFrame() {
    // Presenting is the platform's job (a window swaps, memory does nothing); until then the
    // frame can still be read back for a screenshot.
    SDL_RenderFlush(r_);
}

bool SdlCanvas::saveScreenshot(const std::string& path) {
    SDL_Renderer* r = r_;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> shot(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!shot) return false;
    // Read the whole output, not just the design area.
    SDL_RenderSetClipRect(r, nullptr);
    int rc = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    SDL_Rect clip = {int(std::lround(viewport_.origin.x)), int(std::lround(viewport_.origin.y)),
                     int(std::lround(viewport_.size.width)), int(std::lround(viewport_.size.height))};
    SDL_RenderSetClipRect(r, &clip);
    if (rc != 0) return false;
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        log(LOG_ERROR, "engine", "screenshot cannot be written: %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

namespace sdl {
std::unique_ptr<platform::Canvas> makeCanvas(SDL_Renderer* renderer) { return std::make_unique<SdlCanvas>(renderer); }
}  // namespace sdl

}  // namespace eng
