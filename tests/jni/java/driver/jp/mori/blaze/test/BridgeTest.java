// Loads the game library into this JVM and checks what its bridge calls deliver to the
// activity: exact strings (Japanese, characters beyond U+FFFF, broken bytes), calls from a
// thread the VM did not start, a throwing method, and methods the activity lacks.
package jp.mori.blaze.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

import jp.mori.blaze.AppActivity;

public class BridgeTest {
    // Native calls of the game's bridge (libblaze_jnitest, on top of libblaze).
    static native void showBrowser(String url);
    static native void showBrowserBytes(byte[] utf8);
    static native void showAll();
    static native void hideAll();
    static native void shareTitle();
    static native void shareClear();
    static native void share(String text, String picturePath);
    static native void showAllOnNativeThread();
    static native byte[] shareTextTitle();
    static native byte[] shareTextClear();
    static native void showBrowserHuge(int megabytes);
    static native void shareHugePath(int megabytes);
    static native int traceCount(byte[] needleUtf8);
    static native boolean soundSetUp(String resources);
    static native int playLooping(String file);
    static native int effectsSounding();
    static native void appEvent(boolean background);

    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static List<String> call(String... entry) { return Arrays.asList(entry); }

    private static List<String> lastCall() {
        return AppActivity.calls.isEmpty() ? null : AppActivity.calls.get(AppActivity.calls.size() - 1);
    }

    private static int tracedLines(String needle) { return traceCount(needle.getBytes(StandardCharsets.UTF_8)); }

    private static boolean traced(String needle) { return tracedLines(needle) > 0; }

    /** Log lines of the bridge (warnings, tag "bridge"). */
    private static int bridgeLogLines() { return tracedLines("\"type\":\"log\",\"priority\":5,\"tag\":\"bridge\""); }

    /**
     * A JVM whose heap cannot hold the argument: NewStringUTF fails with an OutOfMemoryError
     * pending. The call is dropped with one log line and nothing left pending (-Xcheck:jni
     * reports any JNI call made with an exception pending), and the next call goes through.
     */
    private static void outOfMemory() {
        final int megabytes = 64;  // the run's heap is 32 MB
        int logs = bridgeLogLines();
        showBrowserHuge(megabytes);
        check(AppActivity.calls.isEmpty(), "an address the VM cannot hold: showBrowser is not called");
        check(bridgeLogLines() == logs + 1
              && traced("showBrowser not called: an argument could not be made a Java string"),
              "one log line says showBrowser was dropped");
        logs = bridgeLogLines();
        shareHugePath(megabytes);
        check(AppActivity.calls.isEmpty(), "a picture path the VM cannot hold: btnTweete is not called");
        check(bridgeLogLines() == logs + 1
              && traced("btnTweete not called: an argument could not be made a Java string"),
              "one log line says btnTweete was dropped (its first string is given back)");
        showBrowser("https://example.com/after");
        check(call("showBrowser", "https://example.com/after").equals(lastCall()), "the next call goes through");
    }

    /**
     * The app goes to the background with an effect playing: it stops at once, nothing plays
     * while the app is away (the frame loop stops too, so the game asks for none; an effect
     * asked for anyway stays silent), and effects play again once the app is back.
     */
    private static void lifecycle() {
        final String clap = "Clapping_short.mp3";
        check(soundSetUp(System.getProperty("blaze.resources")), "the sound device opens (SDL's dummy driver)");
        check(playLooping(clap) != 0 && effectsSounding() == 1, "an effect plays");
        appEvent(true);
        check(effectsSounding() == 0, "in the background the effect has stopped");
        check(playLooping(clap) == 0 && effectsSounding() == 0, "in the background no effect can play");
        check(traced("background: sound effects stopped"), "one line says the effects stopped");
        appEvent(false);
        check(effectsSounding() == 0, "back in the foreground the stopped effect stays stopped");
        check(playLooping(clap) != 0 && effectsSounding() == 1, "back in the foreground effects play again");
    }

