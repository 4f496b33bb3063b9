// The engine's JNI utility: every look-up goes to the backend chosen at start-up (real JNI in
// the phone app and in the JVM tests, the desktop activity in the desktop program). Without a
// backend every look-up fails, so bridge calls become silent no-ops.
#include "engine/Bridge.h"

namespace eng {

namespace {
std::unique_ptr<BridgeBackend>& backend() {
    static std::unique_ptr<BridgeBackend> b;
    return b;
}
}  // namespace

void JniHelper::setBackend(std::unique_ptr<BridgeBackend> b) { backend() = std::move(b); }

BridgeBackend* JniHelper::getBackend() { return backend().get(); }

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* method, const char* signature) {
    info = JniMethodInfo();
    if (!backend() || !classPath || !method || !signature) return false;
    return backend()->getStaticMethodInfo(info, classPath, method, signature);
}

}  // namespace eng
