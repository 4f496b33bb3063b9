// The desktop stand-in for the phone app's activity: opens the browser, shares through the
// clipboard, and notes the phone's ad overlay (the desktop shows none).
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

    /// Whether the desktop links to a store: a store host was given (--store-host,
    /// BLAZE_STORE_HOST), or the build says the default one is real (BLAZE_DESKTOP_STORE).
    static bool storeConfigured();
    /// The address the browser opens for `url`: with no store configured, a store page becomes
    /// the project's own page; any other address is unchanged.
    static std::string desktopAddress(const std::string& url);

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
