// The clear scene after round 20: applause, the looping flame, a message, and buttons back to
// the title and to share. The Back key works from 1.0 s after the scene opens.
#pragma once
#include "engine/Events.h"
#include "engine/Node.h"

class ClearLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static ClearLayer* create();

    bool init() override;
    /// One-shot timer: installs the key listener.
    void enableTouch(float dt);
    /// Fades to the title scene (no sound of its own).
    void goTitle();
    /// The Back key leads to the title.
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    /// How long the Back key stays inert after the scene opens (seconds).
    static constexpr float kKeyDelaySeconds = 1.0f;

private:
    ClearLayer() = default;
};
