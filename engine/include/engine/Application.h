// The application object the game derives from; the engine calls its lifecycle handlers.
#pragma once

namespace eng {

/// The one application instance of the process. The constructor records it as the instance.
class Application {
public:
    virtual ~Application();
    /// Called once the engine is ready (view, loop); the game builds its first scene here.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background.
    virtual void applicationDidEnterBackground() = 0;
    /// The app came back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
    /// The view's drawing size changed (a window was resized, maximised or made fullscreen).
    virtual void applicationViewDidResize() {}
    /// Called before the view is made; the context attributes it records are read by no backend.
    virtual void initGLContextAttrs();

    static Application* getInstance();

protected:
    Application();
};

}  // namespace eng
