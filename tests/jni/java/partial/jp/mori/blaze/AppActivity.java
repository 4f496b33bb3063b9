// An activity that lacks "showAllJNI" (an older app): calls of it must come to nothing.
package jp.mori.blaze;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

public class AppActivity {
    public static final List<List<String>> calls = Collections.synchronizedList(new ArrayList<>());
    public static final List<String> threads = Collections.synchronizedList(new ArrayList<>());
    public static final String THROWING_TEXT = "throw from the activity";

    private static void record(String... entry) {
        calls.add(Arrays.asList(entry));
        threads.add(Thread.currentThread().getName());
    }

    public static void showBrowser(String url) { record("showBrowser", url); }

    public static void hideAllJNI() { record("hideAllJNI"); }

    /** The right name with the wrong signature is missing too. */
    public static void btnTweete(String text) { record("btnTweete", text); }
}
