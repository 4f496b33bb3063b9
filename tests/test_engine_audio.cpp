// The sound-effect player with and without a device: what is preloaded, what is traced, and
// the volume that goes with each play.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Trace.h"
#include "trace_json.h"

using namespace eng;

namespace {

// The player, FileUtils and the trace are shared singletons, so each test starts from the same
// search path and leaves the player without a device and at its defaults.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(BLAZE_TEST_RESOURCES);
        FileUtils::getInstance()->setSearchPaths({"normal"});
        Trace::get().setSink([this](const std::string& l) { trace_.push_back(l); });
    }
    void TearDown() override {
        SoundEffects::getInstance()->closeDevice();
        SoundEffects::getInstance()->reset();
        FileUtils::getInstance()->reset();
        // The sink holds a pointer to this fixture and has to be removed before the fixture is
        // destroyed.
        Trace::get().setSink(nullptr);
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        // Picks lines by the literal text of their type field and keeps their order, so other
        // kinds of trace lines do not disturb the comparisons.
        for (const std::string& l : trace_)
            if (l.find("\"type\":\"sound\"") != std::string::npos) out.push_back(l);
        return out;
    }
    std::vector<std::string> trace_;
};

TEST_F(AudioTest, SilentPlayerStillPreloadsAndTracesEveryPlay) {
    SoundEffects* se = SoundEffects::getInstance();
    se->preloadEffect("cursor27.wav");
    se->preloadEffect("Clapping_short.mp3");
    se->preloadEffect("nothing.wav");
    EXPECT_TRUE(se->isPreloaded("cursor27.wav"));
    EXPECT_TRUE(se->isPreloaded("Clapping_short.mp3"));
    EXPECT_FALSE(se->isPreloaded("nothing.wav"));
    EXPECT_EQ(se->playEffect("cursor27.wav"), 0u);  // silent: nothing could play
    se->setEffectsVolume(0.5f);
    // This file was never preloaded, and the play is traced all the same.
    se->playEffect("swing00.wav");
    se->setEffectsVolume(7.0f);  // kept within 0..1
    se->playEffect("nothing.wav");
    // Every play leaves a line with the volume in force at that moment, even for a missing file.
    // The 7.0 shows up as 1.0, and the frame stays 0 because no frame is stepped here.
    EXPECT_TRUE(tracejson::eventsAre(
        sounds(), {{{"frame", 0}, {"type", "sound"}, {"file", "cursor27.wav"}, {"volume", 1.0}},
                   {{"frame", 0}, {"type", "sound"}, {"file", "swing00.wav"}, {"volume", 0.5}},
                   {{"frame", 0}, {"type", "sound"}, {"file", "nothing.wav"}, {"volume", 1.0}}}));
    se->reset();
    EXPECT_FALSE(se->isPreloaded("cursor27.wav"));
    EXPECT_EQ(se->getEffectsVolume(), 1.0f);
}

TEST_F(AudioTest, WithADeviceEffectsPlay) {
    SoundEffects* se = SoundEffects::getInstance();
    se->preloadEffect("cursor27.wav");  // preloaded while silent, loaded when the device opens
    if (!se->openDevice()) GTEST_SKIP() << "no audio device (set SDL_AUDIODRIVER=dummy)";
    se->preloadEffect("Clapping_short.mp3");
    EXPECT_NE(se->playEffect("cursor27.wav"), 0u);
    EXPECT_NE(se->playEffect("Clapping_short.mp3", false, 1.0f, -0.5f, 0.5f), 0u);
    EXPECT_EQ(se->playEffect("nothing.wav"), 0u);
    // The play that returned 0 is traced as well, so there are three lines for two audible
    // effects.
    EXPECT_EQ(sounds().size(), 3u);
}

// The player's level and mute change what is heard at once, the channel that is already
// sounding included, and never what the game asked for or what the trace says.
TEST_F(AudioTest, PlayerLevelAndMuteApplyToPlayingEffectsAtOnce) {
    SoundEffects* se = SoundEffects::getInstance();
    if (!se->openDevice()) GTEST_SKIP() << "no audio device (set SDL_AUDIODRIVER=dummy)";
    se->preloadEffect("Clapping_short.mp3");
    const unsigned id = se->playEffect("Clapping_short.mp3", true);
    ASSERT_NE(id, 0u);
    // Ids are the mixer channel plus one, which keeps 0 free to mean that nothing played: channel
    // 0 has id 1.
    const int channel = int(id) - 1;
    struct Case {
        const char* what;
        float gameVolume, playerVolume;
        bool muted;
        int heard;  // the mixer's level, 0..128
    };
    // The rows build on one another, all on the same sounding channel. The level heard is 128 *
    // game * player, or 0 when muted: 128 * 0.25 * 0.5 = 16, which is MIX_MAX_VOLUME / 8. Player
    // levels of 3 and -1 are clamped to 1 and 0.
    const Case cases[] = {
        {"full", 1.0f, 1.0f, false, MIX_MAX_VOLUME},
        {"player at half", 1.0f, 0.5f, false, MIX_MAX_VOLUME / 2},
        {"muted", 1.0f, 0.5f, true, 0},
        {"muted, game volume changes", 0.25f, 0.5f, true, 0},
        {"unmuted keeps both levels", 0.25f, 0.5f, false, MIX_MAX_VOLUME / 8},
        {"player level clamps", 1.0f, 3.0f, false, MIX_MAX_VOLUME},
        {"player silent", 1.0f, -1.0f, false, 0},
    };
    for (const Case& c : cases) {
        se->setEffectsVolume(c.gameVolume);
        se->setPlayerVolume(c.playerVolume);
        se->setMuted(c.muted);
        // A volume of -1 makes Mix_Volume return the channel's level without changing it.
        EXPECT_EQ(Mix_Volume(channel, -1), c.heard) << c.what;
        EXPECT_EQ(se->getEffectsVolume(), c.gameVolume) << c.what;
    }
    // Drops the line of the looping play above, so that only the play made while muted is
    // compared.
    trace_.clear();
    se->setMuted(true);
    se->setEffectsVolume(1.0f);
    se->playEffect("cursor27.wav");
    EXPECT_TRUE(tracejson::eventsAre(
        sounds(), {{{"frame", 0}, {"type", "sound"}, {"file", "cursor27.wav"}, {"volume", 1.0}}}));
    // A reset also clears the mute and the player's level, not just the game's volume.
    se->reset();
    EXPECT_FALSE(se->isMuted());
    EXPECT_EQ(se->getPlayerVolume(), 1.0f);
}

}  // namespace
