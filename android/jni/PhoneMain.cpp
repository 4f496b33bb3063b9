// The phone's main: SDL's activity calls SDL_main in the game library on SDL's own thread once
// the library is loaded (its JNI_OnLoad has made the bridge and the GameApp by then). It runs
// the start-up the desktop program runs, with the phone's differences: resources in the APK's
// assets, the app's internal storage as the writable directory, the whole display as the
// window, https through the platform (Java's HTTP stack and the system's trust store), and no
// sound while the app is in the background. On a phone it takes no flags: its options come
// from SDL's paths. The library built for the JVM tests on the desktop reads the desktop's
// command line instead, which the tests use to run it offscreen.
#include <jni.h>

#include <SDL.h>

#include <optional>

#include "GameMain.h"
#include "JniHttpTransport.h"
#include "PhoneLifecycle.h"
#include "engine/PngReader.h"
#include "engine/sdl/Locales.h"
#include "engine/sdl/SdlBackend.h"

// The library built on the desktop for the JVM tests reads the desktop's flags; a phone's (and
// this file compiled with Android's headers for the check of the phone's sources) reads none.
#if defined(BLAZE_DESKTOP_COMMAND_LINE) && !defined(__ANDROID__)
#define BLAZE_READS_FLAGS 1
#include "CommandLine.h"
#endif

namespace {

// https goes through the platform's own stack and trust store (the activity's Java side);
// the JNI bridge has been the bridge backend since JNI_OnLoad.
void setUpPhonePlatform(bool /*quiet*/) { JniHttpTransport::install(); }

#ifndef BLAZE_READS_FLAGS
/// The phone's options: the resources are the one folder Resources/ of the APK's assets (SDL's
/// file reads take relative paths from there), the saved progress lives in the app's internal
/// storage.
GameOptions phoneOptions() {
    GameOptions options;
    options.resources = "Resources";
#ifdef __ANDROID__
    if (const char* storage = SDL_AndroidGetInternalStoragePath()) options.dataDir = storage;
#endif
    return options;
}
#endif

}  // namespace

extern "C" JNIEXPORT int SDL_main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    eng::sdl::install();
    eng::sdl::usePhoneWindow(true);  // also in the desktop JVM that tests this library
    eng::sdl::installAudio();
    eng::net::install();
#ifdef BLAZE_READS_FLAGS
    // The same library in a JVM on the desktop (the tests): resources from the disk.
    GameOptions options;
    if (const std::optional<int> rc = CommandLine::read(argc, argv, BLAZE_DEFAULT_RESOURCES, options)) return *rc;
#else
    const GameOptions options = phoneOptions();
#endif
    GameMainSetup setup;
    setup.dataFolderName = "blaze";  // without internal storage (the JVM tests): as the desktop
    setup.windowFillsDisplay = true;
    phone::silenceInTheBackground();
    setup.installActivity = setUpPhonePlatform;
    // The pictures follow the phone's language; it keeps no settings of its own.
    setup.preferredLocales = eng::sdl::preferredLocales;
    return launchGame(options, setup);
}
