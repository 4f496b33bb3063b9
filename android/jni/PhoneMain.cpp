// The phone's main: SDL's activity calls SDL_main in the game library on SDL's own thread once
// the library is loaded (its JNI_OnLoad has made the bridge and the GameApp by then). It runs
// the start-up the desktop program runs, with the phone's differences: resources in the APK's
// assets, the app's internal storage as the writable directory, the whole display as the
// window, and the certificate authorities of the assets for https. The desktop's flags work
// here too (the tests run it offscreen in a JVM).
#include <jni.h>

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

#include "GameMain.h"
#include "engine/FileUtils.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/PngReader.h"
#include "engine/curl/Curl.h"
#include "engine/sdl/SdlBackend.h"

#ifndef BLAZE_DEFAULT_RESOURCES
#define BLAZE_DEFAULT_RESOURCES "Resources"
#endif

namespace {

constexpr const char* kTag = "main";
/// The bundle beside Retina/, normal/ and res/ in the resource root (android/assets/cacert.pem).
constexpr const char* kCertificateBundle = "cacert.pem";
constexpr const char* kCertificateStart = "-----BEGIN CERTIFICATE-----";

// curl on the phone cannot read the system's store: https trusts the bundle of the assets.
// Called once the host knows the resource root, before the game launches.
void trustBundledCertificates() {
    auto pem = std::make_shared<const std::string>(
        eng::FileUtils::getInstance()->getStringFromFile(kCertificateBundle));
    std::size_t count = 0;
    for (std::size_t at = pem->find(kCertificateStart); at != std::string::npos;
         at = pem->find(kCertificateStart, at + 1))
        ++count;
    if (count == 0) {
        eng::log(eng::LOG_ERROR, kTag, "no certificate authorities in %s: https cannot work",
                 kCertificateBundle);
        return;
    }
    eng::HttpClient* http = eng::HttpClient::getInstance();
    eng::HttpLimits limits = http->getLimits();
    limits.trustedCertificatesPem = pem;
    http->setLimits(limits);
    eng::log(eng::LOG_DEBUG, kTag, "https trusts the %zu certificate authorities of %s", count,
             kCertificateBundle);
}

// The JNI bridge is the backend since JNI_OnLoad and calls the activity either way; what is
// left of the phone's platform is the trust store.
void setUpPhonePlatform(bool /*quiet*/) { trustBundledCertificates(); }

}  // namespace

extern "C" JNIEXPORT int SDL_main(int argc, char** argv) {
    eng::sdl::install();
    eng::sdl::installAudio();
    eng::net::install();
    eng::curl::install();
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
    setup.installActivity = setUpPhonePlatform;
    return gameMain(argc, argv, setup);
}
