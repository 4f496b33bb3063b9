// The SDL backend (engine_sdl): the window and the offscreen frame, the renderer's canvas,
// textures, text through SDL_ttf and fontconfig, file reads through SDL's file I/O, and sound
// through SDL_mixer. A program that draws or plays installs it before it starts the host.
#pragma once
#include <memory>

struct SDL_Renderer;

namespace eng {
namespace platform {
class Backend;
class Canvas;
class Platform;
}  // namespace platform

namespace sdl {

/// Makes the SDL backend the engine's (once per process; later calls do nothing). Sound is
/// apart: `installAudio`.
void install();
/// Makes SDL_mixer the engine's sound device.
void installAudio();
/// The SDL backend itself.
platform::Backend& backend();
/// A resizable window with an accelerated renderer. Needs SDL video.
std::unique_ptr<platform::Platform> makeWindowed();
/// Whether windows are the phone's (the whole display, not resizable, portrait; on by default
/// on Android): the phone's start-up sets it before the host opens its view.
void usePhoneWindow(bool on);
/// A software renderer drawing into a surface in memory; no display, no SDL_Init.
std::unique_ptr<platform::Platform> makeOffscreen();
/// A canvas drawing with `renderer` (not owned; it must outlive the canvas).
std::unique_ptr<platform::Canvas> makeCanvas(SDL_Renderer* renderer);

}  // namespace sdl
}  // namespace eng
