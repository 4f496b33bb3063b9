// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.view;

public class View {
    public static final int VISIBLE = 0;
    public static final int GONE = 8;

    public interface OnGenericMotionListener { }
    public interface OnKeyListener { }
    public interface OnSystemUiVisibilityChangeListener { }
    public interface OnTouchListener { }

    private final android.content.Context context;
    private int visibility = VISIBLE;

    public View(android.content.Context context) { this.context = context; }

    public android.content.Context getContext() { return context; }

    public void setVisibility(int visibility) { this.visibility = visibility; }

    public int getVisibility() { return visibility; }

    public void setPadding(int left, int top, int right, int bottom) { }

    public void setBackgroundColor(int color) { }
}
