// The start-up both programs share: from the options a program has read (the desktop from its
// command line, the phone from SDL's paths), checks every file it was given before a window
// opens, sets up the host, launches the game and runs it to the end. What differs between the
// desktop and the phone comes in as a GameMainSetup.
#pragma once
#include <string>
#include <vector>

namespace eng {
class Host;
}

/// What the program that starts the game decides for its platform.
struct GameMainSetup {
    /// Name of the game's folder in the user's data directory ("blaze").
    std::string dataFolderName;
    /// Called once the view is open, before the game launches, for what the program still sets
    /// up of its platform: the desktop installs its activity as the bridge backend (`quiet`,
    /// for --no-browser and --offscreen, asks it only to log calls); the phone, whose bridge is
    /// in place since the library loaded, its https. Null: nothing.
    void (*installActivity)(bool quiet) = nullptr;
    /// True where the window is the whole display (a phone); otherwise the window is the
    /// largest of the design's shape within 90% of the display height.
    bool windowFillsDisplay = false;
    /// Picture for the window icon ("" = none); a relative name is found like any resource.
    std::string windowIcon;
    /// Windowed runs only: called once the default frame size is set and before the view
    /// opens (`sizeGiven`: --window gave it; `fullscreen`: --fullscreen), and again after the
    /// last frame. The desktop's controls and settings come in here.
    void (*prepareWindow)(eng::Host& host, bool sizeGiven, bool fullscreen) = nullptr;
    void (*finishWindow)(eng::Host& host) = nullptr;
    /// The system's preferred locales, most preferred first (SDL's list); null: none, which
    /// gives the Japanese pictures.
    std::vector<std::string> (*preferredLocales)() = nullptr;
    /// The language kept in the program's own settings in the writable directory `dir` (ends
    /// in a separator); "" for none. Null where the program keeps no settings (the phone).
    std::string (*settingsLanguage)(const std::string& dir) = nullptr;
};

/// What a run is asked for, as plain values: on the desktop its flags and environment.
struct GameOptions {
    bool offscreen = false, fullscreen = false;
    /// Quit after this many frames (-1: never).
    long frames = -1;
    /// Frame size in pixels (0: the default).
    int width = 0, height = 0;
    /// The writable directory ("" = the engine's default: the folder `dataFolderName` in the
    /// user's data directory); made if missing.
    std::string dataDir;
    /// The resource root (the folder holding Retina/, normal/ and res/): a folder on disk, or
    /// on the phone one inside the app's package, which SDL's file reads look in.
    std::string resources;
    /// Commands to run ("" = none).
    std::string scriptFile;
    /// Start straight in this round (0: the menus).
    int round = 0;
    bool seedSet = false;
    long seed = 0;
    bool trace = false, noBrowser = false;
    std::string iconServer, storeHost, developerId;
    bool iconServerSet = false, storeHostSet = false, developerIdSet = false;
    /// The desktop's --reset-records: empty the records of the runs and end (no launch).
    bool resetRecords = false;
    /// The pictures' language asked for ("ja" or "en"); "" = the settings', else the system's.
    std::string language;
};

/// A run from options already read: checks every file before a window opens, sets up the host,
/// launches the game (in round `round` if given), runs it to the end and shuts down. Returns
/// the exit status: 0 when the game ends, 2 for a bad file, 1 if no window can open.
int launchGame(const GameOptions& options, const GameMainSetup& setup);
