/*
 * Carries out the engine's HTTP transfers through a Java class over JNI. install() needs the
 * bridge backend to be set first: it looks up the class, its method and fields, registers the
 * native callback and has the engine build its transports from these handles. perform() then runs
 * on a worker thread, calls the Java method, waits for it to return and copies status, body and
 * error into the response. Meanwhile Java can call stillWanted() to learn whether the transfer has
 * been cancelled.
 */
#include "JniHttpTransport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "JniBridgeBackend.h"
#include "JniText.h"
#include "engine/Bridge.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "http";
constexpr const char* kGetSignature = "(Ljava/lang/String;IIIJ)Ljp/mori/blaze/HttpFetch;";

// What HttpFetch.stillWanted asks about: the client's cancel count and the mark the transfer
// started with. It lives on the stack of the transfer that HttpFetch.get is waiting for.
struct Wanted {
    const std::atomic<unsigned>* cancel;
    unsigned mark;
};

// A transfer is wanted while the count still equals its mark: mark 3 and count 3 give true, and a
// count that has moved to 4 gives false. A zero handle means there is no count to watch, so the
// answer is true.
jboolean JNICALL stillWanted(JNIEnv*, jclass, jlong handle) {
    const auto* w = reinterpret_cast<const Wanted*>(static_cast<std::intptr_t>(handle));
    return (w && w->cancel->load() != w->mark) ? JNI_FALSE : JNI_TRUE;
}

// Negative values become 0 and values above INT_MAX become INT_MAX, so 3000000000 gives 2147483647
// instead of wrapping to a negative number.
jint clampToJint(long long v) { return static_cast<jint>(std::clamp<long long>(v, 0, INT_MAX)); }

// Deletes a local reference when it goes: the workers are attached native threads, whose local
// references would otherwise pile up until the thread ends.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    // A copy would delete the same reference twice.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return ref_; }

private:
    JNIEnv* env_;
    jobject ref_;
};

// Android's jni.h takes the environment's address as JNIEnv**, the JDK's as void**: this hands
// over whichever the header asks for.
struct EnvAddress {
    JNIEnv** env;
    operator JNIEnv**() const { return env; }
    operator void**() const { return reinterpret_cast<void**>(env); }
};

// Detaches a worker that the transport attached, when that worker ends.
struct DaemonDetacher {
    JavaVM* vm = nullptr;
    ~DaemonDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
// The pointer is set only after workerEnv() has attached the thread itself, so a thread attached
// elsewhere is not detached here.
thread_local DaemonDetacher tDaemonDetacher;

// The client's workers wait for work as long as the process lives: attached as daemons, they
// do not keep the VM from shutting down.
JNIEnv* workerEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED || vm->AttachCurrentThreadAsDaemon(EnvAddress{&env}, nullptr) != JNI_OK)
        return nullptr;
    tDaemonDetacher.vm = vm;
    return env;
}

}  // namespace

