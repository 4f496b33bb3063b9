// The desktop stand-in for the phone app's activity: opens the browser, shares through the
// clipboard, and shows its overlay (a banner in the window title) when asked.
#pragma once
#include <string>
#include <vector>

#include "engine/Bridge.h"

/// The bridge backend of the desktop program. It answers look-ups of the activity's four
/// static methods on NativeBridge::ACTIVITY_CLASS with their exact signatures; anything else
/// is missing, as on a phone.
class DesktopActivity : public eng::BridgeBackend {
public:
    /// With `quiet` (--no-browser, the offscreen run) calls are only logged: no browser starts,
    /// the clipboard and the window stay untouched.
    explicit DesktopActivity(bool quiet) : quiet_(quiet) {}

    bool getStaticMethodInfo(eng::JniMethodInfo& info, const char* classPath, const char* method,
                             const char* signature) override;
    void* newStringUTF(eng::JniMethodInfo& info, const char* utf8) override;
    void callStaticVoidMethod(eng::JniMethodInfo& info, const std::vector<void*>& args) override;
    void deleteLocalRef(eng::JniMethodInfo& info, void* ref) override;

    /// True between "showAllJNI" and "hideAllJNI".
    bool isOverlayShown() const { return overlay_; }

private:
    void showBrowser(const std::string& url);
    void btnTweete(const std::string& text, const std::string& picturePath);
    void setOverlay(bool shown);
    bool quiet_;
    bool overlay_ = false;
};

/// Installs the desktop activity as the bridge backend. With `noBrowser` (and in the offscreen
/// run) calls are only logged and traced.
void installDesktopActivity(bool noBrowser);
