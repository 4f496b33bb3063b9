// The app's main activity: hosts the game's native library and answers the four static calls
// the game makes through its bridge (browser, overlay views, share).
//
// Built by the Android project around this library (not by this repository's CMake): it needs
// SDL's Java activity (org.libsdl.app), androidx.core for FileProvider, and in the manifest a
// provider with the authority "<package>.share" whose paths file exposes the cache folder
// "share/".
package jp.mori.blaze;

import android.content.ActivityNotFoundException;
import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;
import android.util.Log;
import android.view.Gravity;
import android.view.View;
import android.view.ViewGroup;
import android.widget.FrameLayout;
import android.widget.TextView;

import androidx.core.content.FileProvider;

import org.libsdl.app.SDLActivity;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public class AppActivity extends SDLActivity {
    private static final String TAG = "AppActivity";
    private static final String SHARE_FOLDER = "share";
    /** The game's resource root inside the APK's assets (the build stages Resources/ there). */
    private static final String RESOURCE_ROOT = "Resources/";

    /** The activity on screen; the static calls come from the game's thread and act on it. */
    private static volatile AppActivity sInstance;

    /** The views that lie over the game, shown by showAllJNI and hidden by hideAllJNI. */
    private View overlay;

    @Override
    protected String[] getLibraries() {
        // Each library after those it needs: before API level 23 the system's loader does not
        // look for a library's dependencies among the app's own. The C++ runtime (the game is
        // built with the shared one) comes first; the game library comes last: SDL's activity
        // treats it as the main library. Loading it runs its JNI_OnLoad, which starts the game.
        return new String[] {"c++_shared", "SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "blaze"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        sInstance = this;
        overlay = makeOverlay();
        addContentView(overlay, new FrameLayout.LayoutParams(ViewGroup.LayoutParams.MATCH_PARENT,
                ViewGroup.LayoutParams.WRAP_CONTENT, Gravity.TOP));
        overlay.setVisibility(View.GONE);
    }

    @Override
    protected void onDestroy() {
        if (sInstance == this) sInstance = null;
        super.onDestroy();
    }

    private View makeOverlay() {
        TextView banner = new TextView(this);
        banner.setText(getApplicationInfo().loadLabel(getPackageManager()));
        banner.setGravity(Gravity.CENTER);
        banner.setPadding(0, 24, 0, 24);
        banner.setBackgroundColor(0xCC000000);
        banner.setTextColor(0xFFFFFFFF);
        return banner;
    }

    /** Opens a web address in the browser. Only http and https addresses are opened. */
    public static void showBrowser(final String url) {
        final AppActivity a = sInstance;
        if (a == null || url == null) return;
        final Uri uri = Uri.parse(url);
        final String scheme = uri.getScheme();
        if (!"http".equalsIgnoreCase(scheme) && !"https".equalsIgnoreCase(scheme)) {
            Log.w(TAG, "not a web address: " + url);
            return;
        }
        a.runOnUiThread(() -> {
            try {
                a.startActivity(new Intent(Intent.ACTION_VIEW, uri));
            } catch (ActivityNotFoundException e) {
                Log.w(TAG, "no browser for " + url);
            }
        });
    }

    /** Shows the views over the game. */
    public static void showAllJNI() {
        final AppActivity a = sInstance;
        if (a == null) return;
        a.runOnUiThread(() -> a.overlay.setVisibility(View.VISIBLE));
    }

    /** Hides the views over the game. */
    public static void hideAllJNI() {
        final AppActivity a = sInstance;
        if (a == null) return;
        a.runOnUiThread(() -> a.overlay.setVisibility(View.GONE));
    }

    /**
     * Offers a text and a picture to the share function. The picture path is relative to the
     * game's resource root, Resources/ of the app's assets. Without the picture the text is
     * shared alone.
     */
    public static void btnTweete(final String text, final String picturePath) {
        final AppActivity a = sInstance;
        if (a == null || text == null) return;
        a.runOnUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.putExtra(Intent.EXTRA_TEXT, text);
            send.setType("text/plain");
            Uri picture = a.sharedCopyOfAsset(picturePath);
            if (picture != null) {
                send.putExtra(Intent.EXTRA_STREAM, picture);
                send.setType("image/png");
                send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
            }
            try {
                a.startActivity(Intent.createChooser(send, null));
            } catch (ActivityNotFoundException e) {
                Log.w(TAG, "no app to share with");
            }
        });
    }

    /**
     * Copies a file of the resource root to the cache's share folder and returns its content
     * address, or null.
     */
    private Uri sharedCopyOfAsset(String resourcePath) {
        if (resourcePath == null || resourcePath.isEmpty() || resourcePath.contains("..")) return null;
        final String assetPath = RESOURCE_ROOT + resourcePath;
        File folder = new File(getCacheDir(), SHARE_FOLDER);
        if (!folder.isDirectory() && !folder.mkdirs()) return null;
        File copy = new File(folder, new File(resourcePath).getName());
        try (InputStream in = getAssets().open(assetPath);
             OutputStream out = new FileOutputStream(copy)) {
            byte[] buffer = new byte[16 * 1024];
            for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
        } catch (IOException e) {
            Log.w(TAG, "cannot read " + assetPath, e);
            if (copy.exists() && !copy.delete()) Log.w(TAG, "cannot remove " + copy);
            return null;
        }
        return FileProvider.getUriForFile(this, getPackageName() + ".share", copy);
    }
}
