// settings.ini: reading with defaults for anything missing or odd, writing through a
// temporary file and a rename.
#include "DesktopSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Log.h"

namespace {

const char* const kTag = "settings";
constexpr int kMaxWindowSide = 16384;  // pixels, for a kept size (--window allows 8192)

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    std::string::size_type a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

bool parseInt(const std::string& s, long lo, long hi, long& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseBool(const std::string& s, bool& out) {
    if (s == "1" || s == "true" || s == "yes" || s == "on") return out = true, true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, true;
    return false;
}

bool parseSize(const std::string& s, int& w, int& h) {
    std::string::size_type x = s.find('x');
    long a = 0, b = 0;
    if (x == std::string::npos || !parseInt(s.substr(0, x), 1, kMaxWindowSide, a) ||
        !parseInt(s.substr(x + 1), 1, kMaxWindowSide, b))
        return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

DesktopSettings DesktopSettings::parse(const std::string& text, const std::string& source) {
    DesktopSettings s;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string::size_type hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        std::string::size_type eq = line.find('=');
        const std::string key = trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
        bool ok = eq != std::string::npos;
        long v = 0;
        if (!ok) {
        } else if (key == "mute") {
            ok = parseBool(value, s.muted);
        } else if (key == "volume") {
            ok = parseInt(value, 0, kMaxVolume, v);
            if (ok) s.volume = int(v);
        } else if (key == "fullscreen") {
            ok = parseBool(value, s.fullscreen);
        } else if (key == "window") {
            ok = parseSize(value, s.windowWidth, s.windowHeight);
        } else {
            eng::log(eng::LOG_WARN, kTag, "%s:%d: unknown setting '%s' ignored", source.c_str(), lineNo,
                     key.c_str());
            continue;
        }
        if (!ok)
            eng::log(eng::LOG_WARN, kTag, "%s:%d: cannot read '%s', the default is kept", source.c_str(),
                     lineNo, line.c_str());
    }
    return s;
}

DesktopSettings DesktopSettings::load(const std::string& dir) {
    const std::string path = dir + kFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        eng::log(eng::LOG_INFO, kTag, "no %s yet (%s): default settings", path.c_str(), std::strerror(errno));
        return DesktopSettings();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

std::string DesktopSettings::format() const {
    std::ostringstream out;
    out << "# blaze settings, written by the game\n"
        << "mute=" << (muted ? 1 : 0) << "\n"
        << "volume=" << volume << "\n"
        << "fullscreen=" << (fullscreen ? 1 : 0) << "\n";
    if (windowWidth > 0 && windowHeight > 0) out << "window=" << windowWidth << "x" << windowHeight << "\n";
    return out.str();
}

bool DesktopSettings::save(const std::string& dir) const {
    const std::string path = dir + kFileName;
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        eng::log(eng::LOG_ERROR, kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string text = format();
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += std::size_t(n);
    }
    // The data reaches the disk before the rename makes it the file.
    if (ok && ::fsync(fd) != 0) ok = false;
    const int err = errno;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) {
        eng::log(eng::LOG_ERROR, kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno ? errno : err));
        std::remove(name.data());
    }
    return ok;
}

void DesktopSettings::stepVolume(int steps) {
    volume = std::clamp(volume + steps * kVolumeStep, 0, kMaxVolume);
}

bool DesktopSettings::operator==(const DesktopSettings& o) const {
    return muted == o.muted && volume == o.volume && fullscreen == o.fullscreen &&
           windowWidth == o.windowWidth && windowHeight == o.windowHeight;
}
