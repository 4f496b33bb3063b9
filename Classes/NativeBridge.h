// The game's calls into the platform's activity: open a web address, show and hide the
// activity's views over the game, share a text with a picture. One way: nothing comes back.
#pragma once

class NativeBridge {
public:
    NativeBridge() = delete;
    /// The activity's class path, as the JNI look-up takes it.
    static constexpr const char* ACTIVITY_CLASS = "jp/mori/blaze/AppActivity";

    /// "showBrowser": opens `url` in the browser.
    static void showBrowser(const char* url);
    /// "showAllJNI": shows the activity's views that lie over the game.
    static void showAll();
    /// "hideAllJNI": hides them again.
    static void hideAll();
    /// "btnTweete": hands `text` and the picture at `picturePath` (relative to the resource
    /// root) to the share function.
    static void btnTweete(const char* text, const char* picturePath);
};
