// The real transport: one blocking libcurl transfer per call, restricted to http and https,
// with certificate checks on, timeouts and a body size cap enforced while receiving.
#pragma once
#include <atomic>

#include "engine/Http.h"

namespace eng {

class CurlTransport : public HttpTransport {
public:
    /// A transfer ends at once as a failure when `cancel` no longer holds its `cancelMark`.
    explicit CurlTransport(const std::atomic<unsigned>* cancel) : HttpTransport(cancel) {}
    void perform(const std::string& url, const HttpLimits& limits, unsigned cancelMark,
                 HttpResponse& resp) override;

private:
};

}  // namespace eng
