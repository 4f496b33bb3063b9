#include "PhoneLifecycle.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace phone {

namespace {

constexpr const char* kTag = "audio";

// Without mixing channels nothing sounds and nothing can start: taking them away halts what
// plays, and the engine's effects find no free channel until they are given back. The mixer
// takes its own lock for both, so this is safe on whichever thread SDL sends the event.
int onAppEvent(void*, SDL_Event* e) {
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return 1;  // no sound device: nothing to do
    if (e->type == SDL_APP_WILLENTERBACKGROUND) {
        Mix_AllocateChannels(0);
        eng::log(eng::LOG_DEBUG, kTag, "background: sound effects stopped");
    } else if (e->type == SDL_APP_DIDENTERFOREGROUND) {
        Mix_AllocateChannels(eng::SoundEffects::kMixChannels);
        eng::log(eng::LOG_DEBUG, kTag, "foreground: sound effects can play");
    }
    return 1;
}

}  // namespace

void silenceInTheBackground() {
    SDL_DelEventWatch(onAppEvent, nullptr);  // once, however often it is called
    SDL_AddEventWatch(onAppEvent, nullptr);
}

}  // namespace phone
