// Names for the cases of a table (the last argument of INSTANTIATE_TEST_SUITE_P), so that a
// ctest name says which case it runs and stays the same from one build to the next.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace case_names {

/// `text` as a test name: letters and digits stay, a '-' before a digit becomes "minus", a '.'
/// between digits "p", and every other run of characters one '_' (none at either end).
inline std::string sanitise(const std::string& text) {
    std::string out;
    bool gap = false;
    for (std::string::size_type k = 0; k < text.size(); ++k) {
        const char c = text[k];
        const bool digitNext = k + 1 < text.size() && text[k + 1] >= '0' && text[k + 1] <= '9';
        const bool digitBefore = !out.empty() && out.back() >= '0' && out.back() <= '9';
        std::string piece;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            piece = std::string(1, c);
        else if (c == '-' && digitNext)
            piece = "minus";
        else if (c == '.' && digitBefore && digitNext && !gap)
            piece = "p";
        if (piece.empty()) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += piece;
    }
    return out.empty() ? "_" : out;
}

/// The parts streamed one after another, '_' between them, as a test name.
template <class... Parts>
std::string join(const Parts&... parts) {
    std::ostringstream text;
    const char* sep = "";
    ((text << sep << parts, sep = " "), ...);
    return sanitise(text.str());
}

/// A file name without its extension ("title_btn_start.png" gives "title_btn_start").
inline std::string stem(const std::string& file) { return file.substr(0, file.rfind('.')); }

/// The case's `name` field as its test name.
struct ByName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return sanitise(info.param.name);
    }
};

}  // namespace case_names
