// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.view;

public class InputDevice {
    public static class MotionRange { }
}
