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

bool isFocusMove(Button b, FocusMove& m) {
    switch (b) {
        case Button::Up: case Button::PadUp: m = FocusMove::Up; return true;
        case Button::Down: case Button::PadDown: m = FocusMove::Down; return true;
        case Button::Left: case Button::PadLeft: m = FocusMove::Left; return true;
        case Button::Right: case Button::PadRight: m = FocusMove::Right; return true;
        default: return false;
    }
}

}  // namespace

ControlCommand ControlMapping::map(const DesktopButton& e, const ControlContext& where) {
    const Button b = e.button;
    // Settings work everywhere and act on the press; their release is swallowed too.
    Kind setting = Kind::Consume;
    if (b == Button::F11 || (b == Button::Enter && e.alt)) setting = Kind::ToggleFullscreen;
    else if (b == Button::M) setting = Kind::ToggleMute;
    else if (b == Button::Minus || b == Button::PadLeftShoulder) setting = Kind::VolumeDown;
    else if (b == Button::Plus || b == Button::PadRightShoulder) setting = Kind::VolumeUp;
    if (setting != Kind::Consume) return command(e.down ? setting : Kind::Consume);

    // Escape and the pad's B are the Back key, pressed and released as the game expects.
    if (b == Button::Escape || b == Button::PadB) {
        ControlCommand c = command(Kind::PassKey);
        c.key = eng::KeyCode::KEY_BACK;
        return c;
    }

    const bool playing = where.inRound && !where.paused;
    const bool pauseKey = b == Button::P || b == Button::PadStart;
    if (where.inRound && pauseKey) return e.down ? tapAt(pausePoint()) : command(Kind::Consume);
    if (playing) {
        if (b == Button::Space || b == Button::Up || b == Button::W || b == Button::PadA)
            return e.down ? tapAt(jumpPoint()) : command(Kind::Consume);
        FocusMove m;
        if (isFocusMove(b, m) || b == Button::Enter) return command(Kind::Consume);
    } else {
        FocusMove m;
        if (isFocusMove(b, m)) return e.down ? focus(m) : command(Kind::Consume);
        if (b == Button::Enter || b == Button::Space || b == Button::PadA || b == Button::PadStart)
            return command(e.down ? Kind::PressFocus : Kind::Consume);
    }
    // Every other key reaches the game unchanged.
    ControlCommand c = command(Kind::PassKey);
    c.key = e.key;
    return c;
}
