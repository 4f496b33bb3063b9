// A strict check that a text is one JSON value in valid UTF-8, for tests of the trace and the
// scene dump (nlohmann-json's parser refuses ill-formed UTF-8 as well as bad JSON).
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace jsoncheck {

inline bool isJson(const std::string& text) { return nlohmann::json::accept(text); }

}  // namespace jsoncheck
