// One GET of the game's HTTP client, carried out by the platform: java.net.HttpURLConnection
// with the system's trust store, on a Java worker thread. The game library calls get() on one
// of its own workers (attached to the VM), which waits for the result, asking the library now
// and then whether the transfer is still wanted (a reset of the client, e.g. when the app
// quits, cancels it at once), and hands the result to its frame loop itself.
//
// The same limits as the desktop's transport: only http and https, also on redirects (at most
// five), never from https back to http; a connect timeout and a timeout for the whole transfer;
// a cap on the body, announced or not. A transfer that does not complete keeps no bytes; an
// answer with an error status keeps its body.
package jp.mori.blaze;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.MalformedURLException;
import java.net.SocketTimeoutException;
import java.net.URL;
import java.net.URLConnection;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicReference;

public final class HttpFetch {
    private static final int MAX_REDIRECTS = 5;
    private static final int BUFFER_BYTES = 16 * 1024;
    private static final long NANOS_PER_MS = 1_000_000L;
    /** How often a waiting caller asks whether its transfer is still wanted. */
    private static final long POLL_MS = 50;

    /** The transfers' threads; daemons, so that none keeps the VM from ending. */
    private static final ExecutorService WORKERS = Executors.newCachedThreadPool(task -> {
        final Thread t = new Thread(task, "blaze-http");
        t.setDaemon(true);
        return t;
    });

    /** Registered by the game library: false once the transfer behind `handle` is cancelled. */
    private static native boolean stillWanted(long handle);

    /** The HTTP status of the last answer (0 when none came). */
    public final int status;
    /** The body received; empty unless the transfer completed. */
    public final byte[] body;
    /** Why the request failed, or null when it succeeded (completed with a status below 400). */
    public final String error;

    private HttpFetch(int status, byte[] body, String error) {
        this.status = status;
        this.body = body;
        this.error = error;
    }

    private static HttpFetch failure(int status, String why) {
        return new HttpFetch(status, new byte[0], why);
    }

    private static boolean isWebScheme(String scheme) {
        return "http".equalsIgnoreCase(scheme) || "https".equalsIgnoreCase(scheme);
    }

    private static boolean isRedirect(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    /** Milliseconds left until the deadline, at least 1 (0 would mean no timeout). */
    private static int msLeft(long deadline) {
        final long left = (deadline - System.nanoTime()) / NANOS_PER_MS;
        return (int) Math.max(1, Math.min(Integer.MAX_VALUE, left));
    }

    /**
     * Fetches `address` on a worker thread and waits for it; never throws: every failure comes
     * back as a result with an error. `maxBodyBytes` caps the body; the timeouts are in
     * milliseconds. `cancelHandle` (0: none) is what stillWanted is asked about.
     */
    public static HttpFetch get(final String address, final int connectTimeoutMs, final int totalTimeoutMs,
                                final int maxBodyBytes, long cancelHandle) {
        final AtomicReference<HttpURLConnection> open = new AtomicReference<>();
        final Future<HttpFetch> transfer;
        try {
            transfer = WORKERS.submit(() -> fetch(address, connectTimeoutMs, totalTimeoutMs, maxBodyBytes, open));
        } catch (RuntimeException e) {
            return failure(0, "no worker for the transfer: " + e);
        }
        while (true) {
            try {
                return transfer.get(POLL_MS, TimeUnit.MILLISECONDS);
            } catch (TimeoutException e) {
                if (cancelHandle != 0 && !stillWanted(cancelHandle)) {
                    transfer.cancel(true);
                    final HttpURLConnection connection = open.get();
                    if (connection != null) connection.disconnect();  // ends a blocked read
                    return failure(0, "cancelled");
                }
            } catch (ExecutionException e) {
                return failure(0, String.valueOf(e.getCause()));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                transfer.cancel(true);
                return failure(0, "interrupted");
            }
        }
    }

    private static HttpFetch fetch(String address, int connectTimeoutMs, int totalTimeoutMs, int maxBodyBytes,
                                   AtomicReference<HttpURLConnection> open) {
        final long deadline = System.nanoTime() + Math.max(1, totalTimeoutMs) * NANOS_PER_MS;
        URL url;
        try {
            url = new URL(address);
        } catch (MalformedURLException e) {
            return failure(0, "not a web address: " + e.getMessage());
        }
        int status = 0;
        for (int redirects = 0;; ++redirects) {
            if (!isWebScheme(url.getProtocol()))
                return failure(status, "the scheme " + url.getProtocol() + " is neither http nor https");
            HttpURLConnection connection = null;
            try {
                final URLConnection opened = url.openConnection();
                if (!(opened instanceof HttpURLConnection)) return failure(status, "not an HTTP connection");
                connection = (HttpURLConnection) opened;
                open.set(connection);
                connection.setInstanceFollowRedirects(false);
                connection.setUseCaches(false);
                connection.setConnectTimeout(Math.min(Math.max(1, connectTimeoutMs), msLeft(deadline)));
                connection.setReadTimeout(msLeft(deadline));
                connection.setRequestProperty("Accept-Encoding", "identity");
                status = connection.getResponseCode();
                if (status < 0) return failure(0, "no HTTP answer");
                final String location = connection.getHeaderField("Location");
                if (isRedirect(status) && location != null) {
                    if (redirects == MAX_REDIRECTS) return failure(status, "more than " + MAX_REDIRECTS + " redirects");
                    final URL next;
                    try {
                        next = new URL(url, location);
                    } catch (MalformedURLException e) {
                        return failure(status, "a redirect to no web address: " + e.getMessage());
                    }
                    if ("https".equalsIgnoreCase(url.getProtocol()) && !"https".equalsIgnoreCase(next.getProtocol()))
                        return failure(status, "a redirect from https to " + next.getProtocol());
                    url = next;
                    continue;
                }
                final long announced = announcedLength(connection);
                if (announced > maxBodyBytes) return failure(status, "body larger than " + maxBodyBytes + " bytes");
                final InputStream in = status >= 400 ? connection.getErrorStream() : connection.getInputStream();
                final byte[] body = in == null ? new byte[0] : readAll(in, maxBodyBytes, deadline);
                if (body == null) return failure(status, "body larger than " + maxBodyBytes + " bytes");
                if (status >= 400) return new HttpFetch(status, body, "HTTP status " + status);
                return new HttpFetch(status, body, null);
            } catch (SocketTimeoutException e) {
                return failure(status, "timed out: " + e.getMessage());
            } catch (IOException | RuntimeException e) {
                return failure(status, e.toString());
            } finally {
                if (connection != null) connection.disconnect();
            }
        }
    }

    /**
     * The body's length as the answer announces it, -1 when it does not (read from the header:
     * getContentLengthLong needs API level 24, the app runs from 21).
     */
    private static long announcedLength(HttpURLConnection connection) {
        final String value = connection.getHeaderField("Content-Length");
        if (value == null) return -1;
        try {
            return Long.parseLong(value.trim());
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    /** The whole stream, or null when it holds more than `cap` bytes. Throws on the deadline. */
    private static byte[] readAll(InputStream in, int cap, long deadline) throws IOException {
        try (InputStream stream = in) {
            final ByteArrayOutputStream out = new ByteArrayOutputStream();
            final byte[] buffer = new byte[BUFFER_BYTES];
            for (int n; (n = stream.read(buffer)) >= 0;) {
                if (n > cap - out.size()) return null;
                out.write(buffer, 0, n);
                if (System.nanoTime() - deadline > 0) throw new SocketTimeoutException("the transfer took too long");
            }
            return out.toByteArray();
        }
    }
}
