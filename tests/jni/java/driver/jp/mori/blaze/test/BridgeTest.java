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
    static native byte[] traceBytes();

    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static List<String> call(String... entry) { return Arrays.asList(entry); }

    private static List<String> lastCall() {
        return AppActivity.calls.isEmpty() ? null : AppActivity.calls.get(AppActivity.calls.size() - 1);
    }

    private static boolean traced(String needle) {
        for (String line : new String(traceBytes(), StandardCharsets.UTF_8).split("\n"))
            if (line.contains(needle)) return true;
        return false;
    }

    public static void main(String[] args) {
        final boolean full = args.length > 0 && args[0].equals("full");
        // The helper first: it starts recording the trace, then the game library's load entry
        // runs and starts the game.
        System.loadLibrary("blaze_jnitest");
        System.loadLibrary("blaze");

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
            System.out.println("(the bridge reports the activity's exception; a stack trace follows)");
            share(AppActivity.THROWING_TEXT, "x.png");
            share("after", "y.png");
            check(call("btnTweete", "after", "y.png").equals(lastCall()),
                  "a method that throws does not break the next call");

            showAll();
            check(call("showAllJNI").equals(lastCall()), "showAllJNI is called");
        } else {
            check(n == before, "btnTweete with another signature is missing: no call");
            showAll();
            check(AppActivity.calls.size() == n, "an activity without showAllJNI: a silent no-op");
            check(traced("\"method\":\"showAllJNI\""), "the attempt is still traced");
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

        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("JNI bridge test passed (" + (full ? "full" : "partial") + " activity)");
    }
}
