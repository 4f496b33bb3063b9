// The bridge backend of the phone app (and of the JVM tests): real JNI calls of the activity's
// static methods, on the JNI environment of the calling thread.
#pragma once
#include <jni.h>

#include "engine/Bridge.h"

class JniBridgeBackend : public eng::BridgeBackend {
public:
    /// Keeps the VM and, from the loading thread, the class loader that can find the app's
    /// classes also from threads the VM did not start.
    JniBridgeBackend(JavaVM* vm, JNIEnv* loadingEnv);
    ~JniBridgeBackend() override;
    JniBridgeBackend(const JniBridgeBackend&) = delete;
    JniBridgeBackend& operator=(const JniBridgeBackend&) = delete;

    bool getStaticMethodInfo(eng::JniMethodInfo& info, const char* classPath, const char* method,
                             const char* signature) override;
    void* newStringUTF(eng::JniMethodInfo& info, const char* utf8) override;
    void callStaticVoidMethod(eng::JniMethodInfo& info, const std::vector<void*>& args) override;
    void deleteLocalRef(eng::JniMethodInfo& info, void* ref) override;

    /// The environment of the calling thread, attaching the thread (until it ends) if needed.
    JNIEnv* currentEnv();
    /// A local reference to one of the app's classes ("jp/mori/blaze/X"), also from threads the
    /// VM did not start; null (nothing pending) when there is none.
    jclass findClass(JNIEnv* env, const char* classPath);

private:
    JavaVM* vm_;
    jobject classLoader_ = nullptr;   // global reference
    jmethodID loadClass_ = nullptr;
};
