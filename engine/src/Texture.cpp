// Images (decoded by the backend), textures and the texture cache.
#include "engine/Texture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/platform/Backend.h"

namespace eng {

namespace {
// Turns encoded or raw pictures into four-byte pixels, wraps them in textures and shares the
// textures by key. A file travels from the cache's path lookup through Image's decoding into
// Texture2D, which takes over size and pixels and fixes its scale at that moment. The cache owns
// one reference to each stored texture and returns plain pointers, so a caller that keeps one must
// retain it.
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
    // The buffer must match the size exactly: 2 x 3 pixels need 24 bytes. The sign checks come
    // first, since a negative size would turn huge when cast.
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
    setSize(image->getWidth(), image->getHeight());
    rgba_ = image->getRGBA();
    return true;
}

void Texture2D::initDecoding(int w, int h, std::future<Pixels> decoding) {
    setSize(w, h);
    decoding_ = std::move(decoding);
}

void Texture2D::setSize(int w, int h) {
    static std::atomic<std::uint64_t> serials{0};
    serial_ = ++serials;
    if (uploadedTo_) uploadedTo_->forgetTexture(this);  // the upload holds the old pixels
    width_ = w;
    height_ = h;
    float s = Director::getInstance()->getContentScaleFactor();
    scale_ = s > 0 ? s : 1.0f;
}

const std::vector<uint8_t>& Texture2D::getRGBA() const {
    if (decoding_.valid()) {
        Pixels p = decoding_.get();
        const std::size_t bytes = std::size_t(width_) * std::size_t(height_) * kBytesPerPixel;
        if (p.width == width_ && p.height == height_ && p.rgba.size() == bytes) {
            rgba_ = std::move(p.rgba);
        } else {
            // The header promised a picture the rest of the file does not hold: it stays blank.
            log(LOG_ERROR, "engine", "picture cannot be decoded: %s", name_.c_str());
            rgba_.assign(bytes, 0);
        }
    }
    return rgba_;
}

bool Texture2D::pixelsReady() const {
    return !decoding_.valid() || decoding_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Size in design units: 200 pixels at scale 2 give 100. The scale is above zero after
// initWithImage, so the division holds.
Size Texture2D::getContentSize() const { return Size(float(width_) / scale_, float(height_) / scale_); }

// --- TextureCache ---------------------------------------------------------------------------

namespace {
// The largest picture file read from the resources: the game's largest is about 0.2 MB.
constexpr long long kMaxPictureFileBytes = 32LL * 1024 * 1024;
// The worker's niceness: on a busy or single core the frames the fade draws come first, and the
// decode takes the time between them.
constexpr int kDecodeNiceness = 19;
// A side longer than this in a PNG header is no picture of ours: it is decoded in place, where
// a failure is reported at once.
constexpr uint32_t kMaxBackgroundSide = 8192;

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

/// The size a PNG file's header gives (its signature, then the IHDR chunk), or false.
bool pngHeaderSize(const std::vector<unsigned char>& bytes, int& w, int& h) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    constexpr std::size_t kWidthAt = 16, kHeightAt = 20, kHeaderEnd = 24, kChunkTypeAt = 12;
    if (bytes.size() < kHeaderEnd) return false;
    if (std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) return false;
    if (std::memcmp(bytes.data() + kChunkTypeAt, "IHDR", 4) != 0) return false;
    const uint32_t pw = bigEndian32(bytes.data() + kWidthAt), ph = bigEndian32(bytes.data() + kHeightAt);
    if (pw == 0 || ph == 0 || pw > kMaxBackgroundSide || ph > kMaxBackgroundSide) return false;
    w = int(pw);
    h = int(ph);
    return true;
}

/// The one long-lived thread that decodes the pictures of windowed runs, in the order they are
/// asked for, at the lowest priority. A thread made for each picture cost the main thread about
/// 0.14 ms a picture, 3 ms for the fifty pictures of a round built in one frame.
class DecodeWorker {
public:
    static DecodeWorker& get() {
        static DecodeWorker w;
        return w;
    }
    ~DecodeWorker() { stop(); }
    /// Queues `job`; where no thread can be made it runs at once, here.
    void submit(std::packaged_task<Pixels()> job) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { loop(); });
            } catch (const std::system_error&) {
                lock.unlock();
                job();
                return;
            }
        }
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }
    /// Finishes every queued decode, then ends the thread (the next picture starts it again).
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }

private:
    DecodeWorker() = default;
    void loop() {
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), kDecodeNiceness);  // this thread only
        for (;;) {
            std::packaged_task<Pixels()> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) break;  // stopping, with nothing left to decode
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
        if (platform::Backend* backend = platform::installed()) backend->workerThreadEnds();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<Pixels()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};
}  // namespace

bool TextureCache::decodeInBackground_ = false;

void TextureCache::setDecodeInBackground(bool on) {
    decodeInBackground_ = on;
    // Off: the decodes asked for are finished and the worker ends (a run that is shutting down
    // leaves no thread behind).
    if (!on) DecodeWorker::get().stop();
}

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
    std::vector<unsigned char> bytes = FileUtils::readFile(path);
    auto* tex = new Texture2D();
    int w = 0, h = 0;
    platform::Backend* backend = platform::installed();
    if (decodeInBackground_ && backend && pngHeaderSize(bytes, w, h)) {
        std::packaged_task<Pixels()> decode([backend, bytes = std::move(bytes)] {
            Pixels pixels;
            backend->decodePicture(bytes.data(), bytes.size(), pixels);
            return pixels;
        });
        tex->initDecoding(w, h, decode.get_future());
        DecodeWorker::get().submit(std::move(decode));
    } else {
        Image image;
        if (!image.initWithImageData(bytes.data(), bytes.size())) {
            log(LOG_ERROR, "engine", "picture cannot be decoded: %s", file.c_str());
            tex->release();
            return nullptr;
        }
        tex->initWithImage(&image);
    }
    tex->setName(file);
    tex->path_ = path;
    tex->searchGeneration_ = fu->searchGeneration();
    textures_[file] = tex;  // the cache keeps the creation reference
    return tex;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = textures_.find(key);
    // An existing key wins: the given image is then ignored, even if it differs.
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
        // A count of 1 means that only the cache still holds the texture.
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
    // The map is emptied before the releases, so no entry in it points to a texture already
    // destroyed.
    old.swap(textures_);
    for (auto& kv : old) kv.second->release();
}

TextureCache::~TextureCache() { removeAllTextures(); }

}  // namespace eng
