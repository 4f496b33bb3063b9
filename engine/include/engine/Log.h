// The platform log: one function with a priority and a tag.
#pragma once

namespace eng {

/// Android log priorities.
enum LogPriority { LOG_VERBOSE = 2, LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 };

/// Writes one line (printf format) to the platform log and to the trace.
void log(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

}  // namespace eng
