// A stand-in for the Android class of this name: only what the app and SDL's declarations use.
package android.net;


public class Uri implements android.os.Parcelable {
    private final String text;

    private Uri(String text) { this.text = text; }

    public static Uri parse(String text) { return new Uri(text); }

    /** The part before the first ":", or null when there is none. */
    public String getScheme() {
        int colon = text.indexOf(58);
        return colon > 0 ? text.substring(0, colon) : null;
    }

    @Override
    public String toString() { return text; }
}
