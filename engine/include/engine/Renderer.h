// The renderer: draws textured quads and filled rectangles into the view's pixels through the
// platform's canvas. The same code draws into a window and, in the offscreen run, into memory.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

class Node;
class Texture2D;
namespace platform {
class Canvas;
}

class Renderer {
public:
    /// A renderer drawing into `canvas` (the platform's view, which must outlive it), `w` x `h`
    /// pixels.
    Renderer(platform::Canvas& canvas, int w, int h);
    ~Renderer();
    /// Clears the frame to black and sets the design-to-pixel mapping (show-all).
    void beginFrame(float scale, const Rect& viewportPixels);
    /// Draws `tex` (its whole picture, or the sub-rectangle `src` in pixels) as the rectangle
    /// (0, 0)..(w, h) in local points mapped by `toWorld` into design points.
    void drawTexture(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                     const Rect* srcPixels = nullptr);
    /// The same, with the texture's colours multiplied by `tint` (a node's colour).
    void drawTexture(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                     const Rect* srcPixels, const Color3B& tint);
    /// Fills the whole design area with a colour at an opacity (used by fades).
    void fillDesignArea(const Color3B& c, unsigned char opacity);
    /// Fills the screen box of the rectangle `local` (local points mapped by `toWorld` into
    /// design points) with a colour at an opacity (used by the menu focus highlight).
    void fillRect(const Affine& toWorld, const Rect& local, const Color3B& c, unsigned char opacity);
    /// Finishes the frame's drawing. Presenting it is the platform's job; until then the frame
    /// can still be read back by `saveScreenshot`.
    void endFrame();
    /// Writes the current frame as a PNG. False on failure.
    bool saveScreenshot(const std::string& path) const;
    int width() const { return w_; }
    int height() const { return h_; }
    /// Whether the canvas holds an upload of `t` made by this renderer.
    bool holdsUpload(const Texture2D* t) const { return uploads_.count(t) != 0; }
    /// Frees the upload of `t` (a texture going away, or drawn by another renderer).
    void forgetTexture(Texture2D* t);

    /// A window that keeps its last picture: a frame that would draw exactly what the last
    /// drawn frame drew (the same pictures, places, opacities, fills and mapping) is not drawn,
    /// and `frameDrawn()` says so, so that it is not presented either. Off: every frame draws.
    void setSkipUnchangedFrames(bool on);
    /// The next frame is drawn whatever it holds (the window lost its pixels, a screenshot
    /// reads them back).
    void invalidate() { invalid_ = true; }
    /// Whether the last frame reached the canvas.
    bool frameDrawn() const { return drawn_; }

    /// In a window, the pictures of the scene a fade leads to are uploaded during the fade's
    /// first half, a share each frame, instead of all in the frame that first draws them.
    void setPrepareAhead(bool on) { prepareAhead_ = on; }
    bool preparesAhead() const { return prepareAhead_; }
    /// Uploads up to `pixelBudget` pixels' worth of the pictures `scene` would draw that are
    /// decoded and not yet uploaded (at least one), drawing nothing.
    void prepare(Node& scene, long pixelBudget);

private:
    /// One drawing call of a frame, as recorded while frames that repeat are skipped.
    struct Command {
        enum class Kind : unsigned char { Texture, FillArea, FillRect } kind = Kind::Texture;
        Texture2D* tex = nullptr;
        std::uint64_t serial = 0;
        bool smooth = false, hasSrc = false;
        Affine toWorld;
        float w = 0, h = 0;
        Rect src;
        Color3B color;
        unsigned char opacity = 0;
        bool operator==(const Command& o) const;
    };
    void drawNow(Texture2D* tex, const Affine& toWorld, float w, float h, unsigned char opacity,
                 const Rect* srcPixels, const Color3B& tint);
    /// A new command of the frame being recorded.
    Command& record(Command::Kind kind, const Color3B& color, unsigned char opacity);
    void replay();

    platform::Canvas* canvas_;
    int w_, h_;
    std::set<const Texture2D*> uploads_;
    bool skipUnchanged_ = false, invalid_ = true, drawn_ = false;
    bool prepareAhead_ = false;
    /// While `prepare` visits a scene: the pixels it may still upload (-1: not preparing).
    long prepareLeft_ = -1;
    bool preparedOne_ = false;
    float scale_ = 0, lastScale_ = 0;
    Rect viewport_, lastViewport_;
    std::vector<Command> frame_, last_;
};

}  // namespace eng
