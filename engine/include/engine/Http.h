// Asynchronous HTTP: transfers run off the main thread; each response callback is delivered on
// the main thread at the start of a frame.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Pixels.h"
#include "engine/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;
using HttpCallback = std::function<void(HttpClient*, HttpResponse*)>;

/// One request: an address, its callback and the callback's target. Only GET is carried out;
/// a POST (no body can be set) fails with an error.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    HttpRequest() = default;
    ~HttpRequest() override;
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    /// The callback and the object it belongs to: the request retains `target` until the
    /// callback has run, so the target is alive when it is called.
    void setResponseCallback(Ref* target, HttpCallback cb);
    const HttpCallback& getCallback() const { return cb_; }
    /// A size cap of this request's body in bytes, tighter than the client's (0 = the client's
    /// `HttpLimits::maxBodyBytes` alone). A body that grows past it fails the request.
    void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }
    std::size_t getMaxBodyBytes() const { return maxBodyBytes_; }
    /// Asks for the body to be decoded as a PNG picture of at most `maxSide` pixels a side on
    /// the worker thread that received it, so the frame loop only gets the pixels
    /// (`HttpResponse::getPicture`). 0 (the default) leaves the body as it came.
    void setPictureMaxSide(int maxSide) { pictureMaxSide_ = maxSide; }
    int getPictureMaxSide() const { return pictureMaxSide_; }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::size_t maxBodyBytes_ = 0;
    int pictureMaxSide_ = 0;
    HttpCallback cb_;
    Ref* target_ = nullptr;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* req);
    ~HttpResponse() override;
    HttpRequest* getHttpRequest() const { return req_; }
    /// True when the transfer completed with an HTTP status below 400 and broke no limit.
    /// A transfer that did not complete (refused, timed out, over the size cap, a scheme other
    /// than http or https, also on a redirect) has no data at all.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    /// The bytes received (possibly partial on failure).
    std::vector<char>* getResponseData() { return &data_; }
    const std::string& getErrorBuffer() const { return error_; }
    void setSucceed(bool s) { succeed_ = s; }
    void setResponseCode(long c) { code_ = c; }
    void setError(const std::string& e) { error_ = e; }
    /// The picture decoded from the body when the request asked for one (whatever bytes
    /// arrived are tried, whether the transfer succeeded or not); null when there is none or
    /// the bytes are no acceptable picture. The callback may move the pixels out.
    Pixels* getPicture() { return hasPicture_ ? &picture_ : nullptr; }
    /// Decodes the body received so far as a PNG of at most `maxSide` pixels a side into the
    /// picture. The client's worker calls it; it touches no reference count.
    void decodePicture(int maxSide);

private:
    HttpRequest* req_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
    bool hasPicture_ = false;
    Pixels picture_;
};

/// Limits applied to every transfer. Only http and https are spoken, also on redirects, and
/// certificates are always checked.
struct HttpLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBodyBytes = 2 * 1024 * 1024;
};

/// Performs one transfer, blocking; runs on a worker thread. The program installs the real
/// one (the desktop's: libcurl, engine_curl).
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    /// Fills `resp` (data, code, success, error text) for `url`. Must not touch reference
    /// counts (it runs off the main thread). Called from several workers at once.
    /// `cancelMark` is the client's cancel count when the job was taken: a transfer should end
    /// as soon as the count differs from it (`HttpClient::reset`).
    virtual void perform(const std::string& url, const HttpLimits& limits, unsigned cancelMark,
                         HttpResponse& resp) = 0;

protected:
    HttpTransport() = default;
    /// `cancel`: the client's cancel count (see `cancelMark`), or null for a transport that
    /// cannot be cancelled.
    explicit HttpTransport(const std::atomic<unsigned>* cancel) : cancel_(cancel) {}
    /// The count a transfer compares its mark with (null: never cancelled).
    const std::atomic<unsigned>* cancelCount() const { return cancel_; }
    /// The start of every transfer: `resp` emptied to a failure with no code; false (and the
    /// error "cancelled") when the client was reset since `cancelMark` was taken.
    bool beginTransfer(unsigned cancelMark, HttpResponse& resp) const;

private:
    const std::atomic<unsigned>* cancel_ = nullptr;
};

/// Makes the program's transport; a transfer ends at once as a failure when `cancel` no longer
/// holds the mark it was started with.
using HttpTransportFactory = std::function<std::unique_ptr<HttpTransport>(const std::atomic<unsigned>* cancel)>;
/// Decodes a picture a request asked for (engine_net: `PngReader::read`), bounded by `maxSide`.
using HttpPictureDecoder = bool (*)(const unsigned char* data, std::size_t len, int maxSide, Pixels& out);

/// The shared client. `send` retains the request and starts the transfer in the background
/// (a small pool of worker threads), which also decodes a picture the request asked for; it
/// also writes the request's trace line. Callbacks run
/// only inside `dispatchResponses` / `waitAll`, on the calling (main) thread; responses that
/// finished together are delivered in the order they were sent.
class HttpClient {
public:
    static HttpClient* getInstance();
    void send(HttpRequest* request);
    /// Runs the callbacks of every finished transfer (main thread, start of a frame). In
    /// lockstep it first waits for every transfer sent before the call.
    void dispatchResponses();
    /// Lockstep delivery (the offscreen run): each response is delivered at the first
    /// `dispatchResponses` after its request was sent, however long the transfer takes, so a
    /// run gives the same trace frame for frame. Requests sent by callbacks wait for the next.
    void setLockstep(bool on) { lockstep_ = on; }
    /// Blocks until every pending transfer has finished, then delivers them all; repeats while
    /// the callbacks send new requests, so nothing is pending when it returns.
    void waitAll();
    /// Requests sent and not yet delivered.
    std::size_t pendingCount() const;
    /// Replaces the transport for transfers that start from now on; null restores the
    /// program's default one.
    void setTransport(std::unique_ptr<HttpTransport> t);
    /// A new transport of the program's default kind that `reset` cancels, e.g. for a
    /// transport that wraps it; null if the program installed none.
    std::unique_ptr<HttpTransport> makeDefaultTransport();
    /// The program's transport (made when a transfer first needs one). Without one every
    /// transfer fails with "no transport".
    static void setDefaultTransport(HttpTransportFactory factory);
    /// How pictures that requests ask for are decoded. Without one no response has a picture.
    static void setPictureDecoder(HttpPictureDecoder decoder);
    void setLimits(const HttpLimits& l) { limits_ = l; }
    const HttpLimits& getLimits() const { return limits_; }
    /// Cancels transfers in flight and waits for them, drops undelivered responses without
    /// calling them (releasing their requests and targets) (tests, shutdown).
    void reset();

private:
    HttpClient();
    HttpLimits limits_;
    bool lockstep_ = false;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace eng
