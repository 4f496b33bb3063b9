// The result scene after a lost or abandoned round: play the same round again, or go back to
// the title. It shows the platform's overlay views while it is on screen.
#pragma once
#include "engine/Events.h"
#include "engine/Node.h"

class ResultLayer : public eng::Layer {
public:
    /// Where `goScene` leads.
    enum SceneKind { kSceneTitle = 1, kSceneGame = 2 };

    /// A new scene holding a new result layer for `round`, which becomes the instance.
    static eng::Scene* scene(int round);
    static ResultLayer* create(int round);
    /// The result layer made by the last `scene()`.
    static ResultLayer* getInstance();

    bool init() override;
    void goTitle() { goScene(kSceneTitle); }
    void goGame() { goScene(kSceneGame); }
    /// Plays the cursor sound, hides the overlay views and fades to the title or the game.
    void goScene(int kind);
    /// Any released key leads to the title.
    void onKeyReleased(eng::KeyCode key, eng::Event* event);
    int getRound() const { return round_; }

private:
    explicit ResultLayer(int round) : round_(round) {}
    const int round_;
};
