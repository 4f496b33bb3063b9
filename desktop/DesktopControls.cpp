// Runs what the mapping decides, against the host, the menu focus and the sound player.
#include "DesktopControls.h"

#include <algorithm>

#include "ClearLayer.h"
#include "Constants.h"
#include "GameLayer.h"
#include "HelpLayer.h"
#include "OptionsLayer.h"
#include "QuitDialog.h"
#include "ResultLayer.h"
#include "SelectLayer.h"
#include "TitleLayer.h"
#include "Util.h"
#include "VisitUtil.h"
#include "VolumeIndicator.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuFocus.h"

using Kind = ControlCommand::Kind;

namespace {

constexpr double kStepSeconds = 1.0 / 60.0;

bool largeEnough(int w, int h) {
    return w >= DesktopControls::kMinimumWidth && h >= DesktopControls::kMinimumHeight;
}

/// Which scene `s` is, from its layer (a fade between scenes is Other).
ControlScene sceneOf(const eng::Scene* s) {
    if (!s || s->getChildren().empty()) return ControlScene::Other;
    const eng::Node* layer = s->getChildren().front();
    if (dynamic_cast<const TitleLayer*>(layer)) return ControlScene::Title;
    if (dynamic_cast<const SelectLayer*>(layer)) return ControlScene::Select;
    if (dynamic_cast<const GameLayer*>(layer)) return ControlScene::Round;
    if (dynamic_cast<const ResultLayer*>(layer)) return ControlScene::Result;
    if (dynamic_cast<const ClearLayer*>(layer)) return ControlScene::Clear;
    if (dynamic_cast<const HelpLayer*>(layer)) return ControlScene::Help;
    return ControlScene::Other;
}

/// The review request on the title, if it is shown.
VisitUtil* reviewDialogOn(const eng::Scene* s) {
    if (!s) return nullptr;
    for (const eng::Node* layer : s->getChildren())
        for (eng::Node* n : layer->getChildren())
            if (auto* v = dynamic_cast<VisitUtil*>(n)) return v;
    return nullptr;
}

/// The first item (in drawing order) of the first menu under `n`.
eng::MenuItem* firstItem(eng::Node* n) {
    for (eng::Node* c : n->getChildren()) {
        if (auto* m = dynamic_cast<eng::Menu*>(c)) {
            for (eng::Node* i : m->getChildren())
                if (auto* item = dynamic_cast<eng::MenuItem*>(i)) return item;
        }
        if (eng::MenuItem* item = firstItem(c)) return item;
    }
    return nullptr;
}

}  // namespace

DesktopControls::DesktopControls(eng::Host& host, const std::string& dataDir)
    : host_(host), dir_(dataDir), settings_(DesktopSettings::load(dataDir)) {}

