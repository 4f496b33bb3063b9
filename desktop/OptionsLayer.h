// The desktop's options screen, over the title or the round's pause dialog: sound, effects
// volume (a sample at the new volume), fullscreen, window size, language, and the controls as a
// table with the keyboard's jump, pause and confirm keys to choose. Every change is kept in
// settings.ini at once. Its buttons are one modal menu: the arrows and the pad move between
// them, the confirm keys press them, Escape and the pad's B close the screen (ControlMapping).
#pragma once
#include <string>
#include <vector>

#include "KeyBindings.h"
#include "OptionsText.h"
#include "engine/ButtonEvent.h"
#include "engine/Node.h"

class DesktopControls;
namespace eng {
class Label;
class MenuItem;
}  // namespace eng

/// A window size the options offer.
struct WindowPreset {
    std::string name;  // "1x", "1.5x", "2x" or empty for the largest that fits
    int width = 0, height = 0;
};

class OptionsLayer : public eng::Layer {
public:
    /// The way in: a small button on the title (top right, in the sky) and one under the pause
    /// dialog's buttons, both in the keys' focus ring. Added once to a scene that has neither.
    static void addEntries(eng::Scene* scene, DesktopControls& controls);
    /// The screen shown on top of `scene`; null if its pictures are missing.
    static OptionsLayer* showOn(eng::Scene* scene, DesktopControls& controls);
    /// The screen shown on `scene`, or null.
    static OptionsLayer* findOn(const eng::Scene* scene);
    /// Whether the way in can be used now: a scene with an entry whose button is on screen and
    /// not under another dialog.
    static bool entryReachable(const eng::Scene* scene);

    /// Whether the screen waits for the key to give an action (a key button was pressed).
    bool isChoosingKey() const { return capturing_; }
    /// The answer while it waits: a key pressed becomes the action's key if it may (else the
    /// screen says why); Escape or the pad's B gives up. Releases and other pad buttons are
    /// ignored.
    void chooseKey(const eng::ButtonEvent& raw);
    /// Brings the texts up to date with the settings (a key may have changed them).
    void refresh();
    /// Closes the screen (the scene beneath stays as it was).
    void close();

    /// The sizes offered on a display of `displayW` x `displayH` pixels: 1x, 1.5x and 2x of the
    /// game's 320 x 568 where they fit, then the largest of the game's shape that fits.
    static std::vector<WindowPreset> windowPresets(int displayW, int displayH);
    /// The language the screen speaks for a settings.ini `language` value ("": the pictures').
    static OptionsLanguage languageOf(const std::string& setting);

private:
    explicit OptionsLayer(DesktopControls& controls) : controls_(controls) {}
    bool build();
    eng::MenuItem* valueButton(const char* picture, const eng::Vec2& at, const std::string& text,
                               std::vector<eng::MenuItem*>& items, void (OptionsLayer::*action)(),
                               bool click = true);
    eng::Label* text(const std::string& s, const eng::Vec2& at, float size, const eng::Vec2& anchor);
    const char* word(OptionsWord w) const;

    void toggleSound();
    void volumeDown();
    void volumeUp();
    void stepVolume(int steps);
    void toggleFullscreen();
    void nextWindowSize();
    void nextLanguage();
    void chooseJump();
    void choosePause();
    void chooseConfirm();
    void choose(KeyBindings::Action a);
    void bindKey(const std::string& name);
    void say(OptionsWord w);

    DesktopControls& controls_;
    /// The action waiting for its new key (while the player is asked to press one).
    bool capturing_ = false;
    KeyBindings::Action captureAction_ = KeyBindings::Action::Jump;
    std::string message_;
    // The texts that follow the settings (owned by the scene graph).
    struct Texts {
        eng::Label *title = nullptr, *sound = nullptr, *volume = nullptr, *fullscreen = nullptr,
                   *window = nullptr, *language = nullptr, *controls = nullptr, *keyboard = nullptr,
                   *pad = nullptr, *back = nullptr, *message = nullptr;
        eng::Label *soundName = nullptr, *volumeName = nullptr, *fullscreenName = nullptr,
                   *windowName = nullptr, *languageName = nullptr;
        eng::Label* actionName[KeyBindings::kActionCount] = {};
        eng::Label* key[KeyBindings::kActionCount] = {};
    } t_;
};
