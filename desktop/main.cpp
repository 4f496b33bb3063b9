// blaze: the desktop program. It reads its command line (flags, environment, the resource
// root, with the source tree's resources the last place it looks) and hands the options to the
// shared start-up, with the window's icon, the desktop activity (browser, clipboard, window
// title) and its controls and settings (keys, gamepad, fullscreen, sound). It chooses the
// engine's backends: SDL, the PNG reader and curl.
#include <memory>
#include <optional>

#include "CommandLine.h"
#include "DesktopActivity.h"
#include "DesktopControls.h"
#include "DesktopSettings.h"
#include "GameMain.h"
#include "QuietStart.h"
#include "RecordReset.h"
#include "engine/FileUtils.h"
#include "engine/PngReader.h"
#include "engine/curl/Curl.h"
#include "engine/sdl/Locales.h"
#include "engine/sdl/SdlBackend.h"

#ifndef BLAZE_DEFAULT_RESOURCES
#define BLAZE_DEFAULT_RESOURCES "Resources"
#endif

namespace {

std::unique_ptr<DesktopControls> g_controls;

void prepareWindow(eng::Host& host, bool sizeGiven, bool fullscreen) {
    // Without a display the window will not open: nothing is read, written or said here, so
    // that the failure's one line is all the player reads.
    if (!host.viewError().empty()) return;
    // A still screen (the title, a dialog, a pause) is drawn once, not sixty times a second.
    host.setDrawOnlyChanges(true);
    g_controls = std::make_unique<DesktopControls>(host, eng::FileUtils::getInstance()->getWritablePath());
    g_controls->prepare(sizeGiven, fullscreen);
}

void finishWindow(eng::Host&) {
    if (g_controls) g_controls->finish();
    g_controls.reset();
}

std::string settingsLanguage(const std::string& dir) { return DesktopSettings::peek(dir).language; }

}  // namespace

int main(int argc, char** argv) {
    skipUnreachableVideoDrivers();
    eng::sdl::install();
    eng::sdl::installAudio();
    eng::net::install();
    eng::curl::install();
    GameOptions options;
    if (const std::optional<int> rc = CommandLine::read(argc, argv, BLAZE_DEFAULT_RESOURCES, options)) return *rc;
    GameMainSetup setup;
    setup.dataFolderName = "blaze";  // ~/.local/share/blaze/
    if (options.resetRecords) return RecordReset::run(options.dataDir, setup.dataFolderName);
    setup.installActivity = installDesktopActivity;
    setup.prepareWindow = prepareWindow;
    setup.finishWindow = finishWindow;
    setup.settingsLanguage = settingsLanguage;
    setup.preferredLocales = eng::sdl::preferredLocales;
    // The same picture as the desktop entry's icon.
    setup.windowIcon = "app_icon.png";
    return launchGame(options, setup);
}