void DesktopControls::prepare(bool sizeGiven, bool fullscreenFlag) {
    host_.setMinimumWindowSize(kMinimumWidth, kMinimumHeight);
    if (!largeEnough(settings_.windowWidth, settings_.windowHeight))
        settings_.windowWidth = settings_.windowHeight = 0;  // not kept either
    if (!sizeGiven && largeEnough(settings_.windowWidth, settings_.windowHeight)) {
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
    if (volume_) {
        volume_->removeFromParent(true);
        volume_->release();
        volume_ = nullptr;
    }
    int w = 0, h = 0;
    // A window below the minimum (a window manager that ignored it) is not remembered.
    if (host_.windowSize(w, h) && largeEnough(w, h)) {
        settings_.windowWidth = w;
        settings_.windowHeight = h;
    }
    settings_.fullscreen = host_.isFullscreen();
    save();
}

ControlContext DesktopControls::where() {
    noteScene();
    eng::Director* d = eng::Director::getInstance();
    eng::Scene* running = d->getRunningScene();
    ControlContext c;
    c.scene = d->isInTransition() ? ControlScene::Other : sceneOf(running);
    c.paused = d->isPaused();
    c.optionsShown = OptionsLayer::findOn(running) != nullptr;
    c.optionsReachable = OptionsLayer::entryReachable(running);
    if (c.scene == ControlScene::Title) {
        c.quitAsked = QuitDialog::findOn(running) != nullptr;
        c.reviewShown = reviewDialogOn(running) != nullptr;
    }
    const double shownFor = double(d->getTotalFrames() - shownFrame_) * kStepSeconds;
    c.ready = shownFor + 1e-9 >= ControlMapping::holdOff(c.scene);
    return c;
}

void DesktopControls::noteScene() {
    eng::Director* d = eng::Director::getInstance();
    const void* running = d->getRunningScene();
    if (running == shown_) return;
    shown_ = running;
    shownFrame_ = d->getTotalFrames();
    armed_.reset();  // keys held from the scene before do nothing here
}

void DesktopControls::frameStarted() {
    noteScene();
    if (pauseWhenBack_) {
        pauseWhenBack_ = false;
        focusLost();
    }
    if (volume_) volume_->frame();
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    OptionsLayer::addEntries(running, *this);
    if (OptionsLayer* o = OptionsLayer::findOn(running)) o->refresh();
}

void DesktopControls::change(const DesktopSettings& s) {
    settings_ = s;
    applySound();
    save();
}

void DesktopControls::button(const eng::ButtonEvent& raw) {
    // The chosen keys are read as the keys they stand for: every rule below applies to them.
    eng::ButtonEvent read = raw;
    if (raw.device == eng::ButtonEvent::Device::Keyboard) read.name = settings_.keys.translate(raw.name, raw.alt);
    OptionsLayer* options = OptionsLayer::findOn(eng::Director::getInstance()->getRunningScene());
    // While the options screen waits for a new key, the key pressed is its answer.
    if (options && options->isChoosingKey()) {
        options->chooseKey(raw);
        return;
    }
    // A default key whose action has another key now does nothing at all.
    if (!raw.name.empty() && read.name.empty()) return;
    const DesktopButton e = desktopButton(read);
    ControlContext where = this->where();
    const std::size_t index = std::size_t(e.button) % armed_.size();
    if (!e.down) where.armed = armed_[index];
    const ControlCommand c = ControlMapping::map(e, where);
    armed_[index] = e.down && where.ready;
    eng::Director* director = eng::Director::getInstance();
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
            if (director->isAnimating()) eng::MenuFocus::move(c.move);
            break;
        case Kind::PressFocus:
            if (!director->isAnimating()) break;
            if (!eng::MenuFocus::press() && where.scene == ControlScene::Help)
                host_.tap(ControlMapping::centrePoint());
            break;
        case Kind::PlayOn:
            if (GameLayer* game = GameLayer::getInstance()) game->no();
            break;
        case Kind::AskQuit:
            if (QuitDialog::showOn(director->getRunningScene()))
                eng::log(eng::LOG_INFO, "controls", "asked whether to quit");
            break;
        case Kind::CloseDialog: closeTitleDialog(); break;
        case Kind::OpenOptions:
            if (OptionsLayer::showOn(director->getRunningScene(), *this)) Util::sound(SE_CURSOR);
            break;
        case Kind::CloseOptions:
            if (options) {
                Util::sound(SE_CURSOR);
                options->close();
            }
            break;
        case Kind::ToggleMute:
            settings_.muted = !settings_.muted;
            applySound();
            save();
            showVolume();
            break;
        case Kind::VolumeDown:
        case Kind::VolumeUp:
            settings_.stepVolume(c.kind == Kind::VolumeUp ? 1 : -1);
            applySound();
            save();
            showVolume();
            break;
        case Kind::ToggleFullscreen:
            host_.setFullscreen(!host_.isFullscreen());
            settings_.fullscreen = host_.isFullscreen();
            save();
            break;
    }
}

void DesktopControls::closeTitleDialog() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (QuitDialog* q = QuitDialog::findOn(running)) {
        q->stay();
        return;
    }
    // The review request's first button is its "later": Escape declines as the button does.
    if (VisitUtil* review = reviewDialogOn(running))
        if (eng::MenuItem* later = firstItem(review)) later->activate();
}

void DesktopControls::showVolume() {
    if (!volume_) {
        volume_ = VolumeIndicator::create();
        if (!volume_) return;
        volume_->retain();
    }
    volume_->show(eng::Director::getInstance()->getRunningScene(), settings_.volume, settings_.muted);
    // A sample at the new volume, so that the player hears what the figure means.
    if (!settings_.muted) Util::sound(SE_CURSOR);
}

void DesktopControls::focusLost() {
    // Another window took the keys: the round stops as its pause button would stop it. A
    // minimised window has stopped the frames first (the phone's background): the pause then
    // comes with the first frame back, before the round takes a step.
    if (!eng::Director::getInstance()->isAnimating()) {
        pauseWhenBack_ = true;
        return;
    }
    const ControlContext c = where();
    if (c.inRound() && !c.paused) host_.tap(ControlMapping::pausePoint());
}

void DesktopControls::pointerPressed() { eng::MenuFocus::setHighlightVisible(false); }

void DesktopControls::applySound() {
    eng::SoundEffects* se = eng::SoundEffects::getInstance();
    se->setMuted(settings_.muted);
    // Both numbers are cast before dividing; integer division would give 0 for every level below
    // the maximum.
    se->setPlayerVolume(float(settings_.volume) / float(DesktopSettings::kMaxVolume));
    eng::log(eng::LOG_INFO, "settings", "sound %s, volume %d%%", settings_.muted ? "muted" : "on",
             settings_.volume);
}

void DesktopControls::save() { settings_.save(dir_); }
