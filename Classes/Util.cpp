/*
 * Builds one-picture buttons, splits text, plays effects through the shared player and tests the
 * frame height against a fixed limit; no state is kept here between calls.
 */
#include "Util.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

using namespace eng;

namespace {
constexpr unsigned char kPressedOpacity = 180;
constexpr float kRetinaMinFrameHeight = 640.0f;
}  // namespace

MenuItemSprite* Util::createMenuItem(const char* file, const MenuCallback& callback) {
    Sprite* normal = Sprite::create(file);
    // A second sprite of the same picture, so that dimming the pressed one leaves the normal one
    // untouched.
    Sprite* pressed = Sprite::create(file);
    if (!normal || !pressed) return nullptr;
    pressed->setOpacity(kPressedOpacity);
    return MenuItemSprite::create(normal, pressed, callback);
}

std::vector<std::string> Util::split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type p = text.find(sep, start);
        if (p == std::string::npos) break;
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    // The rest after the last separator, even if empty: "a,,b," split at ',' gives "a", "", "b",
    // "", and an empty text gives one empty piece.
    out.push_back(text.substr(start));
    return out;
}

void Util::sound(const char* file) { sound(file, 1.0f); }

void Util::sound(const char* file, float volume) {
    SoundEffects* se = SoundEffects::getInstance();
    se->setEffectsVolume(volume);
    se->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

bool Util::isRetina() {
    GLView* view = Director::getInstance()->getOpenGLView();
    // With no view the answer is false.
    return view && isRetinaHeight(view->getFrameSize().height);
}

bool Util::isRetinaHeight(float pixels) { return pixels >= kRetinaMinFrameHeight; }
