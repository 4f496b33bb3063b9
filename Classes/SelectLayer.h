// The round select scene: twenty rounds in a 4 × 5 grid, open ones as numbered buttons (the
// newest in red), locked ones as a key picture; a back button and the Back key lead to the title.
#pragma once
#include "Rounds.h"
#include "engine/Events.h"
#include "engine/Node.h"

class SelectLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static SelectLayer* create();

    bool init() override;
    /// Fades to the game scene of `round` (no sound of its own).
    void goGame(int round);
    /// Plays the cursor sound and fades to the title scene.
    void goTitle();
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    /// The grid point (design points) of the button of round index i (0 to 19).
    static eng::Vec2 gridPoint(int i);

    static constexpr int kRounds = kRoundCount;

private:
    SelectLayer() = default;
};
