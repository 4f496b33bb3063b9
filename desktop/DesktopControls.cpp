// Runs what the mapping decides, against the host, the menu focus and the sound player.
#include "DesktopControls.h"

#include <algorithm>

#include "GameLayer.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MenuFocus.h"

using Kind = ControlCommand::Kind;

DesktopControls::DesktopControls(eng::Host& host, const std::string& dataDir)
    : host_(host), dir_(dataDir), settings_(DesktopSettings::load(dataDir)) {}

void DesktopControls::prepare(bool sizeGiven, bool fullscreenFlag) {
    if (!sizeGiven && settings_.windowWidth > 0) {
        // The remembered size, unless the display has become smaller since.
        int dw = 0, dh = 0;
        if (!host_.displayBounds(dw, dh) || (settings_.windowWidth <= dw && settings_.windowHeight <= dh))
            host_.setFrameSize(settings_.windowWidth, settings_.windowHeight);
    }
    if (fullscreenFlag) settings_.fullscreen = true;
    host_.setFullscreen(settings_.fullscreen);
    applySound();
    eng::MenuFocus::setEnabled(true);
    host_.setControls(this);
}

void DesktopControls::finish() {
    host_.setControls(nullptr);
    int w = 0, h = 0;
    if (host_.windowSize(w, h) && w > 0 && h > 0) {
        settings_.windowWidth = w;
        settings_.windowHeight = h;
    }
    settings_.fullscreen = host_.isFullscreen();
    save();
}

ControlContext DesktopControls::where() {
    eng::Director* d = eng::Director::getInstance();
    ControlContext c;
    GameLayer* game = GameLayer::getInstance();
    c.inRound = game && d->getRunningScene() && game->getParent() == d->getRunningScene();
    c.paused = d->isPaused();
    return c;
}

void DesktopControls::button(const eng::ButtonEvent& raw) {
    const DesktopButton e = desktopButton(raw);
    const ControlCommand c = ControlMapping::map(e, where());
    switch (c.kind) {
        case Kind::Consume: break;
        case Kind::PassKey:
            if (e.down)
                host_.keyDown(int(c.key));
            else
                host_.key(int(c.key));
            break;
        case Kind::Tap: host_.tap(c.point); break;
        case Kind::MoveFocus:
            if (eng::Director::getInstance()->isAnimating()) eng::MenuFocus::move(c.move);
            break;
        case Kind::PressFocus:
            if (!eng::Director::getInstance()->isAnimating()) break;
            if (!eng::MenuFocus::press() && !where().inRound) host_.tap(ControlMapping::centrePoint());
            break;
        case Kind::ToggleMute:
            settings_.muted = !settings_.muted;
            applySound();
            save();
            break;
        case Kind::VolumeDown:
        case Kind::VolumeUp:
            settings_.stepVolume(c.kind == Kind::VolumeUp ? 1 : -1);
            applySound();
            save();
            break;
        case Kind::ToggleFullscreen:
            host_.setFullscreen(!host_.isFullscreen());
            settings_.fullscreen = host_.isFullscreen();
            save();
            break;
    }
}

void DesktopControls::focusLost() {
    // Another window took the keys: the round stops as its pause button would stop it.
    const ControlContext c = where();
    if (c.inRound && !c.paused && eng::Director::getInstance()->isAnimating())
        host_.tap(ControlMapping::pausePoint());
}

void DesktopControls::pointerPressed() { eng::MenuFocus::setHighlightVisible(false); }

void DesktopControls::applySound() {
    eng::SoundEffects* se = eng::SoundEffects::getInstance();
    se->setMuted(settings_.muted);
    se->setPlayerVolume(float(settings_.volume) / float(DesktopSettings::kMaxVolume));
    eng::log(eng::LOG_INFO, "settings", "sound %s, volume %d%%", settings_.muted ? "muted" : "on",
             settings_.volume);
}

void DesktopControls::save() { settings_.save(dir_); }
