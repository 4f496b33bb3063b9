// The engine's HTTP client against a real server on loopback: results and limits, delivery on
// the calling thread in send order, targets kept alive, trace lines, cancelling.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Http.h"
#include "engine/PngReader.h"
#include "engine/Trace.h"
#include "png_build.h"
#include "test_http_server.h"
#include "trace_json.h"

using namespace eng;

namespace {

constexpr long kConnectMs = 1000;
constexpr long kTotalMs = 400;  // short: the stall case waits this long
// Equals 65536 bytes: the /at-cap body is exactly that long and must pass, while /big has 65537
// and must fail.
constexpr std::size_t kCapBytes = 64 * 1024;

// A callback target that says when it is destroyed.
class Probe : public Ref {
public:
    // The flag belongs to the test and must outlive the probe. Only the destructor writes it, so
    // the test has to start it at false.
    explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// Filled by the callback through a raw pointer, so it must stay in place until the request is
// delivered or dropped. The defaults mark an undelivered result: code -1 differs from the 0
// expected when no HTTP status came back.
struct Result {
    bool delivered = false;
    bool succeed = false;
    long code = -1;
    std::string body, error;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    // The client and the trace are shared by all tests, so each test sets its own limits and sink.
    void SetUp() override {
        HttpLimits limits;
        limits.connectTimeoutMs = kConnectMs;
        limits.totalTimeoutMs = kTotalMs;
        limits.maxBodyBytes = kCapBytes;
        client()->setLimits(limits);
        Trace::get().setSink([this](const std::string& line) { trace_.push_back(line); });
    }
    // Resetting first drops whatever a test left pending, since those callbacks point at locals
    // that are gone by now. The sink captures this fixture and has to be removed before trace_
    // dies. server_ is still alive here, as members are destroyed only after TearDown.
    void TearDown() override {
        client()->reset();
        client()->setLimits(HttpLimits());
        Trace::get().setSink(nullptr);
    }
    static HttpClient* client() { return HttpClient::getInstance(); }

    // Sends a GET whose callback fills `out`.
    void get(const std::string& url, Result* out, std::size_t ownCap = 0, Ref* target = nullptr) {
        HttpRequest* req = new HttpRequest();
        req->setUrl(url);
        // With 0 the request sets no cap of its own and the client's limit applies; any other
        // value is a cap for this request alone.
        req->setMaxBodyBytes(ownCap);
        req->setResponseCallback(target, [out](HttpClient*, HttpResponse* r) {
            out->delivered = true;
            out->succeed = r->isSucceed();
            out->code = r->getResponseCode();
            // Copied, so the test can look at the body after the callback has returned.
            out->body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
            out->error = r->getErrorBuffer();
            out->thread = std::this_thread::get_id();
        });
        client()->send(req);
        // Gives up the creator's reference only; the request goes on pending in the client until
        // it is delivered or dropped.
        req->release();
    }

