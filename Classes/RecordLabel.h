// The round select's line with a round's record (best time left, tries, clears): for the round
// whose button holds the keyboard focus where there is one, else for a round chosen by the
// scene. It sits apart from the grid and moves nothing.
#pragma once
#include <utility>
#include <vector>

#include "RoundRecord.h"
#include "engine/Label.h"

namespace eng {
class MenuItem;
}

class RecordLabel : public eng::Label {
public:
    /// Reads every round's record once; shows `round`'s while no button holds the focus.
    /// Auto-released; null if it cannot be made.
    static RecordLabel* create(int round);
    /// While `item` holds the focus the line shows `round`'s record.
    void follow(eng::MenuItem* item, int round);
    /// The round shown now (0: none, the line is hidden).
    int shownRound() const { return shown_; }

    void onEnter() override;
    void update(float dt) override;

    /// The line is cut to this width (design points).
    static constexpr float kMaxWidth = 300;

private:
    RecordLabel() = default;
    void show(int round);

    RoundRecord::All records_;
    bool known_ = false;
    int fallback_ = 0;
    int shown_ = -1;
    std::vector<std::pair<eng::MenuItem*, int>> items_;
};
