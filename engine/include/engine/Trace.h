// The trace: one JSON object per line for what the engine sees, each with the frame number.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

/// Where trace lines go. Off by default; the desktop `--trace` sends them to standard output,
/// tests collect them in memory.
class Trace {
public:
    static Trace& get();
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    bool enabled() const { return bool(sink_); }
    /// Writes one line; `body` is the object's keys after "frame" (without braces), e.g.
    /// "\"type\":\"exit\"".
    void emit(const std::string& body);
    void sound(const std::string& file, float volume);
    void log(int priority, const std::string& tag, const std::string& text);
    void bridge(const std::string& method, const std::vector<std::string>& args);
    void http(const std::string& url);
    void scene(const std::string& layerClass);
    void exit();
    /// A physics body's exact state, each float as its bits in hex ("type":"body"), to compare
    /// builds for different CPUs to the bit. Off unless asked for (setBodies): the normal trace
    /// stays as it is.
    void body(const std::string& name, float x, float y, float vx, float vy);
    void setBodies(bool on) { bodies_ = on; }
    bool bodies() const { return bodies_ && sink_; }
    /// The frame number stamped on each line (set by the host loop).
    void setFrame(unsigned long f) { frame_ = f; }
    unsigned long frame() const { return frame_; }

private:
    std::function<void(const std::string&)> sink_;
    unsigned long frame_ = 0;
    bool bodies_ = false;
};

}  // namespace eng