bool JniHttpTransport::install() {
    auto* bridge = dynamic_cast<JniBridgeBackend*>(eng::JniHelper::getBackend());
    JNIEnv* env = bridge ? bridge->currentEnv() : nullptr;
    if (!env) {
        eng::log(eng::LOG_ERROR, kTag, "no Java environment: https through the platform is not in use");
        return false;
    }
    jclass local = bridge->findClass(env, FETCH_CLASS);
    if (!local) {
        eng::log(eng::LOG_ERROR, kTag, "no class %s: https through the platform is not in use", FETCH_CLASS);
        return false;
    }
    jmethodID get = env->GetStaticMethodID(local, "get", kGetSignature);
    // Each lookup runs only if the one before succeeded: a failed one leaves a Java exception
    // pending, and JNI allows no further lookups until it is cleared.
    jfieldID status = get ? env->GetFieldID(local, "status", "I") : nullptr;
    jfieldID body = status ? env->GetFieldID(local, "body", "[B") : nullptr;
    jfieldID error = body ? env->GetFieldID(local, "error", "Ljava/lang/String;") : nullptr;
    JNINativeMethod natives[] = {
        {const_cast<char*>("stillWanted"), const_cast<char*>("(J)Z"), reinterpret_cast<void*>(&stillWanted)}};
    // stillWanted has internal linkage, so the VM cannot find it by an exported name and must be
    // given its address.
    const bool registered = error && env->RegisterNatives(local, natives, 1) == JNI_OK;
    // The local reference is valid only on this thread and is deleted below. The workers need a
    // global one, which also keeps the class loaded and so the method and field IDs valid.
    jclass global = registered ? static_cast<jclass>(env->NewGlobalRef(local)) : nullptr;
    JavaVM* vm = nullptr;
    if (global && env->GetJavaVM(&vm) != JNI_OK) vm = nullptr;
    const std::string thrown = jnitext::takePendingException(env);
    env->DeleteLocalRef(local);
    if (!global || !vm) {
        eng::log(eng::LOG_ERROR, kTag, "%s does not have get, stillWanted, status, body and error (%s)", FETCH_CLASS,
                 thrown.empty() ? "out of memory" : thrown.c_str());
        return false;
    }
    const Java java{vm, global, get, status, body, error};
    eng::HttpClient::setDefaultTransport([java](const std::atomic<unsigned>* cancel) {
        return std::unique_ptr<eng::HttpTransport>(new JniHttpTransport(java, cancel));
    });
    // The client's current transport is replaced as well, since the new default only affects
    // transports made later.
    eng::HttpClient* client = eng::HttpClient::getInstance();
    client->setTransport(client->makeDefaultTransport());
    eng::log(eng::LOG_DEBUG, kTag, "https goes through the platform (%s)", FETCH_CLASS);
    return true;
}

void JniHttpTransport::perform(const std::string& url, const eng::HttpLimits& limits, unsigned cancelMark,
                               eng::HttpResponse& resp) {
    if (!beginTransfer(cancelMark, resp)) return;
    std::vector<char>& body = *resp.getResponseData();
    JNIEnv* env = workerEnv(java_.vm);
    if (!env) {
        resp.setError("this thread cannot reach the Java VM");
        return;
    }
    LocalRef address(env, jnitext::newString(env, url.c_str()));
    if (!address.get()) {
        resp.setError("out of memory for the address");
        return;
    }
    const std::size_t cap = limits.maxBodyBytes;
    const jint capBytes = clampToJint(static_cast<long long>(std::min<std::size_t>(cap, INT_MAX)));
    const Wanted wanted{cancelCount(), cancelMark};
    const jlong handle = cancelCount() ? static_cast<jlong>(reinterpret_cast<std::intptr_t>(&wanted)) : 0;
    // The call is variadic, so the arguments after the address must already have the exact types
    // in kGetSignature: three jint values, then a jlong.
    LocalRef result(env, env->CallStaticObjectMethod(java_.fetchClass, java_.get, address.get(),
                                                     clampToJint(limits.connectTimeoutMs),
                                                     clampToJint(limits.totalTimeoutMs), capBytes, handle));
    std::string thrown = jnitext::takePendingException(env);
    if (!thrown.empty() || !result.get()) {
        resp.setError(thrown.empty() ? "the platform gave no result" : thrown);
        return;
    }
    // Stored before the error is looked at, so a failed transfer still reports the status Java
    // gave.
    resp.setResponseCode(env->GetIntField(result.get(), java_.status));
    LocalRef error(env, env->GetObjectField(result.get(), java_.error));
    LocalRef bytes(env, env->GetObjectField(result.get(), java_.body));
    const auto array = static_cast<jbyteArray>(bytes.get());
    const jsize n = array ? env->GetArrayLength(array) : 0;
    // The limit is checked again here, before the body is resized; an array of exactly cap bytes
    // passes.
    if (static_cast<std::size_t>(n) > cap) {
        resp.setError("body larger than " + std::to_string(cap) + " bytes");
        return;
    }
    body.resize(static_cast<std::size_t>(n));
    if (n > 0) env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(body.data()));
    thrown = jnitext::takePendingException(env);
    if (!thrown.empty()) {
        body.clear();
        resp.setError(thrown);
        return;
    }
    if (error.get()) {
        const std::string why = jnitext::utf8Of(env, static_cast<jstring>(error.get()));
        resp.setError(why.empty() ? "the transfer failed" : why);
        return;
    }
    // Success means that Java reported no error. The status plays no part, so a 404 that comes
    // without an error also ends here.
    resp.setSucceed(true);
}
