// A strict check that a text is one JSON value in valid UTF-8, for tests of the trace and the
// scene dump (no JSON library is among the packages the tests may use).
#pragma once
#include <cctype>
#include <cstddef>
#include <string>

namespace jsoncheck {

class Checker {
public:
    explicit Checker(const std::string& s) : s_(s) {}
    bool whole() {
        space();
        if (!value()) return false;
        space();
        return at_ == s_.size();
    }

private:
    bool value() {
        if (++depth_ > kMaxDepth || at_ >= s_.size()) return false;
        bool ok = false;
        const char c = s_[at_];
        if (c == '{') ok = object();
        else if (c == '[') ok = array();
        else if (c == '"') ok = string();
        else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) ok = number();
        else ok = word("true") || word("false") || word("null");
        --depth_;
        return ok;
    }
    bool object() {
        ++at_;
        space();
        if (peek('}')) return ++at_, true;
        for (;;) {
            space();
            if (!string()) return false;
            space();
            if (!peek(':')) return false;
            ++at_;
            space();
            if (!value()) return false;
            space();
            if (peek('}')) return ++at_, true;
            if (!peek(',')) return false;
            ++at_;
        }
    }
    bool array() {
        ++at_;
        space();
        if (peek(']')) return ++at_, true;
        for (;;) {
            space();
            if (!value()) return false;
            space();
            if (peek(']')) return ++at_, true;
            if (!peek(',')) return false;
            ++at_;
        }
    }
    bool string() {
        if (!peek('"')) return false;
        ++at_;
        while (at_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[at_]);
            if (c == '"') return ++at_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at_ >= s_.size()) return false;
                const char e = s_[at_++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++at_)
                        if (at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_]))) return false;
                } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
                    return false;
                }
                continue;
            }
            if (!utf8Char()) return false;
        }
        return false;
    }
    // One well-formed UTF-8 character (shortest form, no surrogates, at most U+10FFFF).
    bool utf8Char() {
        const auto c = static_cast<unsigned char>(s_[at_]);
        std::size_t n = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (c < 0x80) n = 1;
        else if (c >= 0xC2 && c <= 0xDF) n = 2;
        else if (c == 0xE0) n = 3, lo = 0xA0;
        else if (c == 0xED) n = 3, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) n = 3;
        else if (c == 0xF0) n = 4, lo = 0x90;
        else if (c == 0xF4) n = 4, hi = 0x8F;
        else if (c >= 0xF1 && c <= 0xF3) n = 4;
        else return false;
        if (at_ + n > s_.size()) return false;
        for (std::size_t i = 1; i < n; ++i) {
            const auto b = static_cast<unsigned char>(s_[at_ + i]);
            const unsigned low = i == 1 ? lo : 0x80, high = i == 1 ? hi : 0xBF;
            if (b < low || b > high) return false;
        }
        at_ += n;
        return true;
    }
    bool number() {
        const std::size_t start = at_;
        if (peek('-')) ++at_;
        if (!digits()) return false;
        if (peek('.')) {
            ++at_;
            if (!digits()) return false;
        }
        if (peek('e') || peek('E')) {
            ++at_;
            if (peek('+') || peek('-')) ++at_;
            if (!digits()) return false;
        }
        return at_ > start;
    }
    bool digits() {
        const std::size_t start = at_;
        while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
        return at_ > start;
    }
    bool word(const char* w) {
        const std::string ws(w);
        if (s_.compare(at_, ws.size(), ws) != 0) return false;
        at_ += ws.size();
        return true;
    }
    bool peek(char c) const { return at_ < s_.size() && s_[at_] == c; }
    void space() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
    }

    static constexpr int kMaxDepth = 512;
    const std::string& s_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

/// True when `text` is exactly one JSON value whose strings are valid UTF-8.
inline bool isJson(const std::string& text) { return Checker(text).whole(); }

}  // namespace jsoncheck
