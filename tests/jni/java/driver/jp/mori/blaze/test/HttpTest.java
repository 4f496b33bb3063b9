// https through the platform, in this JVM: the game library's HTTP client with the platform
// transport (the app's HttpFetch class called through JNI from the client's worker threads)
// against loopback http and https servers. The https servers' certificates come from a test
// authority that the JVM's trust store (javax.net.ssl.trustStore) holds, and from a rogue one.
//
//   HttpTest KEYSTORE_DIR   (server.p12 signed by the test authority, rogue.p12 self-signed)
package jp.mori.blaze.test;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import com.sun.net.httpserver.HttpsConfigurator;
import com.sun.net.httpserver.HttpsServer;

import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.nio.charset.StandardCharsets;
import java.security.KeyStore;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.Executors;

import javax.net.ssl.KeyManagerFactory;
import javax.net.ssl.SSLContext;

public class HttpTest {
    static native boolean installPlatformHttp();
    /** One GET through the game's client; delivered before it returns. {succeed, code, error, same thread}. */
    static native String[] fetch(String url, int capBytes, int connectTimeoutMs, int totalTimeoutMs);
    static native byte[] lastBody();
    /** A GET that the client's reset cancels after `delayMs`: the reset's milliseconds (negative: delivered). */
    static native long resetDuringFetch(String url, int delayMs);

    private static final String PASSWORD = "blaze-test";
    private static final int CAP = 64 * 1024;
    private static final int CONNECT_MS = 2000;
    private static final int TOTAL_MS = 1500;
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    private static void answer(HttpExchange ex, int status, byte[] body) throws IOException {
        ex.sendResponseHeaders(status, body.length == 0 ? -1 : body.length);
        try (OutputStream out = ex.getResponseBody()) {
            out.write(body);
        }
    }

    private static void redirect(HttpExchange ex) throws IOException {
        String query = ex.getRequestURI().getQuery();
        ex.getResponseHeaders().set("Location", query.substring("to=".length()));
        answer(ex, 302, new byte[0]);
    }

    /** The same paths on every server. */
    private static void serve(HttpServer server) {
        final byte[] hello = "hello".getBytes(StandardCharsets.UTF_8);
        server.createContext("/ok", ex -> answer(ex, 200, hello));
        server.createContext("/big", ex -> answer(ex, 200, new byte[CAP + 1]));
        server.createContext("/at-cap", ex -> answer(ex, 200, new byte[CAP]));
        server.createContext("/status/404", ex -> answer(ex, 404, "status body".getBytes(StandardCharsets.UTF_8)));
        server.createContext("/status/500", ex -> answer(ex, 500, "status body".getBytes(StandardCharsets.UTF_8)));
        server.createContext("/redirect", HttpTest::redirect);
        server.createContext("/loop", ex -> {
            ex.getResponseHeaders().set("Location", "/loop");
            answer(ex, 302, new byte[0]);
        });
        // A body of unannounced length that never ends (chunked): only the cap stops it.
        server.createContext("/endless", ex -> {
            ex.sendResponseHeaders(200, 0);
            try (OutputStream out = ex.getResponseBody()) {
                byte[] chunk = new byte[4096];
                for (int i = 0; i < 100_000; ++i) out.write(chunk);
            } catch (IOException e) {
                // the client hung up at its cap
            }
        });
        // No answer until long after the client's whole-transfer timeout.
        server.createContext("/stall", ex -> {
            sleep(TOTAL_MS * 4);
            answer(ex, 200, hello);
        });
        // An answer that trickles in, a byte at a time, each well inside a read timeout.
        server.createContext("/trickle", ex -> {
            ex.sendResponseHeaders(200, 0);
            try (OutputStream out = ex.getResponseBody()) {
                for (int i = 0; i < 40; ++i) {
                    out.write('t');
                    out.flush();
                    sleep(TOTAL_MS / 10);
                }
            } catch (IOException e) {
                // the client gave up at its deadline
            }
        });
        server.setExecutor(Executors.newCachedThreadPool(r -> {
            Thread t = new Thread(r, "server");
            t.setDaemon(true);
            return t;
        }));
        server.start();
    }

