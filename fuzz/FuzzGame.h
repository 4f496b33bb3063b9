// The real game launched once offscreen for the fuzzers that need a running engine (the
// promotion panel and its pictures). No network: a transport answers picture addresses with
// one small real PNG and fails everything else, at once.
#pragma once
#include <string>
#include <vector>

#include "engine/Http.h"

namespace fuzzgame {

/// A real picture, as the icon server would send it.
const std::vector<char>& samplePng();

/// Launches the game offscreen (once per process) with the fake transport, its trace off.
void start();

/// A response to `url` holding `bytes`, as the HTTP client would deliver it. The caller
/// releases it.
eng::HttpResponse* makeResponse(const std::string& url, const std::vector<char>& bytes, bool succeed);

/// Drops every pending transfer and releases the frame's objects, so an input leaves nothing.
void settle();

}  // namespace fuzzgame
