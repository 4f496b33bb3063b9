// The sound-effect player. Effects are preloaded by name and played fire-and-forget.
#pragma once
#include <map>
#include <string>

namespace eng {

/// Plays short sound effects. Without an audio device (offscreen, tests) it stays silent but
/// still records what was played in the trace.
class SoundEffects {
public:
    static SoundEffects* getInstance();
    /// Loads the file (found through the file utilities) into memory.
    void preloadEffect(const std::string& file);
    bool isPreloaded(const std::string& file) const;
    /// Plays once (or looping). Returns a play id (0 if nothing could play).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    /// The global volume of every effect, 0..1, kept until changed.
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return volume_; }
    /// Opens the audio device; false means silence from then on.
    bool openDevice();
    void closeDevice();
    /// Frees everything loaded and forgets the volume (tests).
    void reset();

private:
    SoundEffects() = default;
    std::map<std::string, void*> chunks_;
    float volume_ = 1.0f;
    bool device_ = false;
};

}  // namespace eng
