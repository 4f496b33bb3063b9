// The platform bridge: calls of static methods of "the activity" looked up by class path,
// method name and JNI signature. A missing method makes the look-up fail softly.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// A looked-up static method: the backend's environment, a local class reference and the
/// method id (opaque to the game).
struct JniMethodInfo {
    void* env = nullptr;
    void* classID = nullptr;
    void* methodID = nullptr;
};

/// One backend: real JNI (Android, or a JVM in tests) or the desktop activity.
class BridgeBackend {
public:
    virtual ~BridgeBackend() = default;
    virtual bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                     const char* method, const char* signature) = 0;
    /// A new local string reference made from UTF-8.
    virtual void* newStringUTF(JniMethodInfo& info, const char* utf8) = 0;
    virtual void callStaticVoidMethod(JniMethodInfo& info, const std::vector<void*>& args) = 0;
    virtual void deleteLocalRef(JniMethodInfo& info, void* ref) = 0;
};

/// The engine's JNI utility; forwards to the backend chosen at start-up.
class JniHelper {
public:
    static void setBackend(std::unique_ptr<BridgeBackend> b);
    static BridgeBackend* getBackend();
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* method, const char* signature);
};

}  // namespace eng
