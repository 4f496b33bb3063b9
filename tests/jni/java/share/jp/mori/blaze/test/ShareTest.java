// The app's real activity (android/java) on top of SDL's activity reduced to its declarations
// and stand-ins for the Android classes: the game's share calls reach it through the JNI
// bridge, and the picture it hands to the share sheet is the one in the assets as the APK
// holds them (the folder given, laid out as the build stages the assets).
//
//   ShareTest ASSETS_DIR CACHE_DIR
package jp.mori.blaze.test;

import android.content.Intent;
import android.net.Uri;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;

import jp.mori.blaze.AppActivity;

public class ShareTest {
    // The game's two share calls, and one with any path (libblaze_jnitest).
    static native void shareTitle();
    static native void shareClear();
    static native void share(String text, String picturePath);
    static native byte[] shareTextTitle();
    static native byte[] shareTextClear();

    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    /** The intent inside the last chooser the activity started. */
    private static Intent lastShare(AppActivity activity) {
        if (activity.startedActivities.isEmpty()) return null;
        Intent chooser = activity.startedActivities.get(activity.startedActivities.size() - 1);
        if (!Intent.ACTION_CHOOSER.equals(chooser.getAction())) return null;
        return (Intent) chooser.getParcelableExtra(Intent.EXTRA_INTENT);
    }

    private static void expectPicture(AppActivity activity, File assets, File cache, String text, String picture)
            throws IOException {
        Intent send = lastShare(activity);
        check(send != null && Intent.ACTION_SEND.equals(send.getAction()) && text.equals(send.getStringExtra(Intent.EXTRA_TEXT)),
              picture + ": the share sheet gets the game's text");
        String name = new File(picture).getName();
        Uri stream = send == null ? null : (Uri) send.getParcelableExtra(Intent.EXTRA_STREAM);
        check(stream != null && stream.toString().equals("content://jp.mori.blaze.share/share/" + name)
              && "image/png".equals(send.getType())
              && (send.getFlags() & Intent.FLAG_GRANT_READ_URI_PERMISSION) != 0,
              picture + ": and the picture, offered by the share provider (" + stream + ")");
        File copy = new File(cache, "share/" + name);
        byte[] staged = Files.readAllBytes(new File(assets, "Resources/" + picture).toPath());
        check(copy.isFile() && Arrays.equals(Files.readAllBytes(copy.toPath()), staged),
              picture + ": the offered file is the picture of the assets' Resources/ (" + staged.length + " bytes)");
    }

    private static void expectTextOnly(AppActivity activity, String text, String what) {
        Intent send = lastShare(activity);
        check(send != null && text.equals(send.getStringExtra(Intent.EXTRA_TEXT))
              && send.getParcelableExtra(Intent.EXTRA_STREAM) == null && "text/plain".equals(send.getType()),
              what + ": the text is shared alone");
    }

    public static void main(String[] args) throws Exception {
        File assets = new File(args[0]), cache = new File(args[1]);
        System.loadLibrary("blaze_jnitest");
        System.loadLibrary("blaze");

        // The activity as the system would have made it; its static calls act on this one.
        AppActivity activity = new AppActivity();
        activity.standIn(assets, cache, "jp.mori.blaze");
        Field instance = AppActivity.class.getDeclaredField("sInstance");
        instance.setAccessible(true);
        instance.set(null, activity);

        String titleText = new String(shareTextTitle(), StandardCharsets.UTF_8);
        String clearText = new String(shareTextClear(), StandardCharsets.UTF_8);
        shareTitle();
        expectPicture(activity, assets, cache, titleText, "Retina/twitter_title.png");
        shareClear();
        expectPicture(activity, assets, cache, clearText, "Retina/twitter_clear.png");

        share("no such picture", "Retina/no_such_picture.png");
        expectTextOnly(activity, "no such picture", "a picture the assets do not hold");
        check(!new File(cache, "share/no_such_picture.png").exists(), "and nothing is left in the share folder");
        share("outside", "../AndroidManifest.xml");
        expectTextOnly(activity, "outside", "a path out of the resource root");

        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("the share sheet gets its pictures from the assets");
    }
}
