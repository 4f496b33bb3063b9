// UTF-8 text from outside (lists, titles, logs): cutting it short without splitting a
// character, and making it valid.
#pragma once
#include <cstddef>
#include <string>

namespace eng {

class Utf8 {
public:
    /// The replacement character U+FFFD, encoded.
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    /// The ellipsis U+2026, encoded.
    static constexpr const char* kEllipsis = "\xE2\x80\xA6";

    /// Length in bytes of the well-formed character starting at `at`, or 0 if the bytes there
    /// are no well-formed character (a stray continuation byte, an overlong form, a surrogate,
    /// a value past U+10FFFF, a sequence cut short). `code` receives the character.
    static std::size_t decode(const std::string& s, std::size_t at, char32_t& code);
    /// How many bytes an ill-formed sequence at `at` spans: its lead byte and the continuation
    /// bytes that could still have belonged to it (each such run becomes one U+FFFD).
    static std::size_t invalidLength(const std::string& s, std::size_t at);
    /// `s` with every ill-formed sequence replaced by U+FFFD.
    static std::string sanitize(const std::string& s);
    /// The longest start of `s` of at most `maxBytes` bytes that does not end inside a
    /// character.
    static std::string truncate(const std::string& s, std::size_t maxBytes);
    /// `s` unchanged if it has at most `maxBytes` bytes, else its start cut to leave room for
    /// an ellipsis, then the ellipsis (the result has at most `maxBytes` bytes, for
    /// `maxBytes` >= 3).
    static std::string shorten(const std::string& s, std::size_t maxBytes);
};

}  // namespace eng
