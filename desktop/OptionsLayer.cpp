#include "OptionsLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Constants.h"
#include "DesktopControls.h"
#include "DesktopKeys.h"
#include "GameLayer.h"
#include "Language.h"
#include "TitleLayer.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuFocus.h"
#include "engine/Sprite.h"

using namespace eng;
using KeyAction = KeyBindings::Action;

namespace {

constexpr const char* kTag = "options";
constexpr int kZOrder = 150;   // above the title's dialogs, below the volume indicator
constexpr int kEntryTag = 2607;  // marks the way in, so that it is added once
constexpr int kPauseDialogTag = 2;  // the round's pause dialog sprite

// The way in. On the title: the sky's top right corner, clear of the logo and the buttons. On
// the pause dialog: below its picture, over the stopped course.
const Vec2 kTitleEntry(290, 536);
const Vec2 kPauseEntryBelowMenu(0, -80);  // from the pause dialog's menu

// The screen, in design points.
const Vec2 kPanelCentre(160, 284);
const Vec2 kTitleAt(160, 522);
constexpr float kTitleSize = 20, kTextSize = 14, kSmallSize = 12;
constexpr float kNameX = 28, kValueX = 236, kMinusX = 222, kPlusX = 268, kVolumeFigureX = 176;
constexpr float kSoundY = 470, kVolumeY = 432, kFullscreenY = 394, kWindowY = 356, kLanguageY = 318;
constexpr float kControlsY = 276, kHeaderY = 250, kFirstKeyY = 222, kKeyRowStep = 34;
constexpr float kKeyX = 150, kFixedX = 200, kPadX = 268;
constexpr float kMessageY = 104, kBackY = 62;
constexpr float kButtonDropEdge = 5.5f;  // points at the bottom of a button picture
constexpr float kButtonTextMargin = 10;  // points of a button's width its text leaves free
const Color3B kInk{0x5a, 0x2e, 0x14};
const Color3B kOnButton{0xff, 0xff, 0xff};

// The game's shape at one pixel a point, and the scales offered.
constexpr int kGameWidth = 320, kGameHeight = 568;
struct Scale {
    const char* name;
    double factor;
};
constexpr Scale kScales[] = {{"1x", 1.0}, {"1.5x", 1.5}, {"2x", 2.0}};

// The keys that do each action besides the chosen one, and the pad's buttons.
const char* const kFixedKeys[KeyBindings::kActionCount] = {"W  \xe2\x86\x91", "Esc", ""};
const char* const kPadButtons[KeyBindings::kActionCount] = {"A", "Start  B", "A  Start"};

std::string keyLabel(const std::string& name) { return name == "Return" ? "Enter" : name; }

void setText(Label* l, const std::string& s) {
    if (!l) return;
    // A button's text is cut to its face; a key's name may be long ("Keypad Multiply").
    const Node* button = l->getParent();
    const std::string fitted = dynamic_cast<const MenuItem*>(button)
        ? Label::fitWidth(s, FONT_BOLD, kTextSize, button->getContentSize().width - kButtonTextMargin)
        : s;
    if (l->getString() != fitted) l->setString(fitted);
}

Menu* modalMenuAbove(const Node* n, const Menu* except) {
    for (Node* c : n->getChildren()) {
        if (auto* m = dynamic_cast<Menu*>(c))
            if (m != except && m->isModal() && m->isVisibleInTree()) return m;
        if (Menu* m = modalMenuAbove(c, except)) return m;
    }
    return nullptr;
}

Menu* firstMenuOf(const Node* n) {
    for (Node* c : n->getChildren())
        if (auto* m = dynamic_cast<Menu*>(c)) return m;
    return nullptr;
}

/// The menu the way in joins on `scene`, and where in it: the start button's on the title, the
/// pause dialog's in a round (those menus are drawn beneath the dialogs that come later, as the
/// title's review request); null on other scenes.
Menu* entryMenu(const Scene* scene, Vec2& at) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    Node* layer = scene->getChildren().front();
    if (dynamic_cast<TitleLayer*>(layer)) {
        Menu* menu = firstMenuOf(layer);
        if (menu) at = kTitleEntry - menu->getPosition();
        return menu;
    }
    if (dynamic_cast<GameLayer*>(layer)) {
        Node* dialog = layer->getChildByTag(kPauseDialogTag);
        at = kPauseEntryBelowMenu;
        return dialog ? firstMenuOf(dialog) : nullptr;
    }
    return nullptr;
}

/// The way in on `scene`, if it has been added (a look at one menu's items, cheap every frame).
MenuItem* entryOn(const Scene* scene) {
    Vec2 at;
    const Menu* menu = entryMenu(scene, at);
    if (!menu) return nullptr;
    for (Node* c : menu->getChildren())
        if (c->getTag() == kEntryTag) return dynamic_cast<MenuItem*>(c);
    return nullptr;
}

}  // namespace

