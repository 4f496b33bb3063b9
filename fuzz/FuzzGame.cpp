/*
 * Keeps one offscreen game alive for the whole process, so that fuzz inputs share a single launch.
 * start() installs the fake transport before launching, runs two frames, waits for the transfers,
 * silences the trace and loads the sample picture. After that, makeResponse() builds each answer
 * by hand and settle() clears pending requests and autoreleased objects between inputs.
 */
#include "FuzzGame.h"

#include <cstdlib>
#include <memory>

#include "OffscreenRun.h"
#include "engine/PngReader.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Trace.h"

namespace fuzzgame {

namespace {

const char* const kSamplePicture = "icon_new.png";

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first, since the unsigned subtraction would wrap for a string shorter
    // than `tail`.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class FakeTransport : public eng::HttpTransport {
public:
    void perform(const std::string& url, const eng::HttpLimits&, unsigned, eng::HttpResponse& resp) override {
        if (endsWith(url, ".png")) {
            *resp.getResponseData() = samplePng();
            resp.setResponseCode(200);
            resp.setSucceed(true);
        } else {
            resp.setResponseCode(404);
            resp.setError("not served");
        }
    }
};

std::vector<char> sample;

}  // namespace

const std::vector<char>& samplePng() { return sample; }

void start() {
    // Never deleted, so the game lasts until the process ends; later calls return early.
    static OffscreenRun* run = nullptr;
    if (run) return;
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    eng::net::install();  // the icons' pictures are decoded by the PNG reader
    eng::HttpClient::getInstance()->setTransport(std::make_unique<FakeTransport>());
    OffscreenRun::Options o;
    o.frameWidth = 640;
    o.frameHeight = 1136;
    run = new OffscreenRun(o);
    run->launch();
    run->step(2);
    eng::HttpClient::getInstance()->waitAll();
    // No trace kept: it would grow with every input.
    eng::Trace::get().setSink(nullptr);
    std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(kSamplePicture);
    sample.assign(bytes.begin(), bytes.end());
    if (sample.empty()) std::abort();  // the resources are not where the build says
    settle();
}

eng::HttpResponse* makeResponse(const std::string& url, const std::vector<char>& bytes, bool succeed) {
    auto* request = new eng::HttpRequest();
    request->setUrl(url);
    auto* response = new eng::HttpResponse(request);
    request->release();
    *response->getResponseData() = bytes;
    response->setSucceed(succeed);
    response->setResponseCode(succeed ? 200 : 500);
    return response;
}

void settle() {
    eng::HttpClient::getInstance()->reset();
    eng::AutoreleasePool::drain();
}

}  // namespace fuzzgame
