#include "DesktopActivity.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "NativeBridge.h"
#include "Settings.h"
#include "engine/FileUtils.h"
#include "engine/Host.h"
#include "engine/Log.h"

// Declared outside the unnamed namespace so that it names the C library's variable; the launcher
// inherits this environment.
extern char** environ;

namespace {

constexpr const char* kTag = "DesktopActivity";
constexpr const char* kBrowserLauncher = "xdg-open";
#ifndef BLAZE_STORE_HOST
#define BLAZE_STORE_HOST "store.example.com"
#endif
#ifndef BLAZE_WEB_HOST
#define BLAZE_WEB_HOST "blaze.example.com"
#endif
// Off unless the build names a real store for the desktop (BLAZE_DESKTOP_STORE).
#ifndef BLAZE_DESKTOP_STORE
#define BLAZE_DESKTOP_STORE 0
#endif
constexpr const char* kProjectPage = "https://" BLAZE_WEB_HOST "/blaze/";

// The order must match kMethods, since a position in that table is used as a value of this enum.
// kMethodCount has to stay last.
enum MethodIndex { kShowBrowser, kShowAll, kHideAll, kTweete, kMethodCount };

struct MethodDef {
    const char* name;
    const char* signature;
};
constexpr MethodDef kMethods[kMethodCount] = {
    {"showBrowser", "(Ljava/lang/String;)V"},
    {"showAllJNI", "()V"},
    {"hideAllJNI", "()V"},
    {"btnTweete", "(Ljava/lang/String;Ljava/lang/String;)V"},
};

// Stands for the activity class in a look-up's class reference; it is never freed.
char gClassToken;

// A missing or null argument reads as empty text. The empty string is static, so the returned
// reference stays valid after the call.
const std::string& arg(const std::vector<void*>& args, std::size_t i) {
    static const std::string empty;
    return i < args.size() && args[i] ? *static_cast<const std::string*>(args[i]) : empty;
}

}  // namespace

bool DesktopActivity::getStaticMethodInfo(eng::JniMethodInfo& info, const char* classPath,
                                          const char* method, const char* signature) {
    if (std::strcmp(classPath, NativeBridge::ACTIVITY_CLASS) != 0) return false;
    for (int i = 0; i < kMethodCount; ++i) {
        if (std::strcmp(method, kMethods[i].name) == 0 &&
            std::strcmp(signature, kMethods[i].signature) == 0) {
            info.env = this;
            info.classID = &gClassToken;
            // One is added so that a found method never has a null id: showBrowser becomes 1 and
            // btnTweete 4. callStaticVoidMethod takes the one off again.
            info.methodID = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1));
            return true;
        }
    }
    return false;
}

void* DesktopActivity::newStringUTF(eng::JniMethodInfo&, const char* utf8) {
    return new std::string(utf8 ? utf8 : "");
}

void DesktopActivity::deleteLocalRef(eng::JniMethodInfo&, void* ref) {
    // The class reference points at a static char, not a heap string, so deleting it would be
    // undefined behaviour; a caller may release it here like other references.
    if (ref && ref != &gClassToken) delete static_cast<std::string*>(ref);
}

void DesktopActivity::callStaticVoidMethod(eng::JniMethodInfo& info, const std::vector<void*>& args) {
    const auto index = reinterpret_cast<std::uintptr_t>(info.methodID);
    // Valid ids run from 1 to 4. An id of 0, as left by a look-up that filled nothing in, is
    // ignored.
    if (index < 1 || index > kMethodCount) return;
    switch (static_cast<int>(index - 1)) {
        case kShowBrowser: showBrowser(arg(args, 0)); break;
        case kShowAll: setOverlay(true); break;
        case kHideAll: setOverlay(false); break;
        case kTweete: btnTweete(arg(args, 0), arg(args, 1)); break;
        default: break;
    }
}

void DesktopActivity::showBrowser(const std::string& asked) {
    // An address starting with '-' would reach the launcher as an option.
    if (asked.empty() || asked[0] == '-') {
        eng::log(eng::LOG_WARN, kTag, "refused to open \"%s\"", asked.c_str());
        return;
    }
    // With no store for the desktop, its pages (other apps, the promoted apps, the review)
    // would be a placeholder: the project's own page stands in for them.
    const std::string url = desktopAddress(asked);
    if (url != asked) eng::log(eng::LOG_INFO, kTag, "no store on the desktop: %s instead of %s", url.c_str(), asked.c_str());
    if (quiet_) {
        eng::log(eng::LOG_INFO, kTag, "browser (not opened): %s", url.c_str());
        return;
    }
    // No shell: the address is one argument of the launcher, whatever it contains.
    std::string launcher = kBrowserLauncher;
    std::string address = url;
    char* argv[] = {&launcher[0], &address[0], nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, kBrowserLauncher, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        eng::log(eng::LOG_WARN, kTag, "cannot start %s: %s", kBrowserLauncher, std::strerror(rc));
        return;
    }
    eng::log(eng::LOG_INFO, kTag, "browser: %s", url.c_str());
    // Reap the launcher when it is done, without holding up the game.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

void DesktopActivity::btnTweete(const std::string& text, const std::string& picturePath) {
    // The picture's path is only logged. If the look-up finds nothing, the name is logged as it
    // was given.
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(picturePath);
    const char* picture = full.empty() ? picturePath.c_str() : full.c_str();
    std::string error;
    if (!quiet_) {
        if (eng::Host::get().setClipboardText(text, error))
            eng::log(eng::LOG_INFO, kTag, "share text copied to the clipboard, picture %s", picture);
        else
            eng::log(eng::LOG_WARN, kTag, "clipboard: %s", error.c_str());
    } else {
        eng::log(eng::LOG_INFO, kTag, "share (not copied), picture %s", picture);
    }
    eng::log(eng::LOG_INFO, kTag, "shared: %s", text.c_str());
}

void DesktopActivity::setOverlay(bool shown) {
    // The phone shows its ad banner here; the desktop has none, and its window title stays.
    overlay_ = shown;
    eng::log(eng::LOG_INFO, kTag, "%s", shown ? "overlay shown" : "overlay hidden");
}

bool DesktopActivity::storeConfigured() {
    return BLAZE_DESKTOP_STORE || Settings::appStoreHost != BLAZE_STORE_HOST;
}

std::string DesktopActivity::desktopAddress(const std::string& url) {
    if (storeConfigured()) return url;
    const std::string storePrefix = "https://" + Settings::appStoreHost + "/";
    if (url.compare(0, storePrefix.size(), storePrefix) != 0) return url;
    return kProjectPage;
}

void installDesktopActivity(bool noBrowser) {
    eng::JniHelper::setBackend(std::make_unique<DesktopActivity>(noBrowser));
}
