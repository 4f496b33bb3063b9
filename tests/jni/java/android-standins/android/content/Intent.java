// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.content;

import android.net.Uri;

import java.util.HashMap;
import java.util.Map;

public class Intent implements android.os.Parcelable {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_VIEW = "android.intent.action.VIEW";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
    public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
    public static final String EXTRA_INTENT = "android.intent.extra.INTENT";
    public static final int FLAG_GRANT_READ_URI_PERMISSION = 1;

    private final String action;
    private final Uri data;
    private String type;
    private int flags;
    private final Map<String, Object> extras = new HashMap<>();

    public Intent(String action) { this(action, null); }

    public Intent(String action, Uri data) {
        this.action = action;
        this.data = data;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        return new Intent(ACTION_CHOOSER).putExtra(EXTRA_INTENT, target);
    }

    public Intent putExtra(String name, String value) {
        extras.put(name, value);
        return this;
    }

    public Intent putExtra(String name, android.os.Parcelable value) {
        extras.put(name, value);
        return this;
    }

    public Intent setType(String type) {
        this.type = type;
        return this;
    }

    public Intent addFlags(int flags) {
        this.flags |= flags;
        return this;
    }

    public String getAction() { return action; }

    public Uri getData() { return data; }

    public String getType() { return type; }

    public int getFlags() { return flags; }

    public String getStringExtra(String name) {
        Object v = extras.get(name);
        return v instanceof String ? (String) v : null;
    }

    public android.os.Parcelable getParcelableExtra(String name) {
        Object v = extras.get(name);
        return v instanceof android.os.Parcelable ? (android.os.Parcelable) v : null;
    }
}
