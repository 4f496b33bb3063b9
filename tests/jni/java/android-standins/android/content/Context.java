// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.content;

import android.content.pm.ApplicationInfo;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;

import java.io.File;
import java.util.ArrayList;
import java.util.List;

public class Context {
    private AssetManager assets;
    private File cacheDir;
    private String packageName = "jp.mori.blaze";
    /** Every intent started, in order (what the system would have been asked to show). */
    public final List<Intent> startedActivities = new ArrayList<>();

    /** Test set-up: the assets folder as the APK holds it, the cache folder, the package. */
    public void standIn(File assetsRoot, File cache, String packageName) {
        this.assets = new AssetManager(assetsRoot);
        this.cacheDir = cache;
        this.packageName = packageName;
    }

    public AssetManager getAssets() { return assets; }

    public File getCacheDir() { return cacheDir; }

    public String getPackageName() { return packageName; }

    public ApplicationInfo getApplicationInfo() { return new ApplicationInfo(); }

    public PackageManager getPackageManager() { return new PackageManager(); }

    public void startActivity(Intent intent) { startedActivities.add(intent); }
}
