// The help scene: one full-screen picture explaining the game. A touch anywhere or the Back
// key leads to the title.
#pragma once
#include "engine/Events.h"
#include "engine/Node.h"

class HelpLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static HelpLayer* create();

    bool init() override;
    /// Plays the cursor sound and fades to the title; claims the touch.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    /// The Back key fades to the title, without a sound.
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

private:
    HelpLayer() = default;
    void goTitle();
};
