// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.content;

public class ActivityNotFoundException extends RuntimeException {
    private static final long serialVersionUID = 1L;
}
