// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package androidx.core.content;

import android.content.Context;
import android.net.Uri;

import java.io.File;

public class FileProvider {
    /** The content address of a file, under the provider's authority (path: its folder and name). */
    public static Uri getUriForFile(Context context, String authority, File file) {
        return Uri.parse("content://" + authority + "/" + file.getParentFile().getName() + "/" + file.getName());
    }
}
