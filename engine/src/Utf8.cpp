// Utf8: well-formedness as Unicode defines it (table 3-7), maximal ill-formed runs replaced.
#include "engine/Utf8.h"

#include <cstring>

namespace eng {

namespace {

constexpr unsigned char kContinuationMask = 0xC0, kContinuationTag = 0x80;

bool isContinuation(unsigned char c) { return (c & kContinuationMask) == kContinuationTag; }

// The allowed range of the second byte after each lead byte, and the sequence's length;
// 0 for a byte that cannot start a character.
struct Lead {
    std::size_t length;
    unsigned char secondLow, secondHigh;
};

Lead leadOf(unsigned char c) {
    if (c < 0x80) return {1, 0, 0};
    if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
    if (c == 0xE0) return {3, 0xA0, 0xBF};           // no overlong forms
    if (c == 0xED) return {3, 0x80, 0x9F};           // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
    if (c == 0xF0) return {4, 0x90, 0xBF};           // no overlong forms
    if (c == 0xF4) return {4, 0x80, 0x8F};           // nothing past U+10FFFF
    if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
    return {0, 0, 0};
}

// How many bytes from `at` match a well-formed start of a sequence (1 for a lone lead byte).
std::size_t wellFormedRun(const std::string& s, std::size_t at, const Lead& lead) {
    std::size_t n = 1;
    for (; n < lead.length && at + n < s.size(); ++n) {
        const auto c = static_cast<unsigned char>(s[at + n]);
        const bool ok = n == 1 ? (c >= lead.secondLow && c <= lead.secondHigh) : isContinuation(c);
        if (!ok) break;
    }
    return n;
}

}  // namespace

std::size_t Utf8::decode(const std::string& s, std::size_t at, char32_t& code) {
    if (at >= s.size()) return 0;
    const auto first = static_cast<unsigned char>(s[at]);
    const Lead lead = leadOf(first);
    if (lead.length == 0) return 0;
    if (lead.length == 1) {
        code = first;
        return 1;
    }
    if (wellFormedRun(s, at, lead) != lead.length) return 0;
    static const unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = first & kLeadBits[lead.length];
    for (std::size_t i = 1; i < lead.length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    code = c;
    return lead.length;
}

std::size_t Utf8::invalidLength(const std::string& s, std::size_t at) {
    if (at >= s.size()) return 0;
    const Lead lead = leadOf(static_cast<unsigned char>(s[at]));
    return lead.length == 0 ? 1 : wellFormedRun(s, at, lead);
}

std::string Utf8::sanitize(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t at = 0; at < s.size();) {
        char32_t c = 0;
        const std::size_t n = decode(s, at, c);
        if (n > 0) {
            out.append(s, at, n);
            at += n;
        } else {
            out += kReplacement;
            at += invalidLength(s, at);
        }
    }
    return out;
}

std::string Utf8::truncate(const std::string& s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    std::size_t end = maxBytes;
    // Back off the continuation bytes of a character cut in two, and its lead byte.
    while (end > 0 && isContinuation(static_cast<unsigned char>(s[end]))) --end;
    return s.substr(0, end);
}

std::string Utf8::shorten(const std::string& s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    const std::size_t mark = std::strlen(kEllipsis);
    return truncate(s, maxBytes > mark ? maxBytes - mark : 0) + kEllipsis;
}

}  // namespace eng
