// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.widget;

public class EditText extends TextView {
    public EditText(android.content.Context context) { super(context); }
}
