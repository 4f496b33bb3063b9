// A stand-in for the app's activity that records every call of its four static methods.
package jp.mori.blaze;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

public class AppActivity {
    /** One entry per call: the method name, then its arguments. */
    public static final List<List<String>> calls = Collections.synchronizedList(new ArrayList<>());
    /** The names of the threads the calls came on, in call order. */
    public static final List<String> threads = Collections.synchronizedList(new ArrayList<>());

    /** A share text that makes btnTweete throw, to see the game survive a failing method. */
    public static final String THROWING_TEXT = "throw from the activity";

    private static void record(String... entry) {
        calls.add(Arrays.asList(entry));
        threads.add(Thread.currentThread().getName());
    }

    public static void showBrowser(String url) { record("showBrowser", url); }

    public static void showAllJNI() { record("showAllJNI"); }

    public static void hideAllJNI() { record("hideAllJNI"); }

    public static void btnTweete(String text, String picturePath) {
        record("btnTweete", text, picturePath);
        if (THROWING_TEXT.equals(text)) throw new IllegalStateException("share failed");
    }
}