std::vector<WindowPreset> OptionsLayer::windowPresets(int displayW, int displayH) {
    std::vector<WindowPreset> out;
    for (const Scale& s : kScales) {
        const int w = int(std::lround(kGameWidth * s.factor)), h = int(std::lround(kGameHeight * s.factor));
        if (w <= displayW && h <= displayH) out.push_back({s.name, w, h});
    }
    const double fit = std::min(double(displayW) / kGameWidth, double(displayH) / kGameHeight);
    const int w = int(std::floor(kGameWidth * fit)), h = int(std::floor(kGameHeight * fit));
    const bool offered = !out.empty() && out.back().width == w && out.back().height == h;
    if (fit >= 1.0 && !offered) out.push_back({"", w, h});
    return out;
}

OptionsLanguage OptionsLayer::languageOf(const std::string& setting) {
    // Nothing kept: the language the pictures are in (the flag's or the system's).
    const bool english = setting.empty() ? eng::FileUtils::getInstance()->getLanguageFolder() == "en"
                                         : setting == "en";
    return english ? OptionsLanguage::English : OptionsLanguage::Japanese;
}

void OptionsLayer::addEntries(Scene* scene, DesktopControls& controls) {
    Vec2 at;
    Menu* menu = entryMenu(scene, at);
    if (!menu || entryOn(scene)) return;
    DesktopControls* c = &controls;
    MenuItem* item = Util::createMenuItem("options_open.png", [c](Ref*) {
        Util::sound(SE_CURSOR);
        OptionsLayer::showOn(Director::getInstance()->getRunningScene(), *c);
    });
    if (!item) return;
    item->setTag(kEntryTag);
    item->setPosition(at);
    menu->addChild(item);
}

bool OptionsLayer::entryReachable(const Scene* scene) {
    MenuItem* entry = scene ? entryOn(scene) : nullptr;
    if (!entry || !entry->isVisibleInTree() || findOn(scene)) return false;
    const Menu* own = dynamic_cast<const Menu*>(entry->getParent());
    // On the title nothing modal may be on top; in a round the entry is the dialog's own.
    return (own && own->isModal()) || !modalMenuAbove(scene, own);
}

OptionsLayer* OptionsLayer::showOn(Scene* scene, DesktopControls& controls) {
    if (!scene || findOn(scene)) return nullptr;
    OptionsLayer* o = new (std::nothrow) OptionsLayer(controls);
    if (!o) return nullptr;
    if (!o->init() || !o->build()) {
        delete o;
        return nullptr;
    }
    o->autorelease();
    scene->addChild(o, kZOrder);
    eng::log(LOG_INFO, kTag, "options shown");
    return o;
}

OptionsLayer* OptionsLayer::findOn(const Scene* scene) {
    if (!scene) return nullptr;
    for (Node* n : scene->getChildren())
        if (auto* o = dynamic_cast<OptionsLayer*>(n)) return o;
    return nullptr;
}

const char* OptionsLayer::word(OptionsWord w) const {
    return optionsText(w, languageOf(controls_.settings().language));
}

