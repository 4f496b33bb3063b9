// Renderer: hands the frame's quads and rectangles to the platform's canvas and keeps track of
// which textures the canvas holds, so that a texture and its renderer may go in either order.
// In a window it may first record a frame's calls and hand them over only when they differ
// from the last frame drawn: a still screen then costs no drawing and no presenting.
#include "engine/Renderer.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/platform/Platform.h"

namespace eng {

Renderer::Renderer(platform::Canvas& canvas, int w, int h) : canvas_(&canvas), w_(w), h_(h) {}

// A texture can outlive its renderer, and its destructor and setSize call forgetTexture through
// uploadedTo_. Clearing that pointer here keeps them from reaching a destroyed renderer.
Renderer::~Renderer() {
    for (const Texture2D* t : uploads_) {
        canvas_->forgetTexture(*t);
        const_cast<Texture2D*>(t)->uploadedTo_ = nullptr;
    }
}

// A texture uploaded elsewhere is ignored, so uploads_ holds exactly the textures whose
// uploadedTo_ is this renderer.
void Renderer::forgetTexture(Texture2D* t) {
    if (!t || t->uploadedTo_ != this) return;
    canvas_->forgetTexture(*t);
    t->uploadedTo_ = nullptr;
    uploads_.erase(t);
}

namespace {

bool sameRect(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

bool sameAffine(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

}  // namespace

// The serial catches what the pointer cannot: a texture given a new size or picture, or a new one
// at a freed address, has another serial. Textures are compared by address and never dereferenced,
// so last_ may name ones already destroyed.
bool Renderer::Command::operator==(const Command& o) const {
    return kind == o.kind && tex == o.tex && serial == o.serial && smooth == o.smooth && hasSrc == o.hasSrc &&
           sameAffine(toWorld, o.toWorld) && w == o.w && h == o.h && (!hasSrc || sameRect(src, o.src)) &&
           color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && opacity == o.opacity;
}

// Call it between frames: beginFrame and endFrame both test the flag, and a change between them
// would leave the canvas calls unpaired. Marking the last frame invalid forces the next recorded
// one to be drawn.
void Renderer::setSkipUnchangedFrames(bool on) {
    skipUnchanged_ = on;
    invalid_ = true;
    last_.clear();
}

void Renderer::beginFrame(float scale, const Rect& viewportPixels) {
    drawn_ = !skipUnchanged_;
    if (!skipUnchanged_) {
        canvas_->beginFrame(scale, viewportPixels);
        return;
    }
    scale_ = scale;
    viewport_ = viewportPixels;
    frame_.clear();
}

void Renderer::drawTexture(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                           const Rect* srcPixels) {
    drawTexture(tex, toWorld, w, h, opacity, srcPixels, Color3B::WHITE);
}

// Walks the scene as a draw would, but a prepareLeft_ of zero or more turns drawTexture into an
// upload and the fills into nothing. The budget must not be negative, since -1 means normal
// drawing.
void Renderer::prepare(Node& scene, long pixelBudget) {
    prepareLeft_ = pixelBudget;
    preparedOne_ = false;
    scene.visit(*this, Affine(), true);
    prepareLeft_ = -1;
}

void Renderer::drawTexture(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                           const Rect* srcPixels, const Color3B& tint) {
    if (!tex || tex->getPixelsWide() <= 0 || tex->getPixelsHigh() <= 0) return;
    if (prepareLeft_ >= 0) {
        // Preparing: an upload ahead, while the budget lasts, of a picture whose pixels are in.
        const long pixels = long(tex->getPixelsWide()) * tex->getPixelsHigh();
        // The first upload ignores the budget, so a picture larger than it still gets its turn.
        // With 100000 pixels, a 300x300 picture leaves 10000; a 200x200 one is then passed over,
        // yet a 64x64 one still fits. Pictures still decoding are skipped because reading them
        // would block.
        if (tex->uploadedTo_ == this || !tex->pixelsReady() || (preparedOne_ && pixels > prepareLeft_)) return;
        if (tex->uploadedTo_) tex->uploadedTo_->forgetTexture(tex);
        if (canvas_->prepareTexture(*tex)) {
            tex->uploadedTo_ = this;
            uploads_.insert(tex);
        }
        // Stopping at zero matters: a negative rest would switch the remaining walk to real
        // drawing.
        prepareLeft_ = std::max(0L, prepareLeft_ - pixels);
        preparedOne_ = true;
        return;
    }
    if (opacity == 0) return;
    if (!skipUnchanged_) {
        drawNow(tex, toWorld, w, h, opacity, srcPixels, tint);
        return;
    }
    Command& c = record(Command::Kind::Texture, tint, opacity);
    c.tex = tex;
    c.serial = tex->contentSerial();
    c.smooth = tex->isSmooth();
    c.hasSrc = srcPixels != nullptr;
    // The rectangle is copied because the caller's may be gone by the time endFrame replays the
    // command.
    if (srcPixels) c.src = *srcPixels;
    c.toWorld = toWorld;
    c.w = w;
    c.h = h;
}

// The reference is good only until the next record, which may move the stored commands.
Renderer::Command& Renderer::record(Command::Kind kind, const Color3B& color, unsigned char opacity) {
    frame_.emplace_back();
    Command& c = frame_.back();
    c.kind = kind;
    c.color = color;
    c.opacity = opacity;
    return c;
}

void Renderer::drawNow(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                       const Rect* srcPixels, const Color3B& tint) {
    // A texture remembers one renderer only, so the former one drops its upload before this canvas
    // takes the texture.
    if (tex->uploadedTo_ && tex->uploadedTo_ != this) tex->uploadedTo_->forgetTexture(tex);
    if (canvas_->drawTexture(*tex, toWorld, w, h, opacity, srcPixels, tint) && !tex->uploadedTo_) {
        tex->uploadedTo_ = this;
        uploads_.insert(tex);
    }
}

void Renderer::fillDesignArea(const Color3B& c, unsigned char opacity) {
    if (opacity == 0 || prepareLeft_ >= 0) return;
    if (!skipUnchanged_) {
        canvas_->fillDesignArea(c, opacity);
        return;
    }
    record(Command::Kind::FillArea, c, opacity);
}

void Renderer::fillRect(const Affine& toWorld, const Rect& local, const Color3B& c, unsigned char opacity) {
    if (opacity == 0 || prepareLeft_ >= 0) return;
    if (!skipUnchanged_) {
        canvas_->fillRect(toWorld, local, c, opacity);
        return;
    }
    Command& cmd = record(Command::Kind::FillRect, c, opacity);
    cmd.toWorld = toWorld;
    // Without this flag the comparison would skip src, and a rectangle that changed only its local
    // box would count as unchanged.
    cmd.hasSrc = true;
    cmd.src = local;
}

void Renderer::endFrame() {
    if (!skipUnchanged_) {
        canvas_->endFrame();
        return;
    }
    const bool same = !invalid_ && scale_ == lastScale_ && sameRect(viewport_, lastViewport_) && frame_ == last_;
    if (same) return;  // the window still shows this frame
    replay();
    invalid_ = false;
    drawn_ = true;
    lastScale_ = scale_;
    lastViewport_ = viewport_;
    // The drawn commands become the reference for the next comparison; the older list left in
    // frame_ is cleared by the next beginFrame.
    last_.swap(frame_);
}

void Renderer::replay() {
    canvas_->beginFrame(scale_, viewport_);
    for (const Command& c : frame_) {
        switch (c.kind) {
            case Command::Kind::Texture:
                drawNow(c.tex, c.toWorld, c.w, c.h, c.opacity, c.hasSrc ? &c.src : nullptr, c.color);
                break;
            case Command::Kind::FillArea: canvas_->fillDesignArea(c.color, c.opacity); break;
            case Command::Kind::FillRect: canvas_->fillRect(c.toWorld, c.src, c.color, c.opacity); break;
        }
    }
    canvas_->endFrame();
}

bool Renderer::saveScreenshot(const std::string& path) const { return canvas_->saveScreenshot(path); }

}  // namespace eng
