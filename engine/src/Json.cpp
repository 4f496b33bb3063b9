// JsonWriter: compact, deterministic JSON for the trace and the scene dump.
#include "engine/Json.h"

#include <cmath>
#include <cstdio>

#include "engine/Utf8.h"

namespace eng {

// Builds JSON text by appending straight to out_, with no tree in between and no added whitespace.
// One flag, needComma_, links the calls: a finished value or closed container sets it, an opening
// bracket or a key clears it, and the next write puts the pending comma first. Nesting is not
// tracked, so callers must balance begin and end calls and follow a key with exactly one value.
void JsonWriter::comma() {
    if (needComma_) out_ += ',';
    needComma_ = false;
}

void JsonWriter::beginObject() {
    comma();
    out_ += '{';
    needComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    needComma_ = true;
}

void JsonWriter::beginArray(const char* k) {
    // key() leaves the flag clear, so the comma() below adds nothing after the colon; with a null
    // k it separates this array from a preceding element.
    if (k) key(k);
    comma();
    out_ += '[';
    needComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
}

void JsonWriter::key(const char* k) {
    comma();
    out_ += quote(k ? k : "");
    out_ += ':';
    needComma_ = false;
}

void JsonWriter::value(const std::string& s) {
    comma();
    out_ += quote(s);
    needComma_ = true;
}

void JsonWriter::value(double d) {
    comma();
    char buf[32];
    if (!std::isfinite(d)) {
        out_ += "null";  // JSON has no NaN or infinity
    } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
        // Whole numbers print without a decimal point; -0 prints as 0.
        std::snprintf(buf, sizeof buf, "%.0f", d == 0 ? 0.0 : d);
        out_ += buf;
    } else {
        // Six significant digits, not six decimals: 1234.5678 becomes 1234.57 and 1234567.5
        // becomes 1.23457e+06.
        std::snprintf(buf, sizeof buf, "%.6g", d);
        out_ += buf;
    }
    needComma_ = true;
}

void JsonWriter::value(int i) {
    comma();
    out_ += std::to_string(i);
    needComma_ = true;
}

void JsonWriter::value(bool b) {
    comma();
    out_ += b ? "true" : "false";
    needComma_ = true;
}

void JsonWriter::pair(const char* k, double a, double b) {
    beginArray(k);
    value(a);
    value(b);
    endArray();
}

std::string JsonWriter::quote(const std::string& s) {
    std::string r;
    r.reserve(s.size() + 2);
    r += '"';
    for (std::size_t at = 0; at < s.size();) {
        // Bytes that are no UTF-8 become U+FFFD: every line written stays valid text.
        char32_t code = 0;
        const std::size_t n = Utf8::decode(s, at, code);
        if (n == 0) {
            r += Utf8::kReplacement;
            // The loop ends only if this step is at least 1.
            at += Utf8::invalidLength(s, at);
            continue;
        }
        if (n > 1) {
            r.append(s, at, n);
            at += n;
            continue;
        }
        // Here n is 1, a single byte; unsigned keeps the range test below correct.
        const auto c = static_cast<unsigned char>(s[at++]);
        switch (c) {
            case '"': r += "\\\""; break;
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '\t': r += "\\t"; break;
            case '\b': r += "\\b"; break;
            case '\f': r += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    r += buf;
                } else {
                    r += char(c);
                }
        }
    }
    r += '"';
    return r;
}

}  // namespace eng