    LoopbackServer server_;
    std::vector<std::string> trace_;
};

struct TransferCase {
    const char* name;
    std::string url;  // a path on the server, or a whole address
    std::size_t ownCap;
    bool succeed;
    long code;
    const char* body;  // expected body; null: must be empty
    const char* error;  // part of the error text, or null
};

TEST_F(HttpClientTest, TransfersEndAsTheirServerAnswers) {
    const std::string big(kCapBytes + 1, 'b');
    const std::string atCap(kCapBytes, 'c');
    server_.serve("/ok", "hello");
    server_.serve("/big", big);
    server_.serve("/at-cap", atCap);
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x";
    // Code 0 stands for no HTTP status at all: refused, timed out, or a scheme that is not
    // allowed. A redirect that is not followed keeps its own 302, and a body over a cap keeps the
    // 200 that came before it. In the own-cap case "hello" is 5 bytes against a cap of 4.
    const std::vector<TransferCase> cases = {
        {"plain answer", "/ok", 0, true, 200, "hello", nullptr},
        {"body exactly at the cap", "/at-cap", 0, true, 200, atCap.c_str(), nullptr},
        {"not found keeps its body", "/status/404", 0, false, 404, "status body", "404"},
        {"server error", "/status/500", 0, false, 500, "status body", "500"},
        {"refused connection", refused, 0, false, 0, nullptr, nullptr},
        {"stalled answer times out", "/stall", 0, false, 0, nullptr, nullptr},
        {"endless body stops at the cap", "/endless", 0, false, 200, nullptr, "larger than"},
        {"announced body over the cap", "/big", 0, false, 200, nullptr, "larger than"},
        {"request's own cap", "/ok", 4, false, 200, nullptr, "larger than 4 bytes"},
        {"redirect within http is followed", "/redirect?to=/ok", 0, true, 200, "hello", nullptr},
        {"redirect to ftp", "/redirect?to=ftp://127.0.0.1/x", 0, false, 302, nullptr, nullptr},
        {"redirect to a file", "/redirect?to=file:///etc/hostname", 0, false, 302, nullptr, nullptr},
        {"a file address", "file:///etc/hostname", 0, false, 0, nullptr, nullptr},
        {"a gopher address", "gopher://127.0.0.1/", 0, false, 0, nullptr, nullptr},
    };
    // Sized once before sending: get() keeps pointers to the elements, and growing the vector
    // would leave them dangling.
    std::vector<Result> results(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& u = cases[i].url;
        get(u[0] == '/' ? server_.url(u) : u, &results[i], cases[i].ownCap);
    }
    client()->waitAll();
    EXPECT_EQ(client()->pendingCount(), 0u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TransferCase& c = cases[i];
        const Result& r = results[i];
        SCOPED_TRACE(c.name);
        // The checks below mean nothing for an undelivered result, so this one ends the test.
        ASSERT_TRUE(r.delivered);
        EXPECT_EQ(r.succeed, c.succeed);
        EXPECT_EQ(r.code, c.code);
        if (c.body) {
            EXPECT_EQ(r.body, c.body);
        } else {
            EXPECT_TRUE(r.body.empty()) << r.body.size() << " bytes";
        }
        if (c.error) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
        // Every failure must carry some text, even where the table names no expected phrase.
        if (!c.succeed) {
            EXPECT_FALSE(r.error.empty());
        }
        // The transfers run on workers, but waitAll() must run the callbacks on the thread that
        // called it.
        EXPECT_EQ(r.thread, std::this_thread::get_id());
    }
}

TEST_F(HttpClientTest, CallbacksRunOnlyWhenDispatchedAndInSendOrder) {
    server_.serve("/a", "a");
    std::vector<std::string> order;
    auto send = [&](const std::string& path, const std::string& name) {
        HttpRequest* req = new HttpRequest();
        req->setUrl(server_.url(path));
        // name is captured by value because the argument is gone when the callback runs; order
        // lives in the test and outlasts it.
        req->setResponseCallback(nullptr, [&order, name](HttpClient*, HttpResponse*) { order.push_back(name); });
        client()->send(req);
        req->release();
    };
    send("/stall", "stalled");  // ends last, by its timeout
    send("/a", "quick");
    // Must return without waiting. Even if /a has already been answered, it may not overtake the
    // stalled request sent before it, so nothing is delivered yet.
    client()->dispatchResponses();
    EXPECT_TRUE(order.empty());
    // A request counts as pending until it is delivered, so a finished /a is still included.
    EXPECT_EQ(client()->pendingCount(), 2u);
    client()->waitAll();
    EXPECT_EQ(order, (std::vector<std::string>{"stalled", "quick"}));
}

TEST_F(HttpClientTest, APendingRequestKeepsItsTargetAlive) {
    server_.serve("/ok", "hello");
    bool destroyed = false;
    Probe* probe = new Probe(&destroyed);
    Result r;
    get(server_.url("/ok"), &r, 0, probe);
    probe->release();  // the request holds the only reference now
    EXPECT_FALSE(destroyed);
    client()->waitAll();
    EXPECT_TRUE(r.delivered);
    EXPECT_TRUE(destroyed);  // given back once the callback has run
}

TEST_F(HttpClientTest, ResetDropsUndeliveredResponsesAndTheirTargets) {
    server_.serve("/ok", "hello");
    bool destroyed = false;
    Probe* probe = new Probe(&destroyed);
    Result r1, r2;
    get(server_.url("/ok"), &r1, 0, probe);
    get(server_.url("/stall"), &r2);  // cancelled, not waited out
    probe->release();
    // The /ok answer may or may not have arrived by now; in both cases it must be dropped and its
    // target released without the callback running.
    client()->reset();
    EXPECT_EQ(client()->pendingCount(), 0u);
    EXPECT_TRUE(destroyed);
    // Would deliver anything the reset had left behind.
    client()->dispatchResponses();
    EXPECT_FALSE(r1.delivered);
    EXPECT_FALSE(r2.delivered);
}

// libcurl behind a gate: each transfer waits there after its worker has taken it, and what
// libcurl made of it is kept.
struct GateState {
    // Guards all the fields below, which the workers and the test thread share.
    std::mutex mutex;
    // Signalled in both directions: by a worker when entered rises, and by the test when open is
    // set.
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
    std::vector<std::string> errors, bodies;
};

// Owns the wrapped transport but only borrows the state, which must outlive every perform() call.
class GateBeforeLibcurl : public HttpTransport {
public:
    GateBeforeLibcurl(std::unique_ptr<HttpTransport> inner, GateState* state)
        : inner_(std::move(inner)), state_(state) {}
    void perform(const std::string& url, const HttpLimits& limits, unsigned cancelMark,
                 HttpResponse& resp) override {
        {
            // The lock ends with this block, before the real transfer starts; held any longer, it
            // would make the workers' transfers run one after another.
            std::unique_lock<std::mutex> lock(state_->mutex);
            ++state_->entered;
            state_->changed.notify_all();
            // Waiting frees the mutex, so the other workers can enter and be counted too. The
            // condition also lets a worker straight through if the gate is already open.
            state_->changed.wait(lock, [this] { return state_->open; });
        }
        // cancelMark was passed in before the wait, so the inner transport gets the mark from
        // before the reset and not a newer one.
        inner_->perform(url, limits, cancelMark, resp);
        // Both lists grow under one lock, so the same index in each belongs to the same transfer.
        // Their order is that of finishing, not of sending.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->errors.push_back(resp.getErrorBuffer());
        state_->bodies.emplace_back(resp.getResponseData()->begin(), resp.getResponseData()->end());
    }

private:
    std::unique_ptr<HttpTransport> inner_;
    GateState* state_;
};

TEST_F(HttpClientTest, AResetBetweenTakingATransferAndStartingItCancelsIt) {
    HttpLimits patient;  // the default 15-second timeout: a missed reset would wait it out
    client()->setLimits(patient);
    GateState state;
    client()->setTransport(std::make_unique<GateBeforeLibcurl>(client()->makeDefaultTransport(), &state));
    // Has to match the size of the client's pool: with fewer workers, entered would never reach 4
    // and the wait below would not end.
    constexpr int kWorkers = 4;  // every worker of the pool holds a stalled transfer
    Result results[kWorkers + 1];
    for (int i = 0; i < kWorkers; ++i) get(server_.url("/stall"), &results[i]);
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        // From here on all four transfers are taken but not started, which is the moment under
        // test.
        state.changed.wait(lock, [&] { return state.entered == kWorkers; });
    }
    get(server_.url("/stall"), &results[kWorkers]);  // waits in the queue
    // Runs on its own thread so that this one stays free to open the gate. Five requests are
    // pending at this point; the loop below goes on when the count has fallen to 4.
    std::thread resetter([] { client()->reset(); });
    // The queued one is dropped once the reset has begun: only then do the transfers start.
    while (client()->pendingCount() > std::size_t(kWorkers)) std::this_thread::yield();
    {
        // Set under the mutex, so a worker cannot check the old value and then sleep through the
        // notification.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.open = true;
    }
    state.changed.notify_all();
    resetter.join();
    // The gate points at the local state, and TearDown does not replace the transport. It is taken
    // out before the ASSERT below, which could leave the test early.
    client()->setTransport(nullptr);
    ASSERT_EQ(state.errors.size(), std::size_t(kWorkers));
    for (int i = 0; i < kWorkers; ++i) {
        EXPECT_NE(state.errors[std::size_t(i)].find("cancelled"), std::string::npos) << state.errors[std::size_t(i)];
        EXPECT_TRUE(state.bodies[std::size_t(i)].empty());
    }
    client()->dispatchResponses();
    // Covers all five: the four held at the gate and the one that was still queued.
    for (const Result& r : results) EXPECT_FALSE(r.delivered);
}

TEST_F(HttpClientTest, APictureIsDecodedByTheWorkerBeforeItIsDelivered) {
    pngbuild::Picture picture;
    picture.width = 40;
    picture.height = 30;
    server_.serve("/p.png", pngbuild::make(picture), "image/png");
    server_.serve("/text", "no picture");
    struct Got {
        bool delivered = false;
        int width = 0, height = 0;
    };
    Got got[3];
    auto ask = [&](const std::string& path, int maxSide, Got* out) {
        HttpRequest* req = new HttpRequest();
        req->setUrl(server_.url(path));
        // 0 asks for no picture. Both sides of the 40 by 30 picture fit within 64, so it is
        // expected back at full size.
        req->setPictureMaxSide(maxSide);
        req->setResponseCallback(nullptr, [out](HttpClient*, HttpResponse* r) {
            out->delivered = true;
            // Null when no picture was made, which leaves width and height at 0.
            if (Pixels* p = r->getPicture()) {
                out->width = p->width;
                out->height = p->height;
            }
        });
        client()->send(req);
        req->release();
    };
    // The totals are shared, so rows from earlier decoding would let the loop below end too soon.
    PngReader::resetTotals();
    ask("/p.png", 64, &got[0]);
    // Nothing is dispatched here: the rows can only have been made on a worker.
    while (PngReader::totals().rowsRead < 30) std::this_thread::yield();
    // Sent only after the 30 rows were counted, so those rows can come from no request but the
    // first.
    ask("/text", 64, &got[1]);
    ask("/p.png", 0, &got[2]);  // no picture asked for: the body stays as it came
    client()->waitAll();
    for (const Got& g : got) EXPECT_TRUE(g.delivered);
    EXPECT_EQ(got[0].width, 40);
    EXPECT_EQ(got[0].height, 30);
    EXPECT_EQ(got[1].width, 0);
    EXPECT_EQ(got[2].width, 0);
    // Still 30: decoding the third answer as well would have made it 60.
    EXPECT_EQ(PngReader::totals().rowsRead, 30u);
}

TEST_F(HttpClientTest, WaitAllAlsoDeliversRequestsSentByCallbacks) {
    server_.serve("/list", "pictures");
    server_.serve("/picture", "png");
    Result second;
    HttpRequest* req = new HttpRequest();
    req->setUrl(server_.url("/list"));
    // Runs inside waitAll(), which therefore has to notice a request that was not there when it
    // was called.
    req->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse*) { get(server_.url("/picture"), &second); });
    client()->send(req);
    req->release();
    client()->waitAll();
    EXPECT_TRUE(second.delivered);
    EXPECT_EQ(second.body, "png");
    EXPECT_EQ(client()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, LockstepDeliversEachResponseAtTheFirstDispatchAfterItsSend) {
    server_.serve("/ok", "hello");
    // In this mode a dispatch waits for the requests sent before it, so the frame of delivery does
    // not depend on network speed.
    client()->setLockstep(true);
    Result first, chained;
    HttpRequest* req = new HttpRequest();
    req->setUrl(server_.url("/stall"));  // slow: ends by its timeout
    req->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse* r) {
        first.delivered = true;
        first.succeed = r->isSucceed();
        get(server_.url("/ok"), &chained);
    });
    client()->send(req);
    req->release();
    // Blocks until the stalled transfer fails at its 400 ms limit. The request its callback sends
    // belongs to the next dispatch, however fast the answer comes.
    client()->dispatchResponses();  // frame 1
    EXPECT_TRUE(first.delivered);
    EXPECT_FALSE(first.succeed);
    EXPECT_FALSE(chained.delivered);
    client()->dispatchResponses();  // frame 2
    EXPECT_TRUE(chained.delivered);
    EXPECT_EQ(chained.body, "hello");
    // The client outlives this test and TearDown does not touch this setting.
    client()->setLockstep(false);
}

