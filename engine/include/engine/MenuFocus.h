// Keyboard and gamepad focus for menus: the arrow keys move a highlight between the buttons of
// the topmost menus of the running scene and a press activates the highlighted one, as a tap
// on it would.
#pragma once

namespace eng {

class MenuItem;
class Node;

enum class FocusMove { Up, Down, Left, Right };

/// Which items the keys can reach (the scope): every visible, enabled item of the focusable,
/// enabled menus of the running scene, or, while a modal menu (a dialog's) is shown, only the
/// items of the topmost modal menu. The focus is kept in the items themselves, so a removed
/// item simply takes it away; when no item of the scope holds it, the scope's default item
/// (MenuItem::setFocusDefault), else its first item in drawing order, takes it.
///
/// Off until a windowed run switches it on: offscreen runs draw no highlight and move no focus.
class MenuFocus {
public:
    /// Turns focus handling and its highlight on or off (off again after Director::reset).
    static void setEnabled(bool on);
    static bool isEnabled();
    /// Shows or hides the highlight (hidden while the player uses the mouse); the keys still
    /// work, and the first move shows it again without moving.
    static void setHighlightVisible(bool visible);
    static bool isHighlightVisible();

    /// Brings the focus up to date with the running scene; returns the focused item or null
    /// when no item can take the focus. Called before drawing and before every key.
    static MenuItem* refresh();
    /// Moves the focus to the nearest item in that direction: left and right within the row
    /// (items overlapping in height), up and down to the nearest item above or below, straight
    /// ahead preferred. Stays where it is when there is none. True if the scope has an item.
    static bool move(FocusMove direction);
    /// Activates the focused item as a tap would. True if an item was activated.
    static bool press();
    /// The item holding the focus (after the last refresh), or null.
    static MenuItem* focused();
    /// Whether `item` should show the highlight now.
    static bool showsHighlight(const MenuItem* item);
};

}  // namespace eng
