// The application object: where the engine hands control to the game at launch.
#pragma once
#include "engine/Application.h"

class GameApp : public eng::Application {
public:
    GameApp() = default;
    ~GameApp() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
    /// The pictures follow the drawing size: the high-resolution set once it is tall enough.
    void applicationViewDidResize() override;

private:
    /// Makes the high-resolution set (or the 1x one) the pictures that are loaded from now on.
    void usePictureSet(bool retina);
    bool retina_ = false;
};

/// The native start hook: the library's load entry calls it once, with the JNI environment
/// (unused). It logs its name and creates the one GameApp.
extern "C" void blaze_native_start(void* jniEnv);
