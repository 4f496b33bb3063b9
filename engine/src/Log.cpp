// The platform log: standard error as "P/tag: text" (Android's letters), and the trace.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/Trace.h"

namespace eng {

namespace {
char priorityLetter(int priority) {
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
    const char* t = tag ? tag : "";
    std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), t, text.c_str());
    Trace::get().log(priority, t, text);
}

}  // namespace eng
