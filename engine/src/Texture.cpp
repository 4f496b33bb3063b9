// Images (decoded by the backend), textures and the texture cache.
#include "engine/Texture.h"

#include <sys/stat.h>

#include <utility>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/platform/Backend.h"

namespace eng {

namespace {
constexpr int kBytesPerPixel = 4;
}

// --- Image ----------------------------------------------------------------------------------

bool Image::initWithImageData(const unsigned char* data, std::size_t len) {
    width_ = height_ = 0;
    rgba_.clear();
    platform::Backend* backend = platform::installed();
    Pixels pixels;
    if (!backend || !backend->decodePicture(data, len, pixels)) return false;
    return initWithPixels(std::move(pixels));
}

bool Image::initWithPixels(Pixels&& pixels) {
    const bool fits = pixels.width > 0 && pixels.height > 0 &&
                      pixels.rgba.size() == std::size_t(pixels.width) * std::size_t(pixels.height) * kBytesPerPixel;
    if (!fits) {
        width_ = height_ = 0;
        rgba_.clear();
        return false;
    }
    width_ = pixels.width;
    height_ = pixels.height;
    rgba_ = std::move(pixels.rgba);
    pixels = Pixels();
    return true;
}

bool Image::initWithRGBA(int w, int h, const uint8_t* pixels) {
    if (w <= 0 || h <= 0) {
        width_ = height_ = 0;
        rgba_.clear();
        return false;
    }
    width_ = w;
    height_ = h;
    std::size_t n = std::size_t(w) * std::size_t(h) * kBytesPerPixel;
    if (pixels)
        rgba_.assign(pixels, pixels + n);
    else
        rgba_.assign(n, 0);
    return true;
}

// --- Texture2D ------------------------------------------------------------------------------

Texture2D::~Texture2D() {
    if (uploadedTo_) uploadedTo_->forgetTexture(this);
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return false;
    width_ = image->getWidth();
    height_ = image->getHeight();
    rgba_ = image->getRGBA();
    float s = Director::getInstance()->getContentScaleFactor();
    scale_ = s > 0 ? s : 1.0f;
    return true;
}

Size Texture2D::getContentSize() const { return Size(float(width_) / scale_, float(height_) / scale_); }

// --- TextureCache ---------------------------------------------------------------------------

namespace {
// The largest picture file read from the resources: the game's largest is about 0.2 MB.
constexpr long long kMaxPictureFileBytes = 32LL * 1024 * 1024;
}  // namespace

Texture2D* TextureCache::addImage(const std::string& file) {
    FileUtils* fu = FileUtils::getInstance();
    auto it = textures_.find(file);
    if (it != textures_.end()) {
        Texture2D* cached = it->second;
        if (cached->searchGeneration_ == fu->searchGeneration()) return cached;
        if (fu->fullPathForFilename(file) == cached->path_) {
            cached->searchGeneration_ = fu->searchGeneration();
            return cached;
        }
        // The name is another file now: the sprites that hold the old picture keep it.
        cached->release();
        textures_.erase(it);
    }
    std::string path = fu->fullPathForFilename(file);
    if (path.empty()) {
        log(LOG_ERROR, "engine", "picture not found: %s", file.c_str());
        return nullptr;
    }
    // A picture file far larger than any real one (a sparse file, a link to a device) is not
    // read into memory.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && st.st_size > kMaxPictureFileBytes) {
        log(LOG_ERROR, "engine", "picture too large: %s (%lld bytes, at most %lld)", file.c_str(),
            static_cast<long long>(st.st_size), static_cast<long long>(kMaxPictureFileBytes));
        return nullptr;
    }
    // `path` is the resolved file: read it as it is, never look it up a second time.
    const std::vector<unsigned char> bytes = FileUtils::readFile(path);
    Image image;
    if (!image.initWithImageData(bytes.data(), bytes.size())) {
        log(LOG_ERROR, "engine", "picture cannot be decoded: %s", file.c_str());
        return nullptr;
    }
    auto* tex = new Texture2D();
    tex->initWithImage(&image);
    tex->setName(file);
    tex->path_ = path;
    tex->searchGeneration_ = fu->searchGeneration();
    textures_[file] = tex;  // the cache keeps the creation reference
    return tex;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    auto* tex = new Texture2D();
    if (!tex->initWithImage(image)) {
        tex->release();
        log(LOG_ERROR, "engine", "picture cannot be made into a texture: %s", key.c_str());
        return nullptr;
    }
    textures_[key] = tex;
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> old;
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
}

TextureCache::~TextureCache() { removeAllTextures(); }

}  // namespace eng
