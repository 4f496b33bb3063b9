// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.app;

import android.os.Bundle;
import android.view.View;
import android.view.ViewGroup;

public class Activity extends android.content.Context {
    protected void onCreate(Bundle savedInstanceState) { }

    protected void onDestroy() { }

    /** The stand-in has one thread: what is run on the UI thread runs at once. */
    public final void runOnUiThread(Runnable action) { action.run(); }

    public void addContentView(View view, ViewGroup.LayoutParams params) { }
}
