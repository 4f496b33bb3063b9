#include "NativeBridge.h"

#include <string>
#include <vector>

#include "engine/Bridge.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace {

constexpr const char* kSigNoArgs = "()V";
constexpr const char* kSigOneString = "(Ljava/lang/String;)V";
constexpr const char* kSigTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

constexpr const char* kTag = "bridge";

// Looks the static method up, calls it with the arguments as new Java strings and deletes
// every local reference it made. A method the activity lacks makes the call a no-op. A string
// that cannot be made (the VM is out of memory) drops the call: the backend has cleared what
// the VM raised, and one line says which call was lost.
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
    bool made = true;
    for (const char* a : args) {
        void* s = backend->newStringUTF(info, a ? a : "");
        if (!s) {
            made = false;
            break;
        }
        strings.push_back(s);
    }
    if (made)
        backend->callStaticVoidMethod(info, strings);
    else
        eng::log(eng::LOG_WARN, kTag, "%s not called: an argument could not be made a Java string", method);
    for (void* s : strings) backend->deleteLocalRef(info, s);
    backend->deleteLocalRef(info, info.classID);
}

}  // namespace

void NativeBridge::showBrowser(const char* url) { callActivity("showBrowser", kSigOneString, {url}); }

void NativeBridge::showAll() { callActivity("showAllJNI", kSigNoArgs, {}); }

void NativeBridge::hideAll() { callActivity("hideAllJNI", kSigNoArgs, {}); }

void NativeBridge::btnTweete(const char* text, const char* picturePath) {
    // The activity opens the picture by its path under the resource root, without the file
    // search: a picture of the chosen language is named by its path in the language folder.
    std::string picture = picturePath ? picturePath : "";
    const eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string& language = files->getLanguageFolder();
    if (!language.empty() && !picture.empty() && picture.front() != '/' &&
        files->isFileExist(language + "/" + picture))
        picture = language + "/" + picture;
    callActivity("btnTweete", kSigTwoStrings, {text, picture.c_str()});
}
