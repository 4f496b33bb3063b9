// The phone's sound across the app's lifecycle: when the app goes to the background every
// sound effect stops, and none can play until it is back in the foreground. (The frame loop
// stops and starts with it through the engine's background and foreground handlers.)
#pragma once

namespace phone {

/// Watches SDL's app events from now on. SDL sends them on the thread that sees the change
/// (Android's UI thread), so the effects stop at once, not at the next frame.
void silenceInTheBackground();

}  // namespace phone
