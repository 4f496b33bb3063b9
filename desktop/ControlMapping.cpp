// The desktop's key and gamepad mapping, as one table of decisions.
#include "ControlMapping.h"

using eng::FocusMove;
using Kind = ControlCommand::Kind;

namespace {

ControlCommand command(Kind k) {
    ControlCommand c;
    c.kind = k;
    return c;
}

ControlCommand tapAt(const eng::Vec2& p) {
    ControlCommand c = command(Kind::Tap);
    c.point = p;
    return c;
}

ControlCommand focus(FocusMove m) {
    ControlCommand c = command(Kind::MoveFocus);
    c.move = m;
    return c;
}

ControlCommand backKey() {
    ControlCommand c = command(Kind::PassKey);
    c.key = eng::KeyCode::KEY_BACK;
    return c;
}

// Writes m only when it returns true. Otherwise m keeps whatever it held, so callers must not read
// it after a false result.
bool isFocusMove(Button b, FocusMove& m) {
    switch (b) {
        case Button::Up: case Button::PadUp: m = FocusMove::Up; return true;
        case Button::Down: case Button::PadDown: m = FocusMove::Down; return true;
        case Button::Left: case Button::PadLeft: m = FocusMove::Left; return true;
        case Button::Right: case Button::PadRight: m = FocusMove::Right; return true;
        default: return false;
    }
}

bool isJump(Button b) { return b == Button::Space || b == Button::Up || b == Button::W || b == Button::PadA; }
bool isBack(Button b) { return b == Button::Escape || b == Button::PadB; }
bool isPause(Button b) { return b == Button::P || b == Button::PadStart || isBack(b); }
/// Presses the focused button in a menu or a dialog.
bool isConfirm(Button b) {
    return b == Button::Enter || b == Button::Space || b == Button::PadA || b == Button::PadStart;
}

/// A press in a menu or a dialog: the arrows move, the confirm keys press, `extraConfirm`
/// presses too; anything else does nothing.
ControlCommand menuPress(Button b, bool extraConfirm) {
    FocusMove m;
    if (extraConfirm || isConfirm(b)) return command(Kind::PressFocus);
    if (isFocusMove(b, m)) return focus(m);
    return command(Kind::Consume);
}

}  // namespace

ControlCommand ControlMapping::map(const DesktopButton& e, const ControlContext& where) {
    const Button b = e.button;
    // Settings work everywhere and at once, and act on the press; their release is swallowed.
    Kind setting = Kind::Consume;
    if (b == Button::F11 || (b == Button::Enter && e.alt)) setting = Kind::ToggleFullscreen;
    else if (b == Button::M) setting = Kind::ToggleMute;
    else if (b == Button::Minus || b == Button::PadLeftShoulder) setting = Kind::VolumeDown;
    else if (b == Button::Plus || b == Button::PadRightShoulder) setting = Kind::VolumeUp;
    if (setting != Kind::Consume) return command(e.down ? setting : Kind::Consume);

    const ControlScene s = where.scene;
    // Menu scenes hear the Back key as the game expects it, pressed and released: it acts on
    // the release, which counts only when this scene took the press.
    const bool backScene = s == ControlScene::Select || s == ControlScene::Result ||
                           s == ControlScene::Clear || s == ControlScene::Help;
    if (!e.down) return backScene && isBack(b) && where.armed ? backKey() : command(Kind::Consume);
    const ControlCommand c = pressIn(b, where);
    // In its first moment a scene's focus may move, but nothing is pressed.
    return where.ready || c.kind == Kind::MoveFocus ? c : command(Kind::Consume);
}

ControlCommand ControlMapping::pressIn(Button b, const ControlContext& where) {
    // The options screen takes every key but the settings': Back closes it, and it is a menu
    // of its own (no pause key reaches the round beneath).
    if (where.optionsShown) return isBack(b) ? command(Kind::CloseOptions) : menuPress(b, false);
    if (b == Button::O) return command(where.optionsReachable ? Kind::OpenOptions : Kind::Consume);
    switch (where.scene) {
        case ControlScene::Round:
            if (where.paused) {
                if (isPause(b)) return command(Kind::PlayOn);  // the key that paused goes on
                return menuPress(b, false);
            }
            if (isJump(b)) return tapAt(jumpPoint());
            if (isPause(b)) return tapAt(pausePoint());
            return command(Kind::Consume);
        case ControlScene::Title:
            if (isBack(b)) return command(where.quitAsked || where.reviewShown ? Kind::CloseDialog : Kind::AskQuit);
            return menuPress(b, false);
        case ControlScene::Result:
            if (isBack(b)) return backKey();
            // The jump keys a player is still hammering press the focused button (retry).
            return menuPress(b, isJump(b));
        case ControlScene::Select:
        case ControlScene::Clear:
        case ControlScene::Help:
            if (isBack(b)) return backKey();
            return menuPress(b, false);
        case ControlScene::Other: break;
    }
    return command(Kind::Consume);
}
