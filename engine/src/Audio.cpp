// Sound effects on the backend's audio device (engine_sdl: SDL_mixer). Without a device every
// call still works and is traced, it is just silent; preloading then only checks that the
// file exists.
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "engine/platform/Backend.h"

namespace eng {

namespace {
platform::AudioDevice* device() { return platform::installedAudio(); }
}  // namespace

SoundEffects* SoundEffects::getInstance() {
    static SoundEffects s;
    return &s;
}

// Returns true at once when already open. On failure the effects stay silent and a later call may
// try again.
bool SoundEffects::openDevice() {
    if (device_) return true;
    platform::AudioDevice* dev = device();
    if (!dev) {
        log(LOG_WARN, "audio", "no audio: no audio backend");
        return false;
    }
    if (!dev->open(kMixChannels)) return false;
    // Set before `applyLevels`, which does nothing while this is false.
    device_ = true;
    channelGain_.fill(1.0f);
    applyLevels();
    // Effects preloaded while silent are loaded now.
    for (auto& [file, chunk] : chunks_) {
        if (chunk) continue;
        std::string path = FileUtils::getInstance()->fullPathForFilename(file);
        std::string error;
        chunk = path.empty() ? nullptr : dev->load(path, error);
    }
    return true;
}

// Playback halts before the sounds are freed, since a channel could still be reading them. The
// file names stay with null chunks, so that `openDevice` loads them again.
void SoundEffects::closeDevice() {
    if (!device_) return;
    platform::AudioDevice* dev = device();
    dev->haltAll();
    for (auto& entry : chunks_) {
        if (entry.second) dev->free(entry.second);
        entry.second = nullptr;
    }
    dev->close();
    device_ = false;
}

void SoundEffects::preloadEffect(const std::string& file) {
    auto it = chunks_.find(file);
    // A null chunk is enough while silent, but with a device it means the sound still has to be
    // loaded.
    if (it != chunks_.end() && (it->second || !device_)) return;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log(LOG_WARN, "audio", "sound effect not found: %s", file.c_str());
        return;
    }
    void* chunk = nullptr;
    if (device_) {
        std::string error;
        chunk = device()->load(path, error);
        if (!chunk) {
            log(LOG_WARN, "audio", "cannot load %s: %s", file.c_str(), error.c_str());
            return;
        }
    }
    chunks_[file] = chunk;
}

// Also true for a file preloaded without a device, whose chunk is null.
bool SoundEffects::isPreloaded(const std::string& file) const {
    return chunks_.count(file) != 0;
}

// Returns the channel plus one, so that 0 can mean nothing is playing. The sound is traced first,
// with or without a device. An effect not yet loaded is loaded here, on its first play.
unsigned SoundEffects::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                  float gain) {
    (void)pitch;  // the device has no pitch control; effects play at their own pitch
    Trace::get().sound(file, volume_);
    if (!device_) return 0;
    auto it = chunks_.find(file);
    if (it == chunks_.end() || !it->second) {
        preloadEffect(file);
        it = chunks_.find(file);
        if (it == chunks_.end() || !it->second) return 0;
    }
    platform::AudioDevice* dev = device();
    int channel = dev->play(it->second, loop);
    if (channel < 0) return 0;
    // Remembered so that `applyLevels` can work out this channel's level again when a volume or
    // the mute changes.
    if (channel < kMixChannels) channelGain_[std::size_t(channel)] = gain;
    dev->setLevel(channel, heardLevel(volume_, gain));
    float p = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the side turned away from: a pan of 0.5 gives left 128 and right 255,
    // and 0 leaves both at 255.
    auto left = std::uint8_t(std::lround(255 * std::min(1.0f, 1.0f - p)));
    auto right = std::uint8_t(std::lround(255 * std::min(1.0f, 1.0f + p)));
    dev->setPanning(channel, left, right);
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

// The three factors multiply: volume 0.5, gain 0.8 and player volume 0.5 give 0.2. A gain above 1
// can make up for a low volume, but the product stops at 1.
float SoundEffects::heardLevel(float volume, float gain) const {
    return muted_ ? 0.0f : std::clamp(volume * gain * playerVolume_, 0.0f, 1.0f);
}

void SoundEffects::applyLevels() {
    if (!device_) return;
    platform::AudioDevice* dev = device();
    for (int ch = 0; ch < kMixChannels; ++ch) dev->setLevel(ch, heardLevel(volume_, channelGain_[std::size_t(ch)]));
}

// Forgets the file names too, unlike `closeDevice`, and leaves the device open. Chunks are
// non-null only while it is open, so freeing them needs no test of its own.
void SoundEffects::reset() {
    if (device_) device()->haltAll();
    for (auto& entry : chunks_)
        if (entry.second) device()->free(entry.second);
    chunks_.clear();
    volume_ = 1.0f;
    playerVolume_ = 1.0f;
    muted_ = false;
    channelGain_.fill(1.0f);
    applyLevels();
}

}  // namespace eng
