// The SDL backend (engine_sdl): the engine core's platforms, pictures, text, sound and file reads
// through SDL, SDL_image, SDL_ttf and SDL_mixer.
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "SdlFile.h"
#include "SdlText.h"
#include "engine/Log.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Platform.h"

namespace eng {
namespace sdl {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 1024;
constexpr int kBytesPerPixel = 4;

Mix_Chunk* asChunk(void* p) { return static_cast<Mix_Chunk*>(p); }

class SdlAudio : public platform::AudioDevice {
public:
    bool open(int channels) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log(LOG_WARN, "audio", "no audio: %s", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) {
            log(LOG_WARN, "audio", "no audio device, sound is off: %s", Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(channels);
        return true;
    }
    void close() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void* load(const std::string& path, std::string& error) override {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) error = Mix_GetError();
        return chunk;
    }
    void free(void* sound) override { Mix_FreeChunk(asChunk(sound)); }
    void haltAll() override { Mix_HaltChannel(-1); }
    int play(void* sound, bool loop) override { return Mix_PlayChannel(-1, asChunk(sound), loop ? -1 : 0); }
    void setLevel(int channel, float level) override {
        Mix_Volume(channel, int(std::lround(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    void setPanning(int channel, std::uint8_t left, std::uint8_t right) override {
        Mix_SetPanning(channel, left, right);
    }
};

class SdlBackend : public platform::Backend {
public:
    std::unique_ptr<platform::Platform> makeWindowed() override { return sdl::makeWindowed(); }
    std::unique_ptr<platform::Platform> makeOffscreen() override { return sdl::makeOffscreen(); }

    bool decodePicture(const unsigned char* data, std::size_t len, Pixels& out) override {
        out = Pixels();
        if (!data || len == 0 || len > std::size_t(INT32_MAX)) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(data, int(len));
        if (!rw) return false;
        SDL_Surface* decoded = IMG_Load_RW(rw, 1);
        if (!decoded) return false;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!rgba) return false;
        bool ok = false;
        if (SDL_LockSurface(rgba) == 0) {
            ok = rgba->w > 0 && rgba->h > 0;
            if (ok) {
                out.width = rgba->w;
                out.height = rgba->h;
                const std::size_t row = std::size_t(rgba->w) * kBytesPerPixel;
                out.rgba.assign(row * std::size_t(rgba->h), 0);
                const auto* src = static_cast<const uint8_t*>(rgba->pixels);
                for (int y = 0; y < rgba->h; ++y)
                    std::memcpy(out.rgba.data() + row * std::size_t(y),
                                src + std::size_t(rgba->pitch) * std::size_t(y), row);
            }
            SDL_UnlockSurface(rgba);
        }
        SDL_FreeSurface(rgba);
        if (!ok) out = Pixels();
        return ok;
    }

    bool fitText(const platform::TextStyle& style, const std::string& text, int maxPixels,
                 std::string& out) override {
        return sdl::fitText(style, text, maxPixels, out);
    }
    bool renderText(const platform::TextStyle& style, const std::string& text, int wrapPixels, int boxW, int boxH,
                    int maxSide, Pixels& out) override {
        return sdl::renderText(style, text, wrapPixels, boxW, boxH, maxSide, out);
    }

    platform::AudioDevice* audio() override { return &audio_; }

    bool fileExists(const std::string& path) override { return sdlfile::exists(path); }
    bool readFile(const std::string& path, std::vector<unsigned char>& out) override {
        return sdlfile::readAll(path, out);
    }

private:
    SdlAudio audio_;
};

}  // namespace

platform::Backend& backend() {
    static SdlBackend b;
    return b;
}

void install() { platform::install(&backend()); }

}  // namespace sdl
}  // namespace eng
