// Native calls of the JVM bridge test: each one makes the game's bridge call the driver asks
// for, on top of the game library, and the trace of the library is kept for the driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <jni.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Constants.h"
#include "JniHttpTransport.h"
#include "JniText.h"
#include "NativeBridge.h"
#include "PhoneLifecycle.h"
#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Http.h"
#include "engine/Trace.h"
#include "engine/sdl/SdlBackend.h"

namespace {

std::mutex gTraceMutex;
std::vector<std::string> gTrace;
std::vector<char> gLastBody;  // of the last HttpTest fetch

std::string fromJava(JNIEnv* env, jstring s) {
    if (!s) return std::string();
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

jbyteArray bytesOf(JNIEnv* env, const char* text) {
    const jsize n = static_cast<jsize>(std::char_traits<char>::length(text));
    jbyteArray out = env->NewByteArray(n);
    if (out) env->SetByteArrayRegion(out, 0, n, reinterpret_cast<const jbyte*>(text));
    return out;
}

}  // namespace

// Runs before the game library's own load entry (the driver loads this library first).
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    eng::Trace::get().setSink([](const std::string& line) {
        std::lock_guard<std::mutex> lock(gTraceMutex);
        gTrace.push_back(line);
    });
    return JNI_VERSION_1_6;
}

