// https through the platform: the engine's HTTP transport on the phone hands each transfer to
// the app's Java class jp.mori.blaze.HttpFetch (HttpURLConnection, the system's trust store)
// on the worker thread that runs it; the engine delivers the reply on the main thread.
#pragma once
#include <jni.h>

#include <atomic>

#include "engine/Http.h"

class JniHttpTransport : public eng::HttpTransport {
public:
    /// The Java class that carries out the transfers.
    static constexpr const char* FETCH_CLASS = "jp/mori/blaze/HttpFetch";

    /// Makes the platform the engine's HTTP transport, from now on and for every transport the
    /// client makes. False (one line logged, the transport unchanged) when the bridge is not
    /// JNI or the app lacks the Java class.
    static bool install();

    ~JniHttpTransport() override = default;
    void perform(const std::string& url, const eng::HttpLimits& limits, unsigned cancelMark,
                 eng::HttpResponse& resp) override;

private:
    struct Java {
        JavaVM* vm;
        jclass fetchClass;  // global reference, kept for the life of the process
        jmethodID get;
        jfieldID status, body, error;
    };
    JniHttpTransport(const Java& java, const std::atomic<unsigned>* cancel)
        : HttpTransport(cancel), java_(java) {}
    Java java_;
};
