// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.view.inputmethod;

public class BaseInputConnection implements InputConnection {
    public BaseInputConnection(android.view.View targetView, boolean fullEditor) { }
}
