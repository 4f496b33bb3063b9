// The sound-effect player. Effects are preloaded by name and played fire-and-forget.
#pragma once
#include <array>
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
    /// The player's own level, 0..1 (the desktop's - and + keys), and mute (M). They scale
    /// what is heard, effects already playing included, at once; what the game asks for and
    /// the trace stay as they are. Kept until changed or reset.
    void setPlayerVolume(float v);
    float getPlayerVolume() const { return playerVolume_; }
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    /// Opens the audio device; false means silence from then on.
    bool openDevice();
    void closeDevice();
    /// Frees everything loaded and forgets the volume (tests).
    void reset();

    /// Number of effects that can sound at once.
    static constexpr int kMixChannels = 16;

private:
    SoundEffects() = default;
    /// The device level (0..1) of an effect played at `volume` with `gain`, after the player's level.
    float heardLevel(float volume, float gain) const;
    /// Sets every channel's mixer level again (after a change of a volume or of mute).
    void applyLevels();
    std::map<std::string, void*> chunks_;
    float volume_ = 1.0f;
    float playerVolume_ = 1.0f;
    bool muted_ = false;
    bool device_ = false;
    std::array<float, kMixChannels> channelGain_{};
};

}  // namespace eng
