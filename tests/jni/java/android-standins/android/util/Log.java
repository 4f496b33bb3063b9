// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.util;

public class Log {
    private Log() { }

    public static int w(String tag, String message) {
        System.out.println("W/" + tag + ": " + message);
        return 0;
    }

    public static int w(String tag, String message, Throwable thrown) {
        return w(tag, message + ": " + thrown);
    }
}
