// Helpers for driving menu scenes in tests: finding nodes by class and picture in the running
// scene's tree, and tapping a button at its centre the way a player would.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "OffscreenRun.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace scenetest {

/// Visits `n` and every node below it, in drawing order.
inline void walk(eng::Node* n, const std::function<void(eng::Node*)>& fn) {
    if (!n) return;
    fn(n);
    for (eng::Node* c : n->getChildren()) walk(c, fn);
}

/// The picture a node shows: a sprite's texture name, a button's normal picture, else "".
inline std::string pictureOf(eng::Node* n) {
    if (auto* item = dynamic_cast<eng::MenuItemSprite*>(n)) return pictureOf(item->getNormalImage());
    if (auto* s = dynamic_cast<eng::Sprite*>(n))
        return s->getTexture() ? s->getTexture()->getName() : "";
    return "";
}

/// Every node of class T (most derived or a base) under `root`.
template <class T>
std::vector<T*> all(eng::Node* root) {
    std::vector<T*> out;
    walk(root, [&](eng::Node* n) {
        if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    });
    return out;
}

/// The first button showing `picture`, or null.
inline eng::MenuItemSprite* button(eng::Node* root, const std::string& picture) {
    for (auto* item : all<eng::MenuItemSprite>(root))
        if (pictureOf(item) == picture) return item;
    return nullptr;
}

/// Sprites (not the images inside buttons) showing `picture`.
inline std::vector<eng::Sprite*> sprites(eng::Node* root, const std::string& picture) {
    std::vector<eng::Sprite*> out;
    for (auto* s : all<eng::Sprite>(root)) {
        if (dynamic_cast<eng::MenuItemSprite*>(s->getParent())) continue;
        if (pictureOf(s) == picture) out.push_back(s);
    }
    return out;
}

/// The centre of a node's content in design points.
inline eng::Vec2 centre(const eng::Node* n) {
    eng::Size s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

/// The running scene (the director's, not a fade).
inline eng::Node* scene() { return eng::Director::getInstance()->getRunningScene(); }

/// Taps the button showing `picture` at its centre; false if there is no such button.
inline bool tapButton(OffscreenRun& run, const std::string& picture) {
    eng::MenuItemSprite* b = button(scene(), picture);
    if (!b) return false;
    eng::Vec2 p = centre(b);
    run.tap(p.x, p.y);
    return true;
}

/// Trace lines of one type ("sound", "bridge", "scene", "log").
inline std::vector<std::string> ofType(const OffscreenRun& run, const std::string& type) {
    return run.traceWith("\"type\":\"" + type + "\"");
}

/// The trace line announcing `layer` as the running scene.
inline std::string sceneLine(const std::string& layer) {
    return "\"type\":\"scene\",\"layer\":\"" + layer + "\"";
}

constexpr int kFadeFrames = 30;  // a 0.5 s fade at 60 frames per second
constexpr int kBackKey = 6;

/// Steps until `layer` is the running scene and its arrival is in the trace (the fade has
/// ended); false after `maxFrames`.
inline bool reach(OffscreenRun& run, const std::string& layer, int maxFrames = 3 * kFadeFrames) {
    for (int i = 0; i <= maxFrames; ++i) {
        eng::Node* l = run.runningLayer();
        if (l && l->getClassName() == layer && run.traced(sceneLine(layer))) return true;
        if (i < maxFrames) run.step(1);
    }
    return false;
}

}  // namespace scenetest
