// The platform log: Android's log on the phone, elsewhere standard error as "P/tag: text"
// (Android's letters); every line also goes to the trace.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/Trace.h"
#include "engine/Utf8.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace eng {

namespace {
// What one line carries at most: a line built from outside text (a list's ids, an address)
// is cut there, so no single line can flood the log and the trace.
constexpr std::size_t kMaxLineBytes = 2048;

[[maybe_unused]] char priorityLetter(int priority) {
    switch (priority) {
        case LOG_VERBOSE: return 'V';
        case LOG_DEBUG: return 'D';
        case LOG_INFO: return 'I';
        case LOG_WARN: return 'W';
        case LOG_ERROR: return 'E';
        default: return priority > LOG_ERROR ? 'F' : 'V';
    }
}
}  // namespace

void log(int priority, const char* tag, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string text;
    if (n < 0) {
        text = fmt;
    } else if (std::size_t(n) < sizeof small) {
        text.assign(small, std::size_t(n));
    } else {
        text.resize(std::size_t(n) + 1);
        std::vsnprintf(&text[0], text.size(), fmt, copy);
        text.resize(std::size_t(n));
    }
    va_end(copy);
    text = Utf8::shorten(text, kMaxLineBytes);
    const char* t = tag ? tag : "";
#ifdef __ANDROID__
    __android_log_write(priority, t, text.c_str());
#else
    std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), t, text.c_str());
#endif
    Trace::get().log(priority, t, text);
}

}  // namespace eng
