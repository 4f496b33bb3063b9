// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.content.res;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;

public class AssetManager {
    private final File root;

    /** The stand-in serves the files under `root` by their relative paths, as an APK serves its assets. */
    public AssetManager(File root) { this.root = root; }

    public InputStream open(String fileName) throws IOException {
        return new FileInputStream(new File(root, fileName));
    }
}
