// The SDL backend's sound device (engine_sdl): effects through SDL_mixer. Installed apart from
// the rest of the backend, so that a program that never plays sound does not load the mixer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Log.h"
#include "engine/platform/Backend.h"
#include "engine/sdl/SdlBackend.h"

namespace eng {
namespace sdl {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// SDL_mixer counts this in sample frames: 1024 at 44100 Hz is about 23 ms of sound per buffer.
constexpr int kChunkBytes = 1024;

Mix_Chunk* asChunk(void* p) { return static_cast<Mix_Chunk*>(p); }

class SdlAudio : public platform::AudioDevice {
public:
    bool open(int channels) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log(LOG_WARN, "audio", "no audio: %s", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        // On failure the steps already taken are undone in reverse, so a false return leaves
        // nothing for `close` to release.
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
    // The caller owns the returned chunk and gives it back through `free`; `error` is written only
    // on failure.
    void* load(const std::string& path, std::string& error) override {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) error = Mix_GetError();
        return chunk;
    }
    void free(void* sound) override { Mix_FreeChunk(asChunk(sound)); }
    void haltAll() override { Mix_HaltChannel(-1); }
    // Channel -1 asks the mixer for the first free one. The last argument counts repeats: -1 loops
    // until halted, 0 plays once.
    int play(void* sound, bool loop) override { return Mix_PlayChannel(-1, asChunk(sound), loop ? -1 : 0); }
    void setLevel(int channel, float level) override {
        // Clamping matters below zero too, since Mix_Volume takes a negative volume as a query and
        // changes nothing. A level of 0.5 becomes 64 of 128.
        Mix_Volume(channel, int(std::lround(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    void setPanning(int channel, std::uint8_t left, std::uint8_t right) override {
        Mix_SetPanning(channel, left, right);
    }
};

}  // namespace

void installAudio() {
    // Static, so the pointer handed over stays valid after this returns.
    static SdlAudio device;
    platform::installAudio(&device);
}

}  // namespace sdl
}  // namespace eng