    private static void sleep(int ms) {
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static InetSocketAddress loopback() throws IOException {
        return new InetSocketAddress(InetAddress.getLoopbackAddress(), 0);
    }

    private static HttpsServer httpsServer(String keystore) throws Exception {
        KeyStore keys = KeyStore.getInstance("PKCS12");
        try (InputStream in = new FileInputStream(keystore)) {
            keys.load(in, PASSWORD.toCharArray());
        }
        KeyManagerFactory kmf = KeyManagerFactory.getInstance(KeyManagerFactory.getDefaultAlgorithm());
        kmf.init(keys, PASSWORD.toCharArray());
        SSLContext context = SSLContext.getInstance("TLS");
        context.init(kmf.getKeyManagers(), null, null);
        HttpsServer server = HttpsServer.create(loopback(), 0);
        server.setHttpsConfigurator(new HttpsConfigurator(context));
        serve(server);
        return server;
    }

    private static int closedPort() throws IOException {
        try (ServerSocket s = new ServerSocket(0, 1, InetAddress.getLoopbackAddress())) {
            return s.getLocalPort();
        }
    }

    /** One transfer and what it must give: success, status, the body (null: none) and a piece of the error. */
    private static final class Case {
        final String name, url, body, error;
        final boolean succeed;
        final int code, cap;
        Case(String name, String url, int cap, boolean succeed, int code, String body, String error) {
            this.name = name;
            this.url = url;
            this.cap = cap;
            this.succeed = succeed;
            this.code = code;
            this.body = body;
            this.error = error;
        }
    }

    public static void main(String[] args) throws Exception {
        final String keystores = args[0];
        System.loadLibrary("blaze_jnitest");
        System.loadLibrary("blaze");
        check(installPlatformHttp(), "the platform transport is installed (the app's HttpFetch class is found)");

        HttpServer plain = HttpServer.create(loopback(), 0);
        serve(plain);
        HttpsServer secure = httpsServer(keystores + "/server.p12");
        HttpsServer rogue = httpsServer(keystores + "/rogue.p12");
        final String http = "http://127.0.0.1:" + plain.getAddress().getPort();
        final String https = "https://127.0.0.1:" + secure.getAddress().getPort();
        final String httpsByName = "https://localhost:" + secure.getAddress().getPort();
        final String rogueHttps = "https://127.0.0.1:" + rogue.getAddress().getPort();
        final String hello = "hello";
        final String atCap = new String(new byte[CAP], StandardCharsets.ISO_8859_1);

        List<Case> cases = new ArrayList<>(Arrays.asList(
            new Case("http: a plain answer", http + "/ok", 0, true, 200, hello, null),
            new Case("https: an answer from a server the trust store vouches for", https + "/ok", 0, true, 200, hello, null),
            new Case("https: a body exactly at the cap", https + "/at-cap", 0, true, 200, atCap, null),
            new Case("https: not found keeps its body", https + "/status/404", 0, false, 404, "status body", "404"),
            new Case("http: a server error", http + "/status/500", 0, false, 500, "status body", "500"),
            new Case("https: an announced body over the cap", https + "/big", 0, false, 200, null, "larger than"),
            new Case("https: an endless body stops at the cap", https + "/endless", 0, false, 200, null, "larger than"),
            new Case("http: the request's own cap", http + "/ok", 4, false, 200, null, "larger than 4 bytes"),
            new Case("https: a stalled answer times out", https + "/stall", 0, false, 0, null, "timed out"),
            new Case("http: a trickling answer ends at the whole-transfer timeout", http + "/trickle", 0, false, 200, null, "took too long"),
            new Case("https: a redirect within https is followed", https + "/redirect?to=/ok", 0, true, 200, hello, null),
            new Case("http: a redirect to https is followed", http + "/redirect?to=" + https + "/ok", 0, true, 200, hello, null),
            new Case("https: a redirect to http is refused", https + "/redirect?to=" + http + "/ok", 0, false, 302, null, "from https to http"),
            new Case("http: a redirect loop ends after five redirects", http + "/loop", 0, false, 302, null, "more than 5 redirects"),
            new Case("http: a redirect to ftp is refused", http + "/redirect?to=ftp://127.0.0.1/x", 0, false, 302, null, "ftp"),
            new Case("http: a redirect to a file is refused", http + "/redirect?to=file:///etc/hostname", 0, false, 302, null, "file"),
            new Case("https: a certificate of an authority the store does not hold", rogueHttps + "/ok", 0, false, 0, null, "SSL"),
            new Case("https: a certificate for another host name", httpsByName + "/ok", 0, false, 0, null, "SSL"),
            new Case("a refused connection", "http://127.0.0.1:" + closedPort() + "/x", 0, false, 0, null, "onnect"),
            new Case("a file address", "file:///etc/hostname", 0, false, 0, null, "neither http nor https"),
            new Case("not an address", "::", 0, false, 0, null, "not a web address")));

        for (Case c : cases) {
            String[] r = fetch(c.url, c.cap > 0 ? c.cap : CAP, CONNECT_MS, TOTAL_MS);
            String body = new String(lastBody(), StandardCharsets.ISO_8859_1);
            boolean succeed = r[0].equals("1");
            int code = Integer.parseInt(r[1]);
            String error = r[2];
            boolean ok = succeed == c.succeed && code == c.code
                         && (c.body == null ? body.isEmpty() : body.equals(c.body))
                         && (c.error == null ? error.isEmpty() : error.contains(c.error))
                         && r[3].equals("1");
            check(ok, c.name + (ok ? "" : " (got succeed=" + r[0] + " code=" + code + " body=" + body.length()
                                      + " bytes error='" + error + "' delivered on the caller's thread=" + r[3] + ")"));
        }

        // A reset (the app quitting) does not wait for a transfer that hangs: the platform's
        // worker is told at once, not at the end of the transfer's timeouts (a minute here).
        final int stallMs = TOTAL_MS * 4;
        long took = resetDuringFetch(https + "/stall", 300);
        check(took >= 0 && took < stallMs / 2,
              "a reset cancels a transfer in flight at once (" + took + " ms; the server answers after " + stallMs + " ms)");
        String[] after = fetch(https + "/ok", CAP, CONNECT_MS, TOTAL_MS);
        check(after[0].equals("1"), "and the next transfer goes through");

        plain.stop(0);
        secure.stop(0);
        rogue.stop(0);
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("https through the platform: all " + cases.size() + " transfers as expected");
    }
}
