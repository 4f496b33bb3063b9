// The installed backend (FileUtils reads files itself for a program that installs none).
#include "engine/platform/Backend.h"



namespace eng {
namespace platform {

namespace {
Backend*& slot() {
    static Backend* b = nullptr;
    return b;
}
AudioDevice*& audioSlot() {
    static AudioDevice* d = nullptr;
    return d;
}
}  // namespace

void install(Backend* backend) { slot() = backend; }

Backend* installed() { return slot(); }

void installAudio(AudioDevice* device) { audioSlot() = device; }

AudioDevice* installedAudio() { return audioSlot(); }

}  // namespace platform
}  // namespace eng
