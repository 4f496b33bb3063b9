// blaze: the desktop program. The shared start-up does the work; the desktop gives it the
// source tree's resources and the desktop activity (browser, clipboard, window title).
#include "DesktopActivity.h"
#include "GameMain.h"

#ifndef BLAZE_DEFAULT_RESOURCES
#define BLAZE_DEFAULT_RESOURCES "Resources"
#endif

int main(int argc, char** argv) {
    GameMainSetup setup;
    setup.defaultResourceRoot = BLAZE_DEFAULT_RESOURCES;
    setup.installActivity = installDesktopActivity;
    return gameMain(argc, argv, setup);
}
