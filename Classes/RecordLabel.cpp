/*
 * Shows one round's saved record as a line of text, reading all records once at creation and then
 * checking each frame which registered button has the focus, so that a change of focus swaps the
 * text.
 */
#include "RecordLabel.h"

#include <new>

#include "Constants.h"
#include "engine/MenuFocus.h"

using namespace eng;

namespace {
// Cream, as the scene's own lines on the evening sky.
const Color3B kTextColor{255, 244, 214};
}  // namespace

RecordLabel* RecordLabel::create(int round) {
    RecordLabel* l = new (std::nothrow) RecordLabel();
    if (!l) return nullptr;
    if (!l->initWithSystemFont("", FONT_BOLD, RoundRecord::kFontSize, Size(), TextHAlignment::CENTER)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    l->setColor(kTextColor);
    l->fallback_ = round;
    // Must come before show(), which reads both; a false result keeps the line hidden for every
    // round.
    l->known_ = RoundRecord::all(l->records_);
    l->show(round);
    return l;
}

// The pointer is only compared, never dereferenced; for an item added twice the later round wins.
void RecordLabel::follow(MenuItem* item, int round) { items_.emplace_back(item, round); }

void RecordLabel::onEnter() {
    Label::onEnter();
    scheduleUpdate();
}

void RecordLabel::update(float) {
    if (!MenuFocus::isEnabled()) return;
    const MenuItem* focused = MenuFocus::refresh();
    int round = 0;
    for (const auto& [item, r] : items_)
        if (item == focused) round = r;
    show(round);
}

void RecordLabel::show(int round) {
    // Spares rebuilding the text every frame; shown_ starts at -1, so a first call with 0 still
    // hides the line.
    if (round == shown_) return;
    shown_ = round;
    // Nothing to show for the back button, or while the file has been held since the launch.
    const bool visible = known_ && round >= 1 && round <= kRoundCount;
    setVisible(visible);
    setString(visible ? Label::fitWidth(RoundRecord::selectText(round, records_[std::size_t(round - 1)]), FONT_BOLD,
                                        RoundRecord::kFontSize, kMaxWidth)
                      : "");
}
