// The desktop activity: which look-ups it answers, the browser started without a shell with
// the address as one argument, refused addresses, the quiet mode, the share and the overlay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Constants.h"
#include "DesktopActivity.h"
#include "NativeBridge.h"
#include "Settings.h"
#include "engine/Trace.h"

using namespace eng;

namespace {

// The launcher is an outside process: its record is awaited for at most this long.
constexpr auto kLauncherWait = std::chrono::seconds(5);
// The launcher record is looked for at this interval, so a finished launch is noticed within
// milliseconds and the full wait is spent only when nothing arrives.
constexpr auto kPoll = std::chrono::milliseconds(5);

class DesktopActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/blaze-desktop-XXXXXX";
        dir_ = mkdtemp(tmpl);
        record_ = dir_ + "/args";
        // A stand-in for xdg-open that writes its argument count and arguments.
        const std::string script = dir_ + "/xdg-open";
        // The script writes to a ".part" file and renames it when complete, so a reader that sees
        // `record_` never gets half of it. The temporary stream closes at the end of this
        // statement, before the script can be run.
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
                              << record_ << ".part && mv " << record_ << ".part " << record_ << "\n";
        chmod(script.c_str(), 0755);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old PATH stays behind the new entry because the script itself still needs to find
        // mv.
        setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
        Trace::get().setSink([this](const std::string& l) { trace_.push_back(l); });
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        JniHelper::setBackend(nullptr);
        // The sink captures `this`, so it must be removed before the fixture is destroyed.
        Trace::get().setSink(nullptr);
        std::remove(record_.c_str());
        std::remove((dir_ + "/xdg-open").c_str());
        // rmdir removes only an empty directory, hence the two files go first.
        rmdir(dir_.c_str());
    }
    DesktopActivity* activity() { return dynamic_cast<DesktopActivity*>(JniHelper::getBackend()); }
    // Returns as soon as the record exists. After a timeout the file can't be opened and the
    // result is an empty string, so the comparison fails instead of hanging.
    std::string launcherRecord() {
        const auto until = std::chrono::steady_clock::now() + kLauncherWait;
        while (access(record_.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(kPoll);
        std::ifstream in(record_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Only lines of type "log" count, so the same text in a bridge line does not match. The needle
    // is compared with the raw JSON line, where quotes are escaped.
    bool logged(const std::string& needle) const {
        for (const std::string& l : trace_)
            if (l.find("\"type\":\"log\"") != std::string::npos && l.find(needle) != std::string::npos) return true;
        return false;
    }
    std::string dir_, record_, oldPath_;
    std::vector<std::string> trace_;
};

TEST_F(DesktopActivityTest, AnswersOnlyTheActivitysFourMethods) {
    installDesktopActivity(true);
    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
        bool found;
    };
    // The refused rows each differ in one respect: a known name with another signature, a name
    // without its JNI suffix, and a known method under another class.
    const Case cases[] = {
        {NativeBridge::ACTIVITY_CLASS, "showBrowser", "(Ljava/lang/String;)V", true},
        {NativeBridge::ACTIVITY_CLASS, "showAllJNI", "()V", true},
        {NativeBridge::ACTIVITY_CLASS, "hideAllJNI", "()V", true},
        {NativeBridge::ACTIVITY_CLASS, "btnTweete", "(Ljava/lang/String;Ljava/lang/String;)V", true},
        {NativeBridge::ACTIVITY_CLASS, "btnTweete", "(Ljava/lang/String;)V", false},
        {NativeBridge::ACTIVITY_CLASS, "showAll", "()V", false},
        {"jp/mori/other/Activity", "showAllJNI", "()V", false},
    };
    for (const Case& c : cases) {
        JniMethodInfo info;
        EXPECT_EQ(JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.sig), c.found) << c.method << c.sig;
    }
}

TEST_F(DesktopActivityTest, OpensTheBrowserWithTheAddressAsOneArgument) {
    installDesktopActivity(false);
    // A shell would split this at the space or semicolon and run the substitutions; passed
    // directly, it arrives as one argument, so the record starts with 1.
    const std::string url = "https://example.com/a b?x='1'&y=\"2\";$(touch /tmp/blaze-pwned)`id`";
    NativeBridge::showBrowser(url.c_str());
    EXPECT_EQ(launcherRecord(), "1\n" + url + "\n");
    // Checked after the record has arrived, when a shell would already have created this file.
    EXPECT_NE(access("/tmp/blaze-pwned", F_OK), 0);
    EXPECT_TRUE(logged("browser: https://example.com/"));
}

TEST_F(DesktopActivityTest, RefusesAnAddressThatLooksLikeAnOption) {
    installDesktopActivity(false);
    NativeBridge::showBrowser("--help");
    NativeBridge::showBrowser("");
    // The backslashes are part of the needle, since the trace line holds the quotes in escaped
    // form.
    EXPECT_TRUE(logged("refused to open \\\"--help\\\""));
    // A harmless address after them shows the refused ones never reached the launcher.
    NativeBridge::showBrowser("https://example.com/");
    EXPECT_EQ(launcherRecord(), "1\nhttps://example.com/\n");
}

TEST_F(DesktopActivityTest, QuietModeOnlyLogsAndTraces) {
    installDesktopActivity(true);
    NativeBridge::showBrowser("https://example.com/");
    NativeBridge::btnTweete(SHARE_TEXT_TITLE, "Retina/twitter_title.png");
    EXPECT_TRUE(logged("browser (not opened): https://example.com/"));
    EXPECT_TRUE(logged("picture Retina/twitter_title.png"));
    EXPECT_TRUE(logged("ポポくん"));
    EXPECT_NE(access(record_.c_str(), F_OK), 0);
    int bridgeLines = 0;
    for (const std::string& l : trace_) bridgeLines += l.find("\"type\":\"bridge\"") != std::string::npos;
    // One bridge line for each of the two calls above, even though nothing was opened.
    EXPECT_EQ(bridgeLines, 2);
}

TEST_F(DesktopActivityTest, OverlayFollowsShowAndHide) {
    installDesktopActivity(true);
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(activity(), nullptr);
    EXPECT_FALSE(activity()->isOverlayShown());
    NativeBridge::showAll();
    EXPECT_TRUE(activity()->isOverlayShown());
    EXPECT_TRUE(logged("overlay shown"));
    NativeBridge::hideAll();
    EXPECT_FALSE(activity()->isOverlayShown());
}

// With no store of its own the desktop opens the project's page for every store page (other
// apps, the promoted apps, the review request); a store host given at run time is used.
TEST_F(DesktopActivityTest, StorePagesOpenTheProjectsPageUnlessAStoreIsGiven) {
    installDesktopActivity(true);
    const std::string project = "https://" BLAZE_WEB_HOST "/blaze/";
    const std::string store = Settings::storeProductUrl("kite2", "");
    ASSERT_EQ(Settings::appStoreHost, BLAZE_STORE_HOST);
    NativeBridge::showBrowser(store.c_str());
    EXPECT_TRUE(logged("browser (not opened): " + project));
    EXPECT_FALSE(logged("browser (not opened): " + store));
    EXPECT_EQ(DesktopActivity::desktopAddress("https://example.org/page"), "https://example.org/page");
    // This host merely begins with the store's name, so a plain prefix comparison would wrongly
    // redirect it.
    EXPECT_EQ(DesktopActivity::desktopAddress("https://" BLAZE_STORE_HOST ".evil.org/"),
              "https://" BLAZE_STORE_HOST ".evil.org/") << "only the store's own host";

    // The host is static and outlives this test. The checks before it is restored are EXPECTs, so
    // a failed one still reaches the last line.
    const std::string saved = Settings::appStoreHost;
    Settings::appStoreHost = "play.example.net";
    EXPECT_TRUE(DesktopActivity::storeConfigured());
    const std::string given = Settings::storeProductUrl("kite2", "");
    EXPECT_EQ(DesktopActivity::desktopAddress(given), given);
    Settings::appStoreHost = saved;
}

}  // namespace
