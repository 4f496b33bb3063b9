// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.widget;

public class TextView extends android.view.View {
    private CharSequence text = "";

    public TextView(android.content.Context context) { super(context); }

    public void setText(CharSequence text) { this.text = text; }

    public CharSequence getText() { return text; }

    public void setGravity(int gravity) { }

    public void setTextColor(int color) { }
}