extern "C" {

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_showBrowser(JNIEnv* env, jclass, jstring url) {
    NativeBridge::showBrowser(fromJava(env, url).c_str());
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_showBrowserBytes(JNIEnv* env, jclass, jbyteArray utf8) {
    const jsize n = env->GetArrayLength(utf8);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    env->GetByteArrayRegion(utf8, 0, n, reinterpret_cast<jbyte*>(&bytes[0]));
    NativeBridge::showBrowser(bytes.c_str());
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_showAll(JNIEnv*, jclass) { NativeBridge::showAll(); }

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_hideAll(JNIEnv*, jclass) { NativeBridge::hideAll(); }

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_shareTitle(JNIEnv*, jclass) {
    NativeBridge::btnTweete(SHARE_TEXT_TITLE, "Retina/twitter_title.png");
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_shareClear(JNIEnv*, jclass) {
    NativeBridge::btnTweete(SHARE_TEXT_CLEAR, "Retina/twitter_clear.png");
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_share(JNIEnv* env, jclass, jstring text, jstring path) {
    NativeBridge::btnTweete(fromJava(env, text).c_str(), fromJava(env, path).c_str());
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_showAllOnNativeThread(JNIEnv*, jclass) {
    std::thread t([] { NativeBridge::showAll(); });
    t.join();
}

JNIEXPORT jbyteArray JNICALL Java_jp_mori_blaze_test_BridgeTest_shareTextTitle(JNIEnv* env, jclass) {
    return bytesOf(env, SHARE_TEXT_TITLE);
}

JNIEXPORT jbyteArray JNICALL Java_jp_mori_blaze_test_BridgeTest_shareTextClear(JNIEnv* env, jclass) {
    return bytesOf(env, SHARE_TEXT_CLEAR);
}

// A bridge call with an argument of `megabytes` MB, more than the VM's heap can make a string
// of (the "oom" run has a small heap): the browser address, or the share picture's path.
JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_showBrowserHuge(JNIEnv*, jclass, jint megabytes) {
    const std::string huge(static_cast<std::size_t>(megabytes) << 20, 'h');
    NativeBridge::showBrowser(huge.c_str());
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_shareHugePath(JNIEnv*, jclass, jint megabytes) {
    const std::string huge(static_cast<std::size_t>(megabytes) << 20, 'p');
    NativeBridge::btnTweete("text", huge.c_str());
}

// How many trace lines hold `needle` (UTF-8), counted here: the trace may be too big to copy
// into a small heap.
JNIEXPORT jint JNICALL Java_jp_mori_blaze_test_BridgeTest_traceCount(JNIEnv* env, jclass, jbyteArray needleUtf8) {
    const jsize n = env->GetArrayLength(needleUtf8);
    std::string needle(static_cast<std::size_t>(n), '\0');
    env->GetByteArrayRegion(needleUtf8, 0, n, reinterpret_cast<jbyte*>(&needle[0]));
    std::lock_guard<std::mutex> lock(gTraceMutex);
    jint count = 0;
    for (const std::string& line : gTrace)
        if (line.find(needle) != std::string::npos) ++count;
    return count;
}

// The trace so far as UTF-8 bytes, one line per trace line (it can hold any bytes a test sent).
JNIEXPORT jbyteArray JNICALL Java_jp_mori_blaze_test_BridgeTest_traceBytes(JNIEnv* env, jclass) {
    std::string all;
    {
        std::lock_guard<std::mutex> lock(gTraceMutex);
        for (const std::string& line : gTrace) all += line + "\n";
    }
    return bytesOf(env, all.c_str());
}

// --- sound across the app's lifecycle (BridgeTest lifecycle) --------------------------------

// The sound device open (SDL's dummy driver), effects from `resources`/Retina, and the phone's
// watch of the app's background and foreground events.
JNIEXPORT jboolean JNICALL Java_jp_mori_blaze_test_BridgeTest_soundSetUp(JNIEnv* env, jclass, jstring resources) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return JNI_FALSE;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourceRoot(jnitext::utf8Of(env, resources));
    files->setSearchPaths({"Retina"});
    eng::sdl::installAudio();
    if (!eng::SoundEffects::getInstance()->openDevice()) return JNI_FALSE;
    phone::silenceInTheBackground();
    return JNI_TRUE;
}

JNIEXPORT jint JNICALL Java_jp_mori_blaze_test_BridgeTest_playLooping(JNIEnv* env, jclass, jstring file) {
    return static_cast<jint>(eng::SoundEffects::getInstance()->playEffect(jnitext::utf8Of(env, file), true));
}

JNIEXPORT jint JNICALL Java_jp_mori_blaze_test_BridgeTest_effectsSounding(JNIEnv*, jclass) { return Mix_Playing(-1); }

// SDL's app event, as SDL's activity sends it: to the background (true) or back.
JNIEXPORT void JNICALL Java_jp_mori_blaze_test_BridgeTest_appEvent(JNIEnv*, jclass, jboolean background) {
    SDL_Event e;
    SDL_zero(e);
    e.type = background ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    SDL_FlushEvent(e.type);
}

// --- the real activity's share (ShareTest) --------------------------------------------------

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_ShareTest_shareTitle(JNIEnv* env, jclass cls) {
    Java_jp_mori_blaze_test_BridgeTest_shareTitle(env, cls);
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_ShareTest_shareClear(JNIEnv* env, jclass cls) {
    Java_jp_mori_blaze_test_BridgeTest_shareClear(env, cls);
}

JNIEXPORT void JNICALL Java_jp_mori_blaze_test_ShareTest_share(JNIEnv* env, jclass cls, jstring text, jstring path) {
    Java_jp_mori_blaze_test_BridgeTest_share(env, cls, text, path);
}

JNIEXPORT jbyteArray JNICALL Java_jp_mori_blaze_test_ShareTest_shareTextTitle(JNIEnv* env, jclass cls) {
    return Java_jp_mori_blaze_test_BridgeTest_shareTextTitle(env, cls);
}

JNIEXPORT jbyteArray JNICALL Java_jp_mori_blaze_test_ShareTest_shareTextClear(JNIEnv* env, jclass cls) {
    return Java_jp_mori_blaze_test_BridgeTest_shareTextClear(env, cls);
}

// --- https through the platform (HttpTest) --------------------------------------------------

JNIEXPORT jboolean JNICALL Java_jp_mori_blaze_test_HttpTest_installPlatformHttp(JNIEnv*, jclass) {
    return JniHttpTransport::install() ? JNI_TRUE : JNI_FALSE;
}

// One GET through the game's client, sent and delivered on this thread as the frame loop
// does: {succeed "1"/"0", status, error text, "1" when the callback ran on this thread}.
JNIEXPORT jobjectArray JNICALL Java_jp_mori_blaze_test_HttpTest_fetch(JNIEnv* env, jclass, jstring url,
                                                                       jint capBytes, jint connectMs, jint totalMs) {
    eng::HttpClient* client = eng::HttpClient::getInstance();
    eng::HttpLimits limits;
    limits.connectTimeoutMs = connectMs;
    limits.totalTimeoutMs = totalMs;
    limits.maxBodyBytes = static_cast<std::size_t>(capBytes);
    client->setLimits(limits);
    struct Result {
        bool delivered = false, succeed = false, sameThread = false;
        long code = 0;
        std::string error;
    } r;
    const std::thread::id caller = std::this_thread::get_id();
    auto* req = new eng::HttpRequest();
    req->setUrl(jnitext::utf8Of(env, url));
    req->setResponseCallback(nullptr, [&r, caller](eng::HttpClient*, eng::HttpResponse* resp) {
        r.delivered = true;
        r.succeed = resp->isSucceed();
        r.code = resp->getResponseCode();
        r.error = resp->getErrorBuffer();
        r.sameThread = std::this_thread::get_id() == caller;
        gLastBody = *resp->getResponseData();
    });
    client->send(req);
    req->release();
    client->waitAll();
    client->setLimits(eng::HttpLimits());

    const std::string fields[] = {r.succeed ? "1" : "0", std::to_string(r.code), r.error,
                                  r.delivered && r.sameThread ? "1" : "0"};
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray out = env->NewObjectArray(4, stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!out) return nullptr;
    for (jsize i = 0; i < 4; ++i) {
        jstring s = jnitext::newString(env, fields[i].c_str());
        if (!s) return nullptr;
        env->SetObjectArrayElement(out, i, s);
        env->DeleteLocalRef(s);
    }
    return out;
}

// A GET that the client's reset cancels `delayMs` after it was sent, with timeouts far longer
// than the test: how long the reset took in milliseconds, negative if the callback ran.
JNIEXPORT jlong JNICALL Java_jp_mori_blaze_test_HttpTest_resetDuringFetch(JNIEnv* env, jclass, jstring url,
                                                                          jint delayMs) {
    constexpr long kLongMs = 60000;
    eng::HttpClient* client = eng::HttpClient::getInstance();
    eng::HttpLimits limits;
    limits.connectTimeoutMs = kLongMs;
    limits.totalTimeoutMs = kLongMs;
    client->setLimits(limits);
    bool delivered = false;
    auto* req = new eng::HttpRequest();
    req->setUrl(jnitext::utf8Of(env, url));
    req->setResponseCallback(nullptr, [&delivered](eng::HttpClient*, eng::HttpResponse*) { delivered = true; });
    client->send(req);
    req->release();
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const auto start = std::chrono::steady_clock::now();
    client->reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    client->setLimits(eng::HttpLimits());
    return delivered ? -1 : static_cast<jlong>(took.count());
}

JNIEXPORT jbyteArray JNICALL Java_jp_mori_blaze_test_HttpTest_lastBody(JNIEnv* env, jclass) {
    const jsize n = static_cast<jsize>(gLastBody.size());
    jbyteArray out = env->NewByteArray(n);
    if (out && n > 0) env->SetByteArrayRegion(out, 0, n, reinterpret_cast<const jbyte*>(gLastBody.data()));
    return out;
}

}  // extern "C"
