// The desktop player's own settings (sound, fullscreen, window size), kept in "settings.ini"
// in the data directory beside the saved progress.
#pragma once
#include <string>

/// One `key=value` line per setting; `#` starts a comment. A missing or unreadable file, or a
/// line that makes no sense, leaves the defaults in place (with a log line), never a failure.
class DesktopSettings {
public:
    static constexpr const char* kFileName = "settings.ini";
    static constexpr int kVolumeStep = 10;  // percent per press of - or +
    static constexpr int kMaxVolume = 100;  // percent

    bool muted = false;
    int volume = kMaxVolume;  // percent, 0..100
    bool fullscreen = false;
    /// The last window size in pixels; 0 x 0 when none was kept.
    int windowWidth = 0, windowHeight = 0;

    /// Reads `dir` + "settings.ini" (`dir` ends in a separator, as the writable path does).
    static DesktopSettings load(const std::string& dir);
    /// Parses the text of a settings file; `source` names it in log lines.
    static DesktopSettings parse(const std::string& text, const std::string& source);
    /// The file's text for these settings.
    std::string format() const;
    /// Writes the file atomically (a temporary file in `dir`, then a rename over the old one),
    /// so that a crash never leaves half a file. False (and a log line) on failure.
    bool save(const std::string& dir) const;

    /// One volume step up or down, kept within 0..100.
    void stepVolume(int steps);
    bool operator==(const DesktopSettings& o) const;
};
