// The library's load entry: the VM calls it when the activity loads the game library. It
// makes the JNI bridge the platform bridge and calls the native start hook.
#include <jni.h>

#include <memory>

#include "GameApp.h"
#include "JniBridgeBackend.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // A library is loaded once per process; a second load (another class loader) starts nothing.
    static bool started = false;
    if (!started) {
        started = true;
        eng::JniHelper::setBackend(std::make_unique<JniBridgeBackend>(vm, env));
        blaze_native_start(env);
    }
    return JNI_VERSION_1_6;
}
