// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.view;

public class SurfaceView extends View {
    public SurfaceView(android.content.Context context) { super(context); }
}
