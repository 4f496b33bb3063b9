// The desktop's volume indicator: the round's flame gauge, filled to the effects volume (empty
// while muted) with the figure on it, shown over the running scene for about a second after M,
// - or +.
#pragma once
#include <string>

#include "engine/Node.h"

class VolumeIndicator : public eng::Node {
public:
    /// Frames the indicator stays (a second at 60 steps a second).
    static constexpr int kShownFrames = 60;
    static VolumeIndicator* create();
    /// The text on the gauge: "80%", or "ミュート".
    static std::string caption(int volumePercent, bool muted);

    /// Shows `volumePercent` (0..100) or muted on top of `scene` for kShownFrames frames;
    /// moves the indicator there if it was on another scene.
    void show(eng::Scene* scene, int volumePercent, bool muted);
    /// Counts one frame; hides the indicator when its time is up.
    void frame();
    bool isShown() const { return framesLeft_ > 0; }

private:
    VolumeIndicator() = default;
    bool build();
    eng::Node* cover_ = nullptr;
    eng::Node* label_ = nullptr;
    int framesLeft_ = 0;
};
