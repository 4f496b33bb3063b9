// The shared HTTP client: a queue of transfers worked off by a few background threads, and a
// list of finished responses handed to their callbacks on the main thread.
#include "engine/Http.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Trace.h"

namespace eng {

HttpRequest::~HttpRequest() {
    if (target_) target_->release();
}

void HttpRequest::setResponseCallback(Ref* target, HttpCallback cb) {
    if (target) target->retain();
    if (target_) target_->release();
    target_ = target;
    cb_ = std::move(cb);
}

HttpResponse::HttpResponse(HttpRequest* req) : req_(req) {
    if (req_) req_->retain();
}

HttpResponse::~HttpResponse() {
    if (req_) req_->release();
}

namespace {

HttpPictureDecoder& pictureDecoder() {
    static HttpPictureDecoder d = nullptr;
    return d;
}

HttpTransportFactory& transportFactory() {
    static HttpTransportFactory f;
    return f;
}

}  // namespace

void HttpResponse::decodePicture(int maxSide) {
    const HttpPictureDecoder decode = pictureDecoder();
    hasPicture_ = decode && decode(reinterpret_cast<const unsigned char*>(data_.data()), data_.size(), maxSide,
                                   picture_);
}

namespace {

// The promotion panel's four picture requests (after its list) overlap; more would only add threads.
constexpr std::size_t kMaxWorkers = 4;

// One request between `send` and delivery. The response (which retains the request, which
// retains the target) is created and released on the main thread; workers only fill its data.
struct Job {
    unsigned long seq = 0;
    bool supported = true;
    std::string url;
    HttpLimits limits;
    int pictureMaxSide = 0;
    HttpResponse* response = nullptr;
};

}  // namespace

struct HttpClient::Impl {
    std::mutex mutex;
    std::condition_variable workReady;  // a job was queued, or the pool stops
    std::condition_variable jobDone;    // a job finished
    std::deque<Job> queued;
    std::vector<Job> finished;
    std::size_t running = 0;
    unsigned long nextSeq = 0;
    bool stopping = false;
    std::shared_ptr<HttpTransport> transport;
    std::vector<std::thread> workers;
    std::atomic<unsigned> cancel{0};

    // The program's transport, made on first use (under the lock).
    void makeDefaultTransportIfNone() {
        if (!transport && transportFactory()) transport = std::shared_ptr<HttpTransport>(transportFactory()(&cancel));
    }

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            ++cancel;
        }
        workReady.notify_all();
        for (std::thread& w : workers) w.join();
        // Undelivered responses are left alone here: at process exit their targets may point
        // into engine state that is already gone. `reset()` is the orderly way to drop them.
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workReady.wait(lock, [this] { return stopping || !queued.empty(); });
            if (stopping) return;
            Job job = std::move(queued.front());
            queued.pop_front();
            ++running;
            makeDefaultTransportIfNone();
            std::shared_ptr<HttpTransport> t = transport;
            // Taken under the lock: a reset from now on is one this transfer must see.
            const unsigned cancelMark = cancel.load();
            lock.unlock();
            if (!job.supported) {
                job.response->setError("only GET requests are supported");
            } else if (t) {
                t->perform(job.url, job.limits, cancelMark, *job.response);
                // A reset meanwhile wants the worker back, not a picture nobody will see.
                if (job.pictureMaxSide > 0 && cancel.load() == cancelMark)
                    job.response->decodePicture(job.pictureMaxSide);
            } else {
                job.response->setError("no transport");
            }
            lock.lock();
            --running;
            finished.push_back(std::move(job));
            jobDone.notify_all();
        }
    }

    // Takes the finished jobs, in the order they were sent.
    std::vector<Job> takeFinished() {
        std::vector<Job> out;
        {
            std::lock_guard<std::mutex> lock(mutex);
            out.swap(finished);
        }
        std::sort(out.begin(), out.end(), [](const Job& a, const Job& b) { return a.seq < b.seq; });
        return out;
    }

    bool idleLocked() const { return queued.empty() && running == 0; }
};

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {}

bool HttpTransport::beginTransfer(unsigned cancelMark, HttpResponse& resp) const {
    resp.getResponseData()->clear();
    resp.setSucceed(false);
    resp.setResponseCode(0);
    if (cancel_ && cancel_->load() != cancelMark) {
        resp.setError("cancelled");
        return false;
    }
    return true;
}

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    return &client;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    Trace::get().http(request->getUrl());
    Job job;
    job.url = request->getUrl();
    job.supported = request->getRequestType() == HttpRequest::Type::GET;
    job.limits = limits_;
    const std::size_t own = request->getMaxBodyBytes();
    if (own > 0 && own < job.limits.maxBodyBytes) job.limits.maxBodyBytes = own;
    job.pictureMaxSide = request->getPictureMaxSide();
    job.response = new HttpResponse(request);  // retains the request until delivery
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        job.seq = impl_->nextSeq++;
        impl_->queued.push_back(std::move(job));
        const std::size_t busy = impl_->queued.size() + impl_->running;
        if (impl_->workers.size() < kMaxWorkers && impl_->workers.size() < busy)
            impl_->workers.emplace_back([impl = impl_.get()] { impl->work(); });
    }
    impl_->workReady.notify_one();
}

void HttpClient::dispatchResponses() {
    if (lockstep_) {
        std::unique_lock<std::mutex> lock(impl_->mutex);
        impl_->jobDone.wait(lock, [this] { return impl_->idleLocked(); });
    }
    for (Job& job : impl_->takeFinished()) {
        HttpResponse* resp = job.response;
        HttpRequest* req = resp->getHttpRequest();
        if (req && req->getCallback()) req->getCallback()(this, resp);
        resp->release();
    }
}

void HttpClient::waitAll() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(impl_->mutex);
            impl_->jobDone.wait(lock, [this] { return impl_->idleLocked(); });
            if (impl_->finished.empty()) return;
        }
        // Callbacks may send further requests (a list names its pictures): wait for those too.
        dispatchResponses();
    }
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->queued.size() + impl_->running + impl_->finished.size();
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> t) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->transport = t ? std::shared_ptr<HttpTransport>(std::move(t)) : nullptr;
}

std::unique_ptr<HttpTransport> HttpClient::makeDefaultTransport() {
    return transportFactory() ? transportFactory()(&impl_->cancel) : nullptr;
}

void HttpClient::setDefaultTransport(HttpTransportFactory factory) { transportFactory() = std::move(factory); }

void HttpClient::setPictureDecoder(HttpPictureDecoder decoder) { pictureDecoder() = decoder; }

void HttpClient::reset() {
    std::vector<Job> dropped;
    {
        std::unique_lock<std::mutex> lock(impl_->mutex);
        ++impl_->cancel;
        dropped.assign(std::make_move_iterator(impl_->queued.begin()),
                       std::make_move_iterator(impl_->queued.end()));
        impl_->queued.clear();
        impl_->jobDone.wait(lock, [this] { return impl_->running == 0; });
        for (Job& j : impl_->finished) dropped.push_back(std::move(j));
        impl_->finished.clear();
    }
    for (Job& j : dropped) j.response->release();
}

}  // namespace eng
