// The installed backend (FileUtils reads files itself for a program that installs none).
#include "engine/platform/Backend.h"



namespace eng {
namespace platform {

namespace {
Backend*& slot() {
    static Backend* b = nullptr;
    return b;
}
}  // namespace

void install(Backend* backend) { slot() = backend; }

Backend* installed() { return slot(); }

}  // namespace platform
}  // namespace eng