TEST_F(HttpClientTest, APostFailsInsteadOfBeingSentAsAGet) {
    server_.serve("/ok", "hello");
    // succeed starts as true, so the check below passes only if the callback really reported a
    // failure.
    bool delivered = false, succeed = true;
    HttpRequest* req = new HttpRequest();
    req->setUrl(server_.url("/ok"));
    req->setRequestType(HttpRequest::Type::POST);
    req->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse* r) {
        delivered = true;
        succeed = r->isSucceed();
    });
    client()->send(req);
    req->release();
    client()->waitAll();
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(succeed);
    // No hit at all shows that the request was stopped before reaching the server, not sent in
    // another form.
    EXPECT_EQ(server_.hits("/ok"), 0);
}

TEST_F(HttpClientTest, EachRequestIsTracedWhenSent) {
    server_.serve("/ok", "hello");
    Trace::get().setFrame(7);
    Result r;
    get(server_.url("/ok"), &r);
    // Checked before waitAll(): the line has to be written by the send itself, not on delivery.
    ASSERT_EQ(trace_.size(), 1u);
    EXPECT_TRUE(tracejson::matches(trace_[0], {{"frame", 7}, {"type", "http"}, {"url", server_.url("/ok")}}))
        << trace_[0];
    client()->waitAll();
    // The frame number is shared state that TearDown leaves alone.
    Trace::get().setFrame(0);
}

}  // namespace
