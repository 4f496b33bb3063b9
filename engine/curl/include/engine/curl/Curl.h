// The desktop's HTTP transport (engine_curl): libcurl behind the engine's HttpTransport.
#pragma once

namespace eng {
namespace curl {

/// Starts libcurl once and makes it the HTTP client's default transport.
void install();

}  // namespace curl
}  // namespace eng
