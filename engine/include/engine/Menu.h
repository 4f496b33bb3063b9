// Menus: a container that turns taps on its items into callbacks.
#pragma once
#include <functional>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace eng {

class MenuItem;
using MenuCallback = std::function<void(Ref*)>;

/// A button: a node with a callback, centred anchor, placed by its menu.
class MenuItem : public Node {
public:
    /// Runs the callback (the menu calls this when a tap ends on the item).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    /// The item's rectangle in its parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }

    /// Keyboard and gamepad focus (see MenuFocus). The item that takes the focus when its
    /// menus are first reached by the keys (instead of the first item drawn).
    void setFocusDefault(bool d) { focusDefault_ = d; }
    bool isFocusDefault() const { return focusDefault_; }
    /// Internal (MenuFocus): whether this item holds the focus.
    void setFocused(bool f) { focused_ = f; }
    bool isFocused() const { return focused_; }
    /// Draws the item, then the focus highlight over it when it holds the visible focus.
    void visit(Renderer& r, const Affine& parent, bool parentVisible = true) override;

protected:
    MenuItem();
    bool initWithCallback(MenuCallback cb);

private:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
    bool focusDefault_ = false;
    bool focused_ = false;
};

/// A button made of two sprites: the normal image, and the selected one shown while pressed.
/// Both are children of the item; its content size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, MenuCallback cb);
    void selected() override;
    void unselected() override;
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    void dumpExtra(JsonWriter& w) const override;

protected:
    MenuItemSprite() = default;
    bool initWithNormalSprite(Node* normal, Node* sel, MenuCallback cb);

private:
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
};

/// Holds menu items and takes the touches that land on them before anything drawn beneath
/// (its touch listener swallows claimed touches). A tap selects the item under it when the
/// touch begins and activates it when the touch ends on the same item. Its default position is
/// the centre of the visible area; items sit at (0, 0) of the menu until laid out.
class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);
    /// Lays the items out in one row centred on the menu's origin, `padding` points apart.
    void alignItemsHorizontallyWithPadding(float padding);
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    /// Whether the arrow keys can reach this menu's items (true by default; off for buttons
    /// that have keys of their own, such as a pause button during play).
    void setFocusable(bool f) { focusable_ = f; }
    bool isFocusable() const { return focusable_; }
    /// A dialog's menu: while one is shown, the keys move only between the items of the
    /// topmost such menu, never to the buttons beneath it.
    void setModal(bool m) { modal_ = m; }
    bool isModal() const { return modal_; }

protected:
    Menu() = default;

private:
    MenuItem* itemForTouch(const Vec2& world) const;
    void forgetRemovedSelection();
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
    bool focusable_ = true;
    bool modal_ = false;
};

}  // namespace eng
