// Keyboard and gamepad focus for menus: finds the items the keys can reach, keeps the focus on
// one of them and moves it by direction.
#include "engine/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Director.h"
#include "engine/Menu.h"

namespace eng {

namespace {

bool g_enabled = false;
bool g_visible = true;
MenuItem* g_focused = nullptr;  // valid only between a refresh and the next change of the tree

struct Reachable {
    std::vector<MenuItem*> items;       // every focusable item, in drawing order
    std::vector<MenuItem*> modalItems;  // the items of the topmost modal menu
};

void collect(Node* node, Reachable& out) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        if (!menu->isEnabled() || !menu->isFocusable() || !menu->isRunning()) return;
        std::vector<MenuItem*> items;
        for (Node* c : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(c);
            if (item && item->isVisible() && item->isEnabled()) items.push_back(item);
        }
        if (items.empty()) return;
        out.items.insert(out.items.end(), items.begin(), items.end());
        if (menu->isModal()) out.modalItems = items;  // a later one is drawn on top
        return;
    }
    for (Node* c : node->getChildren()) collect(c, out);
}

/// Clears the focus flag of every item under `node` except `keep`.
void clearOthers(Node* node, const MenuItem* keep) {
    if (auto* item = dynamic_cast<MenuItem*>(node))
        if (item != keep) item->setFocused(false);
    for (Node* c : node->getChildren()) clearOthers(c, keep);
}

Vec2 centreOf(const MenuItem* item) {
    const Size s = item->getContentSize();
    return item->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

/// The item's box in design points.
Rect worldBox(const MenuItem* item) {
    const Size s = item->getContentSize();
    const Vec2 a = item->convertToWorldSpace(Vec2(0, 0)), b = item->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool overlapsVertically(const Rect& a, const Rect& b) {
    return a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

std::vector<MenuItem*> scope(Scene* scene) {
    Reachable r;
    collect(scene, r);
    return r.modalItems.empty() ? r.items : r.modalItems;
}

}  // namespace

void MenuFocus::setEnabled(bool on) {
    g_enabled = on;
    g_visible = true;
    g_focused = nullptr;
}

bool MenuFocus::isEnabled() { return g_enabled; }

void MenuFocus::setHighlightVisible(bool visible) { g_visible = visible; }

bool MenuFocus::isHighlightVisible() { return g_visible; }

MenuItem* MenuFocus::refresh() {
    g_focused = nullptr;
    if (!g_enabled) return nullptr;
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    if (!scene || d->isInTransition()) return nullptr;
    std::vector<MenuItem*> items = scope(scene);
    MenuItem* chosen = nullptr;
    for (MenuItem* i : items)
        if (i->isFocused()) chosen = i;
    if (!chosen)
        for (MenuItem* i : items)
            if (i->isFocusDefault() && !chosen) chosen = i;
    if (!chosen && !items.empty()) chosen = items.front();
    clearOthers(scene, chosen);
    if (chosen) chosen->setFocused(true);
    g_focused = chosen;
    return chosen;
}

bool MenuFocus::move(FocusMove direction) {
    MenuItem* from = refresh();
    if (!from) return false;
    if (!g_visible) {
        // The first key after the mouse only shows where the focus is.
        g_visible = true;
        return true;
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    const Vec2 origin = centreOf(from);
    const Rect fromBox = worldBox(from);
    const bool sideways = direction == FocusMove::Left || direction == FocusMove::Right;
    MenuItem* best = nullptr;
    double bestScore = 0;
    for (MenuItem* cand : scope(scene)) {
        if (cand == from) continue;
        const Vec2 c = centreOf(cand);
        const double dx = double(c.x) - origin.x, dy = double(c.y) - origin.y;
        double along = 0, across = 0;
        switch (direction) {
            case FocusMove::Up: along = dy; across = dx; break;
            case FocusMove::Down: along = -dy; across = dx; break;
            case FocusMove::Left: along = -dx; across = dy; break;
            case FocusMove::Right: along = dx; across = dy; break;
        }
        if (along <= 0) continue;
        // Left and right stay in the row: the two buttons must overlap in height. Up and down
        // go to the nearest row above or below, preferring what lies straight ahead.
        if (sideways && !overlapsVertically(fromBox, worldBox(cand))) continue;
        constexpr double kAcrossWeight = 2.0;
        const double score = along + kAcrossWeight * std::fabs(across);
        if (!best || score < bestScore) {
            best = cand;
            bestScore = score;
        }
    }
    if (best) {
        from->setFocused(false);
        best->setFocused(true);
        g_focused = best;
    }
    return true;
}

bool MenuFocus::press() {
    MenuItem* item = refresh();
    if (!item) return false;
    g_visible = true;
    // The callback may replace the scene or remove the menu: keep the item alive until it
    // returns, as a tap does.
    item->retain();
    item->activate();
    item->release();
    g_focused = nullptr;
    return true;
}

MenuItem* MenuFocus::focused() { return g_focused; }

bool MenuFocus::showsHighlight(const MenuItem* item) {
    return g_enabled && g_visible && item && item->isFocused() &&
           !Director::getInstance()->isInTransition();
}

}  // namespace eng
