// The game scene of one round: backgrounds, the course world with the player, the HUD, the
// bottom panel with the jump strip, the pause button and the pause dialog. It turns taps into
// jumps, pauses the engine, and moves on when the round is won, lost or given up.
#pragma once
#include "Rounds.h"
#include "engine/Events.h"
#include "engine/Node.h"

class Haikei;

class GameLayer : public eng::Layer {
public:
    /// Where goLayer leads.
    enum SceneKind { kSceneSelect = 0, kSceneResult = 1, kSceneClear = 2 };

    /// A new scene with a new game layer for `round` (1 to 20), which becomes the instance.
    static eng::Scene* scene(int round);
    /// A new game layer for `round`; auto-released, null if it cannot be initialised.
    static GameLayer* create(int round);
    /// Wraps a created layer in a new scene and makes it the instance (scene() uses this;
    /// tests use it with layers of their own).
    static eng::Scene* sceneWith(GameLayer* layer);
    /// The current game layer (null when there is none).
    static GameLayer* getInstance();
    ~GameLayer() override;

    bool initWithRound(int round);
    /// The round goes on stage: one more try in its record.
    void onEnter() override;

    Haikei* getHaikei() const { return haikei_; }
    int getRound() const { return round_; }
    virtual bool getIsPause() { return isPause_; }
    virtual void setIsPause(bool p) { isPause_ = p; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onKeyReleased(eng::KeyCode key, eng::Event* event);

    // The pause machinery.
    void btnStop();
    void stop();
    void cancelPause();
    void no();
    void yes();

    /// 1.5 s after a lost round: the result scene.
    void gameOver();
    /// 1.8 s after the goal: raises the stored progress, then the round select or clear scene.
    void clear();
    /// Fades (0.5 s through black) to the scene of `kind`. Only the first call of a layer
    /// leads anywhere, so a late end-of-round callback cannot start a second scene change.
    void goLayer(int kind);
    /// True once goLayer has started the scene change.
    bool isLeaving() const { return leaving_; }

    /// The jump strip: y up to and including 110, x strictly between 20 and 300.
    static bool inJumpStrip(const eng::Vec2& p);

    static constexpr int kPauseDialogTag = 2;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr int kLastRound = kRoundCount;

protected:
    GameLayer() = default;
    /// Makes the course world of the round; tests put their own courses here.
    virtual Haikei* createHaikei(int round);

private:
    Haikei* haikei_ = nullptr;
    int round_ = 0;
    bool isPause_ = false;
    bool leaving_ = false;
};
