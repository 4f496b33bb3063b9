// The launch counter and the review request: counting launches in the saved record, and the
// dialog the title scene lays over itself on the 4th, 8th and 12th launch.
#pragma once
#include "engine/Node.h"

class VisitUtil : public eng::Layer {
public:
    /// Adds `n` to the stored launch count.
    static void countUp(int n);
    /// True when the stored launch count is 4, 8 or 12.
    static bool isDialog();
    /// The review dialog, auto-released (null if it cannot be made).
    static VisitUtil* create();

    bool init() override;

    /// Launch-count bonus for each answer: declining only postpones the request, accepting
    /// ends it for good.
    static constexpr int kDeclineBonus = 1;
    static constexpr int kAcceptBonus = 20;

private:
    VisitUtil() = default;
    void onNo();
    void onYes();
    void close();
};
