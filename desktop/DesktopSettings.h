// The desktop player's own settings (sound, fullscreen, window size, language, keys), kept in "settings.ini"
// in the data directory beside the saved progress.
#pragma once
#include <memory>
#include <string>

#include "KeyBindings.h"

/// One `key=value` line per setting; `#` starts a comment. A missing or unreadable file, or a
/// line that makes no sense, leaves the defaults in place (with one log line per read however
/// many lines were ignored), never a failure. Only a regular file of at most kMaxFileBytes is
/// read: a FIFO, device, directory or larger file gives the defaults and a line naming it.
class DesktopSettings {
public:
    static constexpr const char* kFileName = "settings.ini";
    static constexpr int kVolumeStep = 10;  // percent per press of - or +
    static constexpr int kMaxVolume = 100;  // percent
    static constexpr int kMaxFileBytes = 64 * 1024;

    bool muted = false;
    int volume = kMaxVolume;  // percent, 0..100
    bool fullscreen = false;
    /// The last window size in pixels; 0 x 0 when none was kept.
    int windowWidth = 0, windowHeight = 0;
    /// "ja", "en", or "" when the player has not chosen (the system's language is used).
    std::string language;
    /// The chosen jump, pause and confirm keys; a set with a key twice or a fixed key in it is
    /// not read (the default keys are kept).
    KeyBindings keys;

    /// Reads `dir` + "settings.ini" (`dir` ends in a separator, as the writable path does).
    static DesktopSettings load(const std::string& dir);
    /// The same without a log line, for a look before the launch (its trace stays the same).
    static DesktopSettings peek(const std::string& dir);
    /// Parses the text of a settings file; `source` names it in log lines.
    static DesktopSettings parse(const std::string& text, const std::string& source);
    /// The file's text for these settings.
    std::string format() const;
    /// Writes the file atomically (a temporary file in `dir`, then a rename over the old one),
    /// so that a crash never leaves half a file. Settings that came from `load` write only the
    /// keys changed since the load (or the last save) over what the file holds now, so two
    /// copies of the game do not undo each other's changes. False (and a log line) on failure.
    bool save(const std::string& dir) const;

    /// One volume step up or down, kept within 0..100.
    void stepVolume(int steps);
    /// Compares the settings (not what they were loaded from).
    bool operator==(const DesktopSettings& o) const;

private:
    static DesktopSettings parseText(const std::string& text, const std::string& source, bool warn);
    static bool readText(const std::string& path, std::string& text, bool warn);
    DesktopSettings mergedWithFile(const std::string& path) const;
    DesktopSettings withoutBase() const;
    /// The values as read or last written, shared by the copies of these settings; null for
    /// settings made in code, which write every key.
    std::shared_ptr<DesktopSettings> loaded_;
};
