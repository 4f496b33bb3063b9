// Pictures: decoded images, textures made from them, and the cache that shares textures by name.
#pragma once
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Pixels.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

/// A decoded picture in memory: 32-bit RGBA pixels, rows top to bottom.
class Image : public Ref {
public:
    Image() = default;
    /// Decodes PNG (or another format the backend reads) from memory. False if the bytes are no
    /// picture; width and height then stay 0. Pictures from outside go through `PngReader`.
    bool initWithImageData(const unsigned char* data, std::size_t len);
    /// Takes decoded pixels over (e.g. decoded on another thread). False if they are empty or
    /// their size does not match.
    bool initWithPixels(Pixels&& pixels);
    /// Takes `w` x `h` pixels of RGBA bytes (rows top to bottom), e.g. rendered text.
    bool initWithRGBA(int w, int h, const uint8_t* pixels);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getRGBA() const { return rgba_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
};

/// A picture ready to draw. Its content size in points is its pixel size divided by the
/// director's content scale factor at the time it was made.
class Renderer;

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;
    bool initWithImage(const Image* image);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const;
    /// Nearest-neighbour sampling (no smoothing) when drawn scaled.
    void setAliasTexParameters() { smooth_ = false; }
    void setAntiAliasTexParameters() { smooth_ = true; }
    bool isSmooth() const { return smooth_; }
    /// The file it was read from (resolved), or "" for a picture from memory.
    const std::string& getPath() const { return path_; }
    /// The file name it was loaded from (bare, as asked for), or "" for a picture from memory.
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    /// The pixels; waits for them when they are still being decoded in the background.
    const std::vector<uint8_t>& getRGBA() const;
    /// Whether `getRGBA` would return at once (the background decode, if any, is done).
    bool pixelsReady() const;
    /// Whether a renderer's canvas holds an upload of it.
    bool isUploaded() const { return uploadedTo_ != nullptr; }
    /// Names this texture's content among all the textures of the run: a texture made again
    /// (or another one at the same address) has another, so a frame can be told from the last.
    std::uint64_t contentSerial() const { return serial_; }

private:
    friend class Renderer;
    /// The renderer whose canvas holds an upload of this texture, if any.
    Renderer* uploadedTo_ = nullptr;
    int width_ = 0, height_ = 0;
    float scale_ = 1.0f;
    bool smooth_ = true;
    std::uint64_t serial_ = 0;
    std::string name_;
    std::string path_;
    // The file search's generation when `path_` was last found for `name_`.
    unsigned searchGeneration_ = 0;
    friend class TextureCache;
    /// Takes the size from the file's header; the pixels come from `decoding` on first use.
    void initDecoding(int w, int h, std::future<Pixels> decoding);
    void setSize(int w, int h);
    mutable std::vector<uint8_t> rgba_;
    // Pixels still being decoded off the main thread (windowed runs only).
    mutable std::future<Pixels> decoding_;
};

/// Shares textures by file name for the life of the director.
class TextureCache {
public:
    /// The texture for `file` (looked up through the file utilities' search paths), loaded on
    /// first use and kept; loaded anew once the search finds another file for the name (another
    /// picture set), those still drawn keeping the one they have. Null (and one log line naming the file) if it is missing or cannot
    /// be decoded.
    Texture2D* addImage(const std::string& file);
    /// A texture from a decoded image, cached under `key`.
    Texture2D* addImage(Image* image, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    /// Frees every texture that only the cache still holds (the director calls it when a
    /// scene change completes, so pictures of scenes that are gone do not pile up).
    void removeUnusedTextures();
    void removeAllTextures();
    ~TextureCache();
    /// Whether PNG files are decoded on a worker thread, the texture taking its size from the
    /// file's header at once and its pixels when first drawn: a windowed run builds a scene
    /// during a fade without a long frame. Offscreen runs decode in place. Turned off, it
    /// finishes the decodes asked for and ends the worker thread.
    static void setDecodeInBackground(bool on);

private:
    static bool decodeInBackground_;
    std::map<std::string, Texture2D*> textures_;
};

}  // namespace eng
