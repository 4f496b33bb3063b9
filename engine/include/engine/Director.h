// The director: the running scene, scene changes, pause, the frame loop and the view.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Scheduler;
class ActionManager;
class EventDispatcher;
class TextureCache;
class Renderer;

enum class ResolutionPolicy { SHOW_ALL };

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

/// The drawing surface: a window, or a picture in memory in the offscreen run. Its frame size
/// is in pixels; the design resolution maps to it with the show-all policy (one scale for both
/// axes, the smaller of width/designWidth and height/designHeight, the design area centred with
/// black bars on the other axis).
class GLView : public Ref {
public:
    /// Makes a view named `name` with the default frame size. It draws nowhere by itself: the
    /// host makes the view of a run (window or memory) and gives it to the director before the
    /// launch handler runs.
    static GLView* create(const std::string& name);
    static void setGLContextAttrs(const GLContextAttrs& a);
    static GLContextAttrs getGLContextAttrs();

    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    Size getFrameSize() const { return frame_; }
    void setFrameSize(float w, float h) { frame_ = Size(w, h); }
    /// The size the picture is drawn at now, in pixels: the frame size until a window is
    /// resized or its drawing size differs (high DPI). The frame size stays what the game
    /// chose its pictures by at launch; the letterbox and touches follow the output.
    void setOutputSize(float w, float h) { output_ = Size(w, h); }
    Size getOutputSize() const { return output_.width > 0 && output_.height > 0 ? output_ : frame_; }
    /// Pixels per design point under the policy.
    float getScale() const;
    /// The design area's rectangle in output pixels (x from the left, y from the top).
    Rect getViewportRect() const;
    /// The visible area in design points (the whole design area under show-all).
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    /// Output pixel (origin top left) to design point (origin bottom left).
    Vec2 convertToDesign(float px, float py) const;
    const std::string& getName() const { return name_; }

private:
    GLView() = default;
    std::string name_;
    Size frame_{640, 1136};
    Size output_{0, 0};
    Size design_{320, 568};
};

/// Owns the running scene, the scheduler, the action manager, the event dispatcher and the
/// texture cache. One per process; `reset()` returns it to its initial state (tests).
class Director {
public:
    static Director* getInstance();
    /// Destroys scenes, timers, actions, listeners and textures and forgets the view.
    static void reset();

    GLView* getOpenGLView() const { return view_; }
    void setOpenGLView(GLView* v);

    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float s) { contentScale_ = s; }
    float getContentScaleFactor() const { return contentScale_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    /// Makes `scene` the running scene at the start of the next frame, with no transition.
    void runWithScene(Scene* scene);
    /// Replaces the running scene (directly, or through a transition scene such as a fade).
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    /// True while a scene transition is in progress.
    bool isInTransition() const;

    /// Pause stops the scheduler and the actions; drawing and input go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    /// Stops and restarts the frame loop (background / foreground): no frames run while stopped.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    /// Ends the main loop after the current frame.
    void end();
    bool isEnding() const { return ending_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    TextureCache* getTextureCache() const { return textures_.get(); }

    /// One frame of the game: scene switch, scheduler and actions (unless paused), autorelease
    /// drain, and drawing into `r` (if not null). Called by the host loop; input and HTTP
    /// delivery happen before it.
    void mainLoop(Renderer* r);
    /// Starts a game frame: timers scheduled and actions started from here on (by input, HTTP
    /// delivery, the frame's own updates, timers and actions) count from the next frame. The
    /// host calls this at the start of a tick, before input; mainLoop calls it when nobody has.
    void beginFrame();
    /// Internal: the transition scene reports its end here.
    void setNextScene(Scene* s);
    /// Frames run so far by mainLoop.
    unsigned long getTotalFrames() const { return frames_; }
    /// Internal: makes a scene waiting from runWithScene/replaceScene the running scene now
    /// (the host calls this at the start of a tick, before input; mainLoop calls it too).
    void applyPendingScene() { applyNextScene(); }
    /// Draws the running scene into `r` with the view's show-all mapping.
    void drawScene(Renderer& r);

private:
    Director();
    ~Director();
    void applyNextScene();
    GLView* view_ = nullptr;
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    /// Scene changes asked for while a fade runs (or is about to): run one after another.
    std::vector<Scene*> queued_;
    float contentScale_ = 1.0f;
    double interval_ = 1.0 / 60.0;
    bool paused_ = false, animating_ = true, ending_ = false;
    bool frameBegun_ = false;
    unsigned long frames_ = 0;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<TextureCache> textures_;
};

/// A scene change through a colour: for the first half of the duration the old scene fades to
/// the colour, for the second half the new scene fades in from it. The old scene keeps running
/// until the end; the new scene is entered (starts running) when the fade ends, and the old one
/// then leaves the stage and is released. Input is not delivered during the fade.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    ~TransitionFade() override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer& r, const Affine& parent, bool parentVisible) override;
    /// Internal: advances the fade by one frame (called by the director even while paused).
    void tick();
    bool isFinished() const { return finished_; }

private:
    TransitionFade() = default;
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    Color3B color_;
    int totalFrames_ = 30, frame_ = 0;
    bool finished_ = false;
};

}  // namespace eng
