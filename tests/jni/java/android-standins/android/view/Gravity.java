// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.view;

public class Gravity {
    public static final int TOP = 48;
    public static final int CENTER = 17;
}
