// The phone's main: SDL's activity calls SDL_main in the game library on SDL's own thread once
// the library is loaded (its JNI_OnLoad has made the bridge and the GameApp by then). It runs
// the start-up the desktop program runs, with the phone's differences: resources in the APK's
// assets, the app's internal storage as the writable directory, the whole display as the
// window, https through the platform (Java's HTTP stack and the system's trust store), and no
// sound while the app is in the background. The desktop's flags work here too (the tests run
// it offscreen in a JVM).
#include <jni.h>

#include <SDL.h>

#include "GameMain.h"
#include "JniHttpTransport.h"
#include "PhoneLifecycle.h"
#include "engine/PngReader.h"
#include "engine/sdl/SdlBackend.h"

#ifndef BLAZE_DEFAULT_RESOURCES
#define BLAZE_DEFAULT_RESOURCES "Resources"
#endif

namespace {

// https goes through the platform's own stack and trust store (the activity's Java side);
// the JNI bridge has been the bridge backend since JNI_OnLoad.
void setUpPhonePlatform(bool /*quiet*/) { JniHttpTransport::install(); }

}  // namespace

extern "C" JNIEXPORT int SDL_main(int argc, char** argv) {
    eng::sdl::install();
    eng::sdl::installAudio();
    eng::net::install();
    GameMainSetup setup;
#ifdef __ANDROID__
    // SDL's file I/O reads relative paths from the assets, which hold the one folder Resources/.
    setup.defaultResourceRoot = "Resources";
    setup.resourcesOnDisk = false;
    const char* storage = SDL_AndroidGetInternalStoragePath();
    if (storage) setup.defaultDataDir = storage;
#else
    // The same library in a JVM on the desktop (the tests): resources from the disk.
    setup.defaultResourceRoot = BLAZE_DEFAULT_RESOURCES;
#endif
    setup.dataFolderName = "blaze";  // without internal storage (the JVM tests): as the desktop
    setup.windowFillsDisplay = true;
    phone::silenceInTheBackground();
    setup.installActivity = setUpPhonePlatform;
    return gameMain(argc, argv, setup);
}
