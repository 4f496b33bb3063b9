// The course world of one round: the container node of every piece on the course and the
// owner of the Box2D world the player runs in. It builds the course (through createMap), then
// every frame steps the physics, scrolls, runs the creatures and fire items and decides the end
// of the round.
#pragma once
#include <vector>

#include "engine/Ref.h"
#include "engine/Sprite.h"

class b2World;
class b2Body;
class b2Contact;
class MyListener;
class Player;
class Hurdle;

class Haikei : public eng::Sprite {
public:
    /// Course state: playing, round lost, goal reached.
    enum State { kPlaying = 1, kMissed = 2, kGoal = 3 };

    /// Finishes a freshly allocated course world: initialises it, hands it to the reference
    /// counting and sets the course up. Frees it and returns null if initialisation fails.
    template <class T>
    static T* finish(T* h) {
        if (!h->init()) {
            h->release();
            return nullptr;
        }
        h->autorelease();
        h->onLoad();
        return h;
    }
    ~Haikei() override;
    bool init() override;

    /// Sets the course up: world, course, player, running speed; starts the per-frame routine.
    void onLoad();
    void createBox2d();
    /// Builds the round's pieces; the base builds nothing.
    virtual void createMap();
    void createPlayer();
    /// The per-frame routine; the frame time is ignored (the world always steps 1/60 s).
    void update(float dt) override;

    /// A tap in the jump strip: starts a jump if fewer than two were made since the last landing.
    void jump();
    /// The countdown ran out.
    void timeUp();
    /// Loses the round (once, and never after the goal).
    void miss();
    void missE(float dt);
    void goal();
    void goalE(float dt);
    Player* getPlayerObj() const { return playerObj; }

    // Contact handling, called by MyListener from inside the world step.
    void beginContact(b2Contact* contact);
    void endContact(b2Contact* contact);
    void playerClash();
    /// Whether a side contact is the player moving into that face (a clash).
    bool movesInto(b2Contact* contact) const;
    /// The spring throw, 0.0001 s after landing on a spring.
    void baneJump(float dt);

    // Builders, in points; x arguments are relative to the build cursor.
    void createJimen(int width, int height);
    void createBlock(float x, float y, int width, int height);
    void createDelay(float gap);
    void createGoal(float height);
    void createBane(float dx, float y);
    void power1(float dx, float y);
    void power2(float dx, float y);
    void createDaruma(float dx, float y);
    void createKamome(float dx, float y);
    void createKaeru(float dx, float y);
    void createIka(float dx, float y);
    void createChame(float dx, float y);

    // Read-only views for tools and tests.
    int getState() const { return state; }
    int getJumpCount() const { return jumpCount; }
    bool getInAir() const { return inAir; }
    int getGoalX() const { return goalX; }
    int getCursorX() const { return cursorX; }
    float getStartHeight() const { return startHeight; }
    b2Body* getPlayerBody() const { return playerBody; }
    b2World* getWorld() const { return world; }
    const eng::RefVector<Hurdle>& getHurdles() const { return hurdles; }
    const eng::RefVector<eng::Sprite>& getPowers() const { return powers; }
    const std::vector<b2Body*>& getSpringBodies() const { return springBodies; }
    /// The round's ground blocks and tumbler dolls, in creation order (not owning).
    const std::vector<b2Body*>& getSolidBodies() const { return solidBodies_; }
    /// Frames the per-frame routine has run.
    unsigned long getFrames() const { return frames_; }
    /// From a spring landing to the world step that throws the player (taps are dropped).
    bool getSpringHold() const { return springHold_; }

    /// Points per Box2D metre.
    static constexpr float kPtm = 32.0f;
    static constexpr float kStepSeconds = 1.0f / 60.0f;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    static constexpr float kGravity = -50.0f;
    /// Running speed on the ground (metres per second).
    static constexpr float kRunSpeed = 5.0f;
    /// Upward force of a jump and of a spring throw (newtons, for one step).
    static constexpr float kJumpForce = 200.0f;
    static constexpr float kSpringForce = 355.0f;
    /// The player stays this far from the screen's left edge while the course scrolls.
    static constexpr float kScrollX = 60.0f;
    /// The course stops scrolling when the goal is this far from the left edge.
    static constexpr int kGoalScreenX = 160;
    /// Below this course y the player has fallen off.
    static constexpr float kFallY = -30.0f;
    static constexpr float kMissSeconds = 1.5f;
    static constexpr float kGoalSeconds = 1.8f;
    static constexpr float kBaneJumpSeconds = 0.0001f;

protected:
    Haikei();

    /// Top of the first ground block (course y); the builder sets it before building.
    float startHeight = 30;
    int goalX = 0;
    b2World* world = nullptr;
    MyListener* contactListener = nullptr;
    b2Body* playerBody = nullptr;
    Player* playerObj = nullptr;
    int state = kPlaying;
    int cursorX = 0;
    int jumpCount = 0;
    bool inAir = false;
    eng::RefVector<Hurdle> hurdles;
    eng::RefVector<eng::Sprite> powers;
    std::vector<b2Body*> springBodies;

private:
    b2Body* createStaticBox(float cx, float cy, float halfW, float halfH, void* userData);
    /// The creatures' trigger and hit tests for one frame, with the player at (px, py).
    void testHurdles(float px, float py);
    void indexHurdles();
    // A long course has a hundred creatures but only a few can act in any one frame, so the
    // tests visit only those: a creature wakes shortly before its trigger line comes within
    // reach and retires once the player is past the reach of its hit box for good.
    std::vector<std::size_t> hurdlesByWake_;  // creature indices, by the x at which they wake
    std::size_t nextToWake_ = 0;
    std::vector<std::size_t> awakeHurdles_;   // indices of awake creatures, in creation order
    std::size_t indexedHurdles_ = 0;          // how many creatures the index covers
    std::vector<b2Body*> solidBodies_;
    // At most one upward push acts in a world step: a jump's or a spring's force, applied
    // since the last step (see jump()).
    bool launchPending_ = false;
    bool throwPending_ = false;
    bool springHold_ = false;
    bool knockBackPending_ = false;
    unsigned long frames_ = 0;
    unsigned long startFrame_ = 0;
};
