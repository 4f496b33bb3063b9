// The trace: JSON lines stamped with the host's frame number, handed to the sink if one is set.
#include "engine/Trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/Json.h"

namespace eng {

namespace {
/// A JSON number that always shows it is a real number ("1.0", "0.5").
std::string realNumber(double v) {
    if (!std::isfinite(v)) return "0.0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s(buf);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}
}  // namespace

Trace& Trace::get() {
    static Trace t;
    return t;
}

void Trace::emit(const std::string& body) {
    // Lines stay whole even if another thread logs (the game itself only traces from the main one).
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (!sink_) return;
    std::string line = "{\"frame\":" + std::to_string(frame_);
    if (!body.empty()) line += "," + body;
    line += "}";
    sink_(line);
}

void Trace::sound(const std::string& file, float volume) {
    if (!sink_) return;
    emit("\"type\":\"sound\",\"file\":" + JsonWriter::quote(file) +
         ",\"volume\":" + realNumber(volume));
}

void Trace::log(int priority, const std::string& tag, const std::string& text) {
    if (!sink_) return;
    emit("\"type\":\"log\",\"priority\":" + std::to_string(priority) +
         ",\"tag\":" + JsonWriter::quote(tag) + ",\"text\":" + JsonWriter::quote(text));
}

void Trace::bridge(const std::string& method, const std::vector<std::string>& args) {
    if (!sink_) return;
    std::string body = "\"type\":\"bridge\",\"method\":" + JsonWriter::quote(method) + ",\"args\":[";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) body += ",";
        body += JsonWriter::quote(args[i]);
    }
    body += "]";
    emit(body);
}

void Trace::http(const std::string& url) {
    if (!sink_) return;
    emit("\"type\":\"http\",\"url\":" + JsonWriter::quote(url));
}

void Trace::scene(const std::string& layerClass) {
    if (!sink_) return;
    emit("\"type\":\"scene\",\"layer\":" + JsonWriter::quote(layerClass));
}

void Trace::exit() { emit("\"type\":\"exit\""); }

void Trace::body(const std::string& name, float x, float y, float vx, float vy) {
    if (!bodies()) return;
    std::string bits;
    for (float v : {x, y, vx, vy}) {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        char hex[16];
        std::snprintf(hex, sizeof hex, "\"%08x\"", static_cast<unsigned>(u));
        bits += bits.empty() ? hex : std::string(",") + hex;
    }
    emit("\"type\":\"body\",\"name\":" + JsonWriter::quote(name) + ",\"xyvxvy\":[" + bits + "]");
}

}  // namespace eng