Label* OptionsLayer::text(const std::string& s, const Vec2& at, float size, const Vec2& anchor) {
    Label* l = Label::createWithSystemFont(s, FONT_BOLD, size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(kInk);
    addChild(l);
    return l;
}

MenuItem* OptionsLayer::valueButton(const char* picture, const Vec2& at, const std::string& s,
                                    std::vector<MenuItem*>& items, void (OptionsLayer::*action)(), bool click) {
    MenuItem* item = Util::createMenuItem(picture, [this, action, click](Ref*) {
        if (click) Util::sound(SE_CURSOR);
        (this->*action)();
        refresh();
    });
    Label* l = Label::createWithSystemFont(s, FONT_BOLD, kTextSize);
    if (!item || !l) return nullptr;
    item->setPosition(at);
    // On the face's middle, above the button's drop edge (as the game's button pictures are).
    const Size size = item->getContentSize();
    l->setPosition(size.width / 2, size.height - ((size.height - kButtonDropEdge) / 2 + 1));
    l->setColor(kOnButton);
    item->addChild(l);
    items.push_back(item);
    return item;
}

bool OptionsLayer::build() {
    Director* director = Director::getInstance();
    Sprite* panel = Sprite::create("options_panel.png");
    if (!panel) return false;
    panel->setPosition(kPanelCentre);
    addChild(panel);
    // A modal screen: touches outside its buttons end here.
    EventListenerTouchOneByOne* modal = EventListenerTouchOneByOne::create();
    modal->setSwallowTouches(true);
    modal->onTouchBegan = [](Touch*, Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(modal, this);

    const Vec2 left(0, 0.5f), centre(0.5f, 0.5f);
    t_.title = text("", kTitleAt, kTitleSize, centre);
    t_.soundName = text("", Vec2(kNameX, kSoundY), kTextSize, left);
    t_.volumeName = text("", Vec2(kNameX, kVolumeY), kTextSize, left);
    t_.fullscreenName = text("", Vec2(kNameX, kFullscreenY), kTextSize, left);
    t_.windowName = text("", Vec2(kNameX, kWindowY), kTextSize, left);
    t_.languageName = text("", Vec2(kNameX, kLanguageY), kTextSize, left);
    t_.controls = text("", Vec2(kNameX, kControlsY), kTextSize, left);
    t_.keyboard = text("", Vec2(kKeyX, kHeaderY), kSmallSize, centre);
    t_.pad = text("", Vec2(kPadX, kHeaderY), kSmallSize, centre);
    t_.volume = text("", Vec2(kVolumeFigureX, kVolumeY), kTextSize, centre);
    t_.message = text("", Vec2(160, kMessageY), kSmallSize, centre);

    std::vector<MenuItem*> items;
    auto label = [](MenuItem* item) -> Label* {
        return item ? dynamic_cast<Label*>(item->getChildren().back()) : nullptr;
    };
    t_.sound = label(valueButton("options_value.png", Vec2(kValueX, kSoundY), "", items, &OptionsLayer::toggleSound));
    // The volume buttons' own sound is the sample at the new volume.
    valueButton("options_small.png", Vec2(kMinusX, kVolumeY), "-", items, &OptionsLayer::volumeDown, false);
    valueButton("options_small.png", Vec2(kPlusX, kVolumeY), "+", items, &OptionsLayer::volumeUp, false);
    t_.fullscreen = label(valueButton("options_value.png", Vec2(kValueX, kFullscreenY), "", items,
                                      &OptionsLayer::toggleFullscreen));
    t_.window = label(valueButton("options_value.png", Vec2(kValueX, kWindowY), "", items, &OptionsLayer::nextWindowSize));
    t_.language = label(valueButton("options_value.png", Vec2(kValueX, kLanguageY), "", items, &OptionsLayer::nextLanguage));
    void (OptionsLayer::*choosers[KeyBindings::kActionCount])() = {&OptionsLayer::chooseJump, &OptionsLayer::choosePause,
                                                                   &OptionsLayer::chooseConfirm};
    for (int i = 0; i < KeyBindings::kActionCount; ++i) {
        const float y = kFirstKeyY - float(i) * kKeyRowStep;
        t_.actionName[i] = text("", Vec2(kNameX, y), kTextSize, left);
        t_.key[i] = label(valueButton("options_key.png", Vec2(kKeyX, y), "", items, choosers[i]));
        text(kFixedKeys[i], Vec2(kFixedX, y), kSmallSize, left);
        text(kPadButtons[i], Vec2(kPadX, y), kSmallSize, centre);
    }
    t_.back = label(valueButton("options_value.png", Vec2(160, kBackY), "", items, &OptionsLayer::close));
    for (MenuItem* item : items)
        if (!item) return false;
    items.front()->setFocusDefault(true);
    Menu* menu = Menu::create();
    for (MenuItem* item : items) menu->addChild(item);
    menu->setPosition(Vec2(0, 0));
    menu->setModal(true);  // the keys stay on this screen
    addChild(menu);
    refresh();
    return true;
}

void OptionsLayer::refresh() {
    const DesktopSettings& s = controls_.settings();
    setText(t_.title, word(OptionsWord::Title));
    setText(t_.soundName, word(OptionsWord::Sound));
    setText(t_.volumeName, word(OptionsWord::Volume));
    setText(t_.fullscreenName, word(OptionsWord::Fullscreen));
    setText(t_.windowName, word(OptionsWord::WindowSize));
    setText(t_.languageName, word(OptionsWord::Language));
    setText(t_.controls, word(OptionsWord::Controls));
    setText(t_.keyboard, word(OptionsWord::Keyboard));
    setText(t_.pad, word(OptionsWord::Pad));
    setText(t_.back, word(OptionsWord::Back));
    setText(t_.sound, word(s.muted ? OptionsWord::Off : OptionsWord::On));
    setText(t_.volume, std::to_string(s.volume) + "%");
    setText(t_.fullscreen, word(controls_.host().isFullscreen() ? OptionsWord::On : OptionsWord::Off));
    int w = 0, h = 0;
    std::string size = controls_.host().windowSize(w, h) ? std::to_string(w) + "x" + std::to_string(h) : "-";
    int dw = 0, dh = 0;
    if (controls_.host().displayBounds(dw, dh))
        for (const WindowPreset& p : windowPresets(dw, dh))
            if (p.width == w && p.height == h) size = (p.name.empty() ? word(OptionsWord::Largest) : p.name) + (" " + size);
    setText(t_.window, size);
    setText(t_.language, languageOf(s.language) == OptionsLanguage::English ? "English" : "日本語");
    const OptionsWord actions[KeyBindings::kActionCount] = {OptionsWord::Jump, OptionsWord::Pause, OptionsWord::Confirm};
    for (int i = 0; i < KeyBindings::kActionCount; ++i) {
        setText(t_.actionName[i], word(actions[i]));
        const bool asking = capturing_ && int(captureAction_) == i;
        setText(t_.key[i], asking ? "?" : keyLabel(s.keys.key(KeyAction(i))));
    }
    setText(t_.message, message_);
}

void OptionsLayer::say(OptionsWord w) { message_ = word(w); }

void OptionsLayer::toggleSound() {
    DesktopSettings s = controls_.settings();
    s.muted = !s.muted;
    controls_.change(s);
}

void OptionsLayer::volumeDown() { stepVolume(-1); }
void OptionsLayer::volumeUp() { stepVolume(1); }

void OptionsLayer::stepVolume(int steps) {
    DesktopSettings s = controls_.settings();
    s.stepVolume(steps);
    controls_.change(s);
    // A sample at the new volume, the same as the volume keys play.
    if (!s.muted) Util::sound(SE_CURSOR);
}

void OptionsLayer::toggleFullscreen() {
    Host& host = controls_.host();
    host.setFullscreen(!host.isFullscreen());
    DesktopSettings s = controls_.settings();
    s.fullscreen = host.isFullscreen();
    controls_.change(s);
}

void OptionsLayer::nextWindowSize() {
    Host& host = controls_.host();
    int dw = 0, dh = 0, w = 0, h = 0;
    if (!host.displayBounds(dw, dh) || !host.windowSize(w, h)) return;
    const std::vector<WindowPreset> presets = windowPresets(dw, dh);
    if (presets.empty()) return;
    // The next size after the present one (the first after a size of the player's own).
    std::size_t next = 0;
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].width == w && presets[i].height == h) next = (i + 1) % presets.size();
    if (!host.resizeWindow(presets[next].width, presets[next].height)) return;
    DesktopSettings s = controls_.settings();
    s.fullscreen = false;
    s.windowWidth = presets[next].width;
    s.windowHeight = presets[next].height;
    controls_.change(s);
}

