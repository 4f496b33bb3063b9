// The short line the round select and clear scenes show while a cleared round is not yet saved
// (the file is busy, full or read-only); it goes by itself once the round is stored.
#pragma once
#include "engine/Label.h"

class SaveNotice : public eng::Label {
public:
    /// Adds the notice to `layer` at `position` (design points) if progress waits to be saved;
    /// otherwise adds nothing.
    static void addTo(eng::Node* layer, const eng::Vec2& position);

    /// The notice's text.
    static constexpr const char* kText = "記録をまだ保存できません";
    static constexpr float kFontSize = 10;

    void onEnter() override;
    void update(float dt) override;

private:
    SaveNotice() = default;
};
