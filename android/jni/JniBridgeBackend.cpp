#include "JniBridgeBackend.h"

#include <string>

namespace {

// Detaches a thread that the bridge attached, when that thread ends.
struct ThreadDetacher {
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher tDetacher;

// NewStringUTF takes modified UTF-8: plain UTF-8 of up to three bytes per character. Other
// text (characters beyond U+FFFF, broken bytes from the network) goes through UTF-16.
bool isModifiedUtf8Safe(const unsigned char* s) {
    while (*s) {
        const unsigned char c = *s;
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else return false;
        if (c == 0xE0 && (s[1] < 0xA0 || s[1] > 0xBF)) return false;  // overlong
        if (c == 0xED && (s[1] < 0x80 || s[1] > 0x9F)) return false;  // surrogate
        for (int i = 1; i <= extra; ++i)
            if ((s[i] & 0xC0) != 0x80) return false;
        s += 1 + extra;
    }
    return true;
}

std::u16string utf16FromUtf8(const unsigned char* s) {
    constexpr char16_t kReplacement = 0xFFFD;
    std::u16string out;
    while (*s) {
        const unsigned char c = *s;
        int extra;
        char32_t cp, min;
        if (c < 0x80) { extra = 0; cp = c; min = 0; }
        else if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else { out.push_back(kReplacement); ++s; continue; }
        int i = 1;
        for (; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        if (i <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            s += i;  // skip the broken sequence up to the first byte that does not continue it
            continue;
        }
        s += 1 + extra;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void clearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace

JniBridgeBackend::JniBridgeBackend(JavaVM* vm, JNIEnv* env) : vm_(vm) {
    // Thread.currentThread().getContextClassLoader(): on the loading thread, the app's loader.
    jclass threadClass = env->FindClass("java/lang/Thread");
    clearPendingException(env);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    clearPendingException(env);
    jmethodID current = nullptr, getLoader = nullptr;
    if (threadClass && loaderClass) {
        current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        clearPendingException(env);
        getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        clearPendingException(env);
        loadClass_ = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        clearPendingException(env);
    }
    if (current && getLoader && loadClass_) {
        jobject thread = env->CallStaticObjectMethod(threadClass, current);
        clearPendingException(env);
        jobject loader = thread ? env->CallObjectMethod(thread, getLoader) : nullptr;
        clearPendingException(env);
        if (loader) {
            classLoader_ = env->NewGlobalRef(loader);
            env->DeleteLocalRef(loader);
        }
        if (thread) env->DeleteLocalRef(thread);
    }
    if (threadClass) env->DeleteLocalRef(threadClass);
    if (loaderClass) env->DeleteLocalRef(loaderClass);
}

// The backend lives as long as the process; its class loader reference is not given back
// during exit, when the VM may already be shutting down.
JniBridgeBackend::~JniBridgeBackend() = default;

namespace {
// Android's jni.h declares AttachCurrentThread(JNIEnv**, void*), the JDK's (void**, void*): the
// environment pointer is passed as whichever type the header's member takes.
template <typename EnvOut>
jint attachCurrentThread(JavaVM* vm, JNIEnv** env, jint (JavaVM::*attach)(EnvOut, void*)) {
    return (vm->*attach)(reinterpret_cast<EnvOut>(env), nullptr);
}
}  // namespace

JNIEnv* JniBridgeBackend::currentEnv() {
    JNIEnv* env = nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) return nullptr;
    if (attachCurrentThread(vm_, &env, &JavaVM::AttachCurrentThread) != JNI_OK) return nullptr;
    tDetacher.vm = vm_;
    return env;
}

jclass JniBridgeBackend::findClass(JNIEnv* env, const char* classPath) {
    jclass cls = env->FindClass(classPath);
    if (cls) return cls;
    clearPendingException(env);
    // FindClass on a thread the VM did not start only sees the system classes.
    if (!classLoader_ || !loadClass_) return nullptr;
    std::string dotted = classPath;
    for (char& ch : dotted)
        if (ch == '/') ch = '.';
    jstring name = env->NewStringUTF(dotted.c_str());
    if (!name) {
        clearPendingException(env);
        return nullptr;
    }
    jobject found = env->CallObjectMethod(classLoader_, loadClass_, name);
    env->DeleteLocalRef(name);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return static_cast<jclass>(found);
}

bool JniBridgeBackend::getStaticMethodInfo(eng::JniMethodInfo& info, const char* classPath,
                                           const char* method, const char* signature) {
    JNIEnv* env = currentEnv();
    if (!env) return false;
    jclass cls = findClass(env, classPath);
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        // NoSuchMethodError: the activity lacks the method; the call becomes a no-op.
        clearPendingException(env);
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

void* JniBridgeBackend::newStringUTF(eng::JniMethodInfo& info, const char* utf8) {
    JNIEnv* env = static_cast<JNIEnv*>(info.env);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    if (isModifiedUtf8Safe(bytes)) return env->NewStringUTF(reinterpret_cast<const char*>(bytes));
    const std::u16string text = utf16FromUtf8(bytes);
    return env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

void JniBridgeBackend::callStaticVoidMethod(eng::JniMethodInfo& info, const std::vector<void*>& args) {
    JNIEnv* env = static_cast<JNIEnv*>(info.env);
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) values[i].l = static_cast<jobject>(args[i]);
    env->CallStaticVoidMethodA(static_cast<jclass>(info.classID), static_cast<jmethodID>(info.methodID),
                               values.data());
    // A Java exception left pending would make the next JNI call of this thread undefined:
    // report it to the log and drop it.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

void JniBridgeBackend::deleteLocalRef(eng::JniMethodInfo& info, void* ref) {
    if (ref) static_cast<JNIEnv*>(info.env)->DeleteLocalRef(static_cast<jobject>(ref));
}