void OptionsLayer::nextLanguage() {
    DesktopSettings s = controls_.settings();
    s.language = languageOf(s.language) == OptionsLanguage::English ? "ja" : "en";
    controls_.change(s);
    // The pictures follow from the next scene on (the running one keeps those it shows).
    applyLanguage(s.language);
    say(OptionsWord::LanguageLater);
}

void OptionsLayer::chooseJump() { choose(KeyAction::Jump); }
void OptionsLayer::choosePause() { choose(KeyAction::Pause); }
void OptionsLayer::chooseConfirm() { choose(KeyAction::Confirm); }

void OptionsLayer::choose(KeyAction a) {
    capturing_ = true;
    captureAction_ = a;
    say(OptionsWord::PressAKey);
}

void OptionsLayer::bindKey(const std::string& name) {
    capturing_ = false;
    DesktopSettings s = controls_.settings();
    switch (s.keys.bind(captureAction_, name)) {
        case KeyBindings::BindResult::Bound:
            controls_.change(s);
            eng::log(LOG_INFO, kTag, "%s is now %s", KeyBindings::settingName(captureAction_), name.c_str());
            say(OptionsWord::KeyBound);
            break;
        case KeyBindings::BindResult::Taken: say(OptionsWord::KeyTaken); break;
        case KeyBindings::BindResult::Reserved: say(OptionsWord::KeyFixed); break;
    }
}

void OptionsLayer::chooseKey(const ButtonEvent& raw) {
    if (!raw.down) return;
    const Button b = desktopButton(raw).button;
    if (b == Button::Escape || b == Button::PadB) {
        capturing_ = false;
        message_.clear();
    } else if (raw.device == ButtonEvent::Device::Keyboard) {
        bindKey(raw.name);
    }
    refresh();
}

void OptionsLayer::close() {
    eng::log(LOG_INFO, kTag, "options closed");
    // A press that closes the screen is still being handled by its own menu.
    retain();
    autorelease();
    removeFromParent(true);
}
