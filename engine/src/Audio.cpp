// Sound effects on SDL_mixer. Without a device every call still works and is traced, it is
// just silent; preloading then only checks that the file exists.
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace eng {

namespace {
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// SDL_mixer counts this in sample frames, so 1024 at 44100 Hz buffers about 23 ms of sound.
constexpr int kChunkBytes = 1024;

int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

Mix_Chunk* asChunk(void* p) { return static_cast<Mix_Chunk*>(p); }
}  // namespace

SoundEffects* SoundEffects::getInstance() {
    static SoundEffects s;
    return &s;
}

// Each failure undoes the subsystems already started, so a later call can try again from the
// beginning.
bool SoundEffects::openDevice() {
    if (device_) return true;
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
    Mix_AllocateChannels(kMixChannels);
    // Set before applyLevels(), which does nothing while this flag is false.
    device_ = true;
    channelGain_.fill(1.0f);
    applyLevels();
    // Effects preloaded while silent are loaded now.
    for (auto& [file, chunk] : chunks_) {
        if (chunk) continue;
        std::string path = FileUtils::getInstance()->fullPathForFilename(file);
        chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    }
    return true;
}

// Chunks are freed after playback has halted and while the mixer is still open. The names stay in
// the map with null chunks, so the next openDevice() reloads them.
void SoundEffects::closeDevice() {
    if (!device_) return;
    Mix_HaltChannel(-1);
    for (auto& entry : chunks_) {
        if (entry.second) Mix_FreeChunk(asChunk(entry.second));
        entry.second = nullptr;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = false;
}

void SoundEffects::preloadEffect(const std::string& file) {
    auto it = chunks_.find(file);
    // A null entry counts as done only while silent; with a device open the load is tried again.
    if (it != chunks_.end() && (it->second || !device_)) return;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log(LOG_WARN, "audio", "sound effect not found: %s", file.c_str());
        return;
    }
    void* chunk = nullptr;
    if (device_) {
        chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            log(LOG_WARN, "audio", "cannot load %s: %s", file.c_str(), Mix_GetError());
            return;
        }
    }
    chunks_[file] = chunk;
}

bool SoundEffects::isPreloaded(const std::string& file) const {
    return chunks_.count(file) != 0;
}

// Returns the mixer channel plus one, so 0 is free to mean that nothing was started.
unsigned SoundEffects::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                  float gain) {
    (void)pitch;  // SDL_mixer has no pitch control; effects play at their own pitch
    Trace::get().sound(file, volume_);
    if (!device_) return 0;
    auto it = chunks_.find(file);
    if (it == chunks_.end() || !it->second) {
        preloadEffect(file);
        it = chunks_.find(file);
        if (it == chunks_.end() || !it->second) return 0;
    }
    // Channel -1 asks for a free one, and the call fails when all are busy. A loop count of -1
    // repeats without end; 0 plays once.
    int channel = Mix_PlayChannel(-1, asChunk(it->second), loop ? -1 : 0);
    if (channel < 0) return 0;
    // Kept so applyLevels() can recompute this channel when a volume or the mute changes.
    if (channel < kMixChannels) channelGain_[std::size_t(channel)] = gain;
    Mix_Volume(channel, heardLevel(volume_, gain));
    float p = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, and pan 0 leaves
    // both at 255.
    Uint8 left = Uint8(std::lround(255 * std::min(1.0f, 1.0f - p)));
    Uint8 right = Uint8(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    return unsigned(channel) + 1;
}

void SoundEffects::setEffectsVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    applyLevels();
}

void SoundEffects::setPlayerVolume(float v) {
    playerVolume_ = std::clamp(v, 0.0f, 1.0f);
    applyLevels();
}

void SoundEffects::setMuted(bool muted) {
    muted_ = muted;
    applyLevels();
}

// The clamp applies to the product, so volume 0.5 with gain 2 is full level. Muting leaves the
// stored volumes alone, so unmuting brings them back.
int SoundEffects::heardLevel(float volume, float gain) const {
    return muted_ ? 0 : mixVolume(volume * gain * playerVolume_);
}

void SoundEffects::applyLevels() {
    if (!device_) return;
    for (int ch = 0; ch < kMixChannels; ++ch)
        Mix_Volume(ch, heardLevel(volume_, channelGain_[std::size_t(ch)]));
}

// The device stays open, but the names go too, so isPreloaded() is false for every effect
// afterwards.
void SoundEffects::reset() {
    if (device_) Mix_HaltChannel(-1);
    for (auto& entry : chunks_)
        if (entry.second) Mix_FreeChunk(asChunk(entry.second));
    chunks_.clear();
    volume_ = 1.0f;
    playerVolume_ = 1.0f;
    muted_ = false;
    channelGain_.fill(1.0f);
    applyLevels();
}

}  // namespace eng
