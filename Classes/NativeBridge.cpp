#include "NativeBridge.h"

#include <string>
#include <vector>

#include "engine/Bridge.h"
#include "engine/Trace.h"

namespace {

constexpr const char* kSigNoArgs = "()V";
constexpr const char* kSigOneString = "(Ljava/lang/String;)V";
constexpr const char* kSigTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// Looks the static method up, calls it with the arguments as new Java strings and deletes
// every local reference it made. A method the activity lacks makes the call a no-op.
void callActivity(const char* method, const char* signature, const std::vector<const char*>& args) {
    std::vector<std::string> traced;
    for (const char* a : args) traced.emplace_back(a ? a : "");
    eng::Trace::get().bridge(method, traced);

    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, NativeBridge::ACTIVITY_CLASS, method, signature))
        return;
    eng::BridgeBackend* backend = eng::JniHelper::getBackend();
    std::vector<void*> strings;
    strings.reserve(args.size());
    for (const char* a : args) strings.push_back(backend->newStringUTF(info, a ? a : ""));
    backend->callStaticVoidMethod(info, strings);
    for (void* s : strings) backend->deleteLocalRef(info, s);
    backend->deleteLocalRef(info, info.classID);
}

}  // namespace

void NativeBridge::showBrowser(const char* url) { callActivity("showBrowser", kSigOneString, {url}); }

void NativeBridge::showAll() { callActivity("showAllJNI", kSigNoArgs, {}); }

void NativeBridge::hideAll() { callActivity("hideAllJNI", kSigNoArgs, {}); }

void NativeBridge::btnTweete(const char* text, const char* picturePath) {
    callActivity("btnTweete", kSigTwoStrings, {text, picturePath});
}
