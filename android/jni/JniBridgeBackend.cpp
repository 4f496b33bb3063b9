#include "JniBridgeBackend.h"

#include <string>

#include "JniText.h"
#include "engine/Log.h"

namespace {

// Detaches a thread that the bridge attached, when that thread ends.
struct ThreadDetacher {
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher tDetacher;

constexpr const char* kTag = "bridge";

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
    jstring name = jnitext::newString(env, dotted.c_str());
    if (!name) return nullptr;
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
    if (!env) {
        eng::log(eng::LOG_WARN, kTag, "%s not called: this thread has no Java environment", method);
        return false;
    }
    jclass cls = findClass(env, classPath);
    if (!cls) {
        eng::log(eng::LOG_WARN, kTag, "%s not called: no class %s", method, classPath);
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        // NoSuchMethodError: the activity lacks the method; the call becomes a no-op.
        clearPendingException(env);
        env->DeleteLocalRef(cls);
        eng::log(eng::LOG_WARN, kTag, "%s not called: %s has no static %s%s", method, classPath, method,
                 signature);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

void* JniBridgeBackend::newStringUTF(eng::JniMethodInfo& info, const char* utf8) {
    return jnitext::newString(static_cast<JNIEnv*>(info.env), utf8);
}

void JniBridgeBackend::callStaticVoidMethod(eng::JniMethodInfo& info, const std::vector<void*>& args) {
    JNIEnv* env = static_cast<JNIEnv*>(info.env);
    std::vector<jvalue> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) values[i].l = static_cast<jobject>(args[i]);
    env->CallStaticVoidMethodA(static_cast<jclass>(info.classID), static_cast<jmethodID>(info.methodID),
                               values.data());
    // A Java exception left pending would make the next JNI call of this thread undefined:
    // it is dropped, with one line naming it.
    const std::string thrown = jnitext::takePendingException(env);
    if (!thrown.empty()) eng::log(eng::LOG_WARN, kTag, "the activity's method threw %s", thrown.c_str());
}

void JniBridgeBackend::deleteLocalRef(eng::JniMethodInfo& info, void* ref) {
    if (ref) static_cast<JNIEnv*>(info.env)->DeleteLocalRef(static_cast<jobject>(ref));
}
