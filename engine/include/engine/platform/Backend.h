// What the engine core asks of a backend library besides the platform itself: decoding
// pictures, drawing text, reading files, and (installed apart) playing sounds. The program
// installs a backend (engine_sdl: `eng::sdl::install()`, `eng::sdl::installAudio()`) before it
// starts the host; without one the core reads files itself and has no view, no pictures from
// files, no text and no sound.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Pixels.h"

namespace eng {
namespace platform {

class Platform;

/// How a line of text is laid out in a label's picture.
enum class TextAlign { Left, Center, Right };

/// A label's text as the backend draws it: white on transparent, in pixels.
struct TextStyle {
    std::string font;  ///< the font name the game asked for (a name with "Bold" is drawn bold)
    std::string file;  ///< the font file to draw with, resolved ("" if it is missing)
    int pixels = 1;    ///< the font size in pixels
    TextAlign align = TextAlign::Left;
};

/// The sound device: effects loaded from files, played on a fixed number of channels.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Opens the device with `channels` mixing channels; false (logged) if there is none.
    virtual bool open(int channels) = 0;
    virtual void close() = 0;
    /// A sound loaded from the file at `path`, or null (and why in `error`).
    virtual void* load(const std::string& path, std::string& error) = 0;
    virtual void free(void* sound) = 0;
    virtual void haltAll() = 0;
    /// Plays `sound` on a free channel; the channel, or -1.
    virtual int play(void* sound, bool loop) = 0;
    /// A channel's level, 0..1.
    virtual void setLevel(int channel, float level) = 0;
    virtual void setPanning(int channel, std::uint8_t left, std::uint8_t right) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    /// A resizable window (vsync where offered; the host paces frames too).
    virtual std::unique_ptr<Platform> makeWindowed() = 0;
    /// Drawing into memory; no display.
    virtual std::unique_ptr<Platform> makeOffscreen() = 0;
    /// Decodes a picture file held in memory (PNG and what else the backend reads) into RGBA.
    virtual bool decodePicture(const unsigned char* data, std::size_t len, Pixels& out) = 0;
    /// Called on a worker thread that decoded pictures, before it ends: frees what the backend
    /// keeps for that thread.
    virtual void workerThreadEnds() {}
    /// `text` if one line of it is at most `maxPixels` wide, else its longest start (cut
    /// between characters) that fits with an ellipsis after it. False if the font is missing.
    virtual bool fitText(const TextStyle& style, const std::string& text, int maxPixels, std::string& out) = 0;
    /// Draws `text`, wrapped at `wrapPixels` (0: one line), at the top of a box of
    /// `boxW` x `boxH` pixels (0: the text's own size; at most `maxSide`), aligned inside it.
    /// False if the font is missing or the text cannot be drawn (logged).
    virtual bool renderText(const TextStyle& style, const std::string& text, int wrapPixels, int boxW, int boxH,
                            int maxSide, Pixels& out) = 0;
    /// Whether `path` names a readable file (on the phone also an asset, by relative path).
    virtual bool fileExists(const std::string& path) = 0;
    /// The whole file; false (and `out` empty) if it cannot be read to its end.
    virtual bool readFile(const std::string& path, std::vector<unsigned char>& out) = 0;
};

/// Makes `backend` (not owned; it lives as long as the process) the one the engine uses.
void install(Backend* backend);
/// The installed backend, or null.
Backend* installed();
/// The sound device is installed on its own (only a program that plays sound links it):
/// `device` is not owned and lives as long as the process.
void installAudio(AudioDevice* device);
/// The installed sound device, or null (the game then runs silent).
AudioDevice* installedAudio();

}  // namespace platform
}  // namespace eng
