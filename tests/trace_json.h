// Trace lines read as JSON: a test names the keys it cares about and their values, so a key
// added to an event does not break it (keys may be added, none renamed).
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tracejson {

/// One trace line as a JSON object; null when the line is not one.
inline nlohmann::json parse(const std::string& line) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    return j.is_object() ? j : nlohmann::json();
}

/// True when `line` is an event holding every key of `expected` with the same value.
inline bool matches(const std::string& line, const nlohmann::json& expected) {
    const nlohmann::json event = parse(line);
    if (event.is_null()) return false;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (!event.contains(it.key()) || event[it.key()] != it.value()) return false;
    return true;
}

/// The lines are these events, one for one, in order.
inline ::testing::AssertionResult eventsAre(const std::vector<std::string>& lines,
                                            const std::vector<nlohmann::json>& expected) {
    if (lines.size() != expected.size())
        return ::testing::AssertionFailure() << lines.size() << " lines, " << expected.size() << " expected";
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!matches(lines[i], expected[i]))
            return ::testing::AssertionFailure() << "line " << i << ": " << lines[i] << "\n  expected "
                                                 << expected[i].dump();
    return ::testing::AssertionSuccess();
}

/// True when one of the lines matches.
inline bool anyMatches(const std::vector<std::string>& lines, const nlohmann::json& expected) {
    for (const std::string& l : lines)
        if (matches(l, expected)) return true;
    return false;
}

}  // namespace tracejson