    public static void main(String[] args) {
        final String variant = args.length > 0 ? args[0] : "full";
        final boolean full = !variant.equals("partial");
        // The helper first: it starts recording the trace, then the game library's load entry
        // runs and starts the game.
        System.loadLibrary("blaze_jnitest");
        System.loadLibrary("blaze");
        if (variant.equals("oom") || variant.equals("lifecycle")) {
            if (variant.equals("oom")) outOfMemory();
            else lifecycle();
            finish(variant);
            return;
        }

        check(traced("\"type\":\"log\",\"priority\":3,\"tag\":\"main\",\"text\":\"blaze_native_start\""),
              "the load entry ran the start hook, which logged its name");

        String titleText = new String(shareTextTitle(), StandardCharsets.UTF_8);
        String clearText = new String(shareTextClear(), StandardCharsets.UTF_8);
        check(titleText.contains("ポポくんのともしびを守れ") && clearText.contains("ゲームクリア！！"),
              "the share texts are the game's Japanese texts");

        String store = "https://store.example.com/store/apps/details?id=jp.mori.kite2";
        showBrowser(store);
        check(call("showBrowser", store).equals(lastCall()), "showBrowser gets the address");
        check(traced("\"type\":\"bridge\",\"method\":\"showBrowser\",\"args\":[\"" + store + "\"]"),
              "showBrowser is traced with its argument");

        String astral = "https://example.com/\uD83D\uDD25/\u706B";  // fire emoji, then 火
        showBrowserBytes(astral.getBytes(StandardCharsets.UTF_8));
        check(call("showBrowser", astral).equals(lastCall()), "a character beyond U+FFFF arrives intact");

        showBrowserBytes(new byte[] {'h', 't', 't', 'p', ':', '/', '/', 'a', '/', (byte) 0xff, 'b',
                                     (byte) 0xe3, (byte) 0x81});
        check(call("showBrowser", "http://a/\uFFFDb\uFFFD").equals(lastCall()),
              "broken bytes arrive as replacement characters");

        int before = AppActivity.calls.size();
        shareTitle();
        if (full)
            check(call("btnTweete", titleText, "Retina/twitter_title.png").equals(lastCall()),
                  "the title share: text and picture path intact");
        shareClear();
        shareClear();
        List<String> clear = call("btnTweete", clearText, "Retina/twitter_clear.png");
        int n = AppActivity.calls.size();
        if (full) {
            check(n == before + 3 && clear.equals(AppActivity.calls.get(n - 1))
                  && clear.equals(AppActivity.calls.get(n - 2)),
                  "two clear shares make two identical calls");
            int logs = bridgeLogLines();
            share(AppActivity.THROWING_TEXT, "x.png");
            check(bridgeLogLines() == logs + 1
                  && traced("the activity's method threw java.lang.IllegalStateException: share failed"),
                  "a method that throws: one log line names the exception");
            share("after", "y.png");
            check(call("btnTweete", "after", "y.png").equals(lastCall()),
                  "a method that throws does not break the next call");

            showAll();
            check(call("showAllJNI").equals(lastCall()), "showAllJNI is called");
        } else {
            check(n == before, "btnTweete with another signature is missing: no call");
            showAll();
            check(AppActivity.calls.size() == n, "an activity without showAllJNI: no call");
            check(traced("\"method\":\"showAllJNI\""), "the attempt is still traced");
            check(traced("showAllJNI not called: jp/mori/blaze/AppActivity has no static showAllJNI()V"),
                  "one log line says the activity lacks the method");
        }
        hideAll();
        check(call("hideAllJNI").equals(lastCall()), "hideAllJNI is called");

        if (full) {
            List<String> threadsBefore = new ArrayList<>(AppActivity.threads);
            showAllOnNativeThread();
            String thread = AppActivity.threads.get(AppActivity.threads.size() - 1);
            check(AppActivity.threads.size() == threadsBefore.size() + 1 && !thread.equals("main"),
                  "a call from a native thread is attached and delivered (" + thread + ")");
        }

        finish(variant);
    }

    private static void finish(String variant) {
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("JNI bridge test passed (" + variant + ")");
    }
}
