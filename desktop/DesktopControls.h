// The desktop's controls at work: keys and gamepad buttons from the window become taps, menu
// focus moves and presses, Back keys and sound and window settings; the settings are kept in
// settings.ini as soon as they change.
#pragma once
#include <bitset>
#include <string>

#include "ControlMapping.h"
#include "DesktopSettings.h"
#include "engine/Host.h"

class DesktopControls : public eng::ControlHandler {
public:
    /// The smallest window: the game's 320 x 568 points at one pixel a point. A remembered
    /// size below it is not used, and none below it is remembered.
    static constexpr int kMinimumWidth = 320, kMinimumHeight = 568;

    /// Settings are read from and written to `dataDir` (ending in a separator).
    DesktopControls(eng::Host& host, const std::string& dataDir);

    /// Before the view opens: the window's size (the remembered one unless `sizeGiven`, kept
    /// within the display) and fullscreen (`fullscreenFlag` or the remembered choice), the
    /// sound settings, menu focus, and the host's keys handed to these controls.
    void prepare(bool sizeGiven, bool fullscreenFlag);
    /// After the last frame: remembers the window's size and hands the keys back.
    void finish();

    void button(const eng::ButtonEvent& e) override;
    void focusLost() override;
    /// A mouse player does not need the keys' highlight: it hides until the next key.
    void pointerPressed() override;
    /// Notes a scene that has just appeared (adding the options screen's way in to it), counts
    /// the volume indicator's time and keeps the options screen's texts up to date.
    void frameStarted() override;

    const DesktopSettings& settings() const { return settings_; }
    /// Takes changed settings (from the options screen): applies the sound and keeps them.
    void change(const DesktopSettings& s);
    eng::Host& host() { return host_; }
    /// Where the player is now: the scene, its dialogs, and whether its hold-off has passed.
    ControlContext where();

private:
    void applySound();
    void save();
    void noteScene();
    void closeTitleDialog();
    void showVolume();

    eng::Host& host_;
    std::string dir_;
    DesktopSettings settings_;
    /// The scene on screen and the frame it appeared in.
    const void* shown_ = nullptr;
    unsigned long shownFrame_ = 0;
    /// The buttons whose press the scene on screen took (their release may act).
    std::bitset<64> armed_;
    /// The focus went while the frames were stopped (minimised): pause when they run again.
    bool pauseWhenBack_ = false;
    /// The volume indicator, kept between scenes (one reference held here).
    class VolumeIndicator* volume_ = nullptr;
};
