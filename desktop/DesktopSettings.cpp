// settings.ini: reading with defaults for anything missing or odd, writing through a
// temporary file and a rename.
#include "DesktopSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/Log.h"
#include "engine/Utf8.h"

namespace {

const char* const kTag = "settings";
constexpr int kMaxWindowSide = 16384;  // pixels, for a kept size (--window allows 8192)

constexpr std::size_t kQuotedBytes = 80;  // of a bad line, quoted in the warning

// What a file that is not a regular one is, for the log line.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Strips spaces, tabs and line ends from both ends but keeps those inside, so "Keypad Enter"
// survives as a key name. The `\r` matters for a file with CRLF line ends, as getline removes just
// the `\n`. Text of nothing but blanks gives "".
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    std::string::size_type a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// Accepts plain decimal digits, so a sign, a space or a unit makes the value unreadable. The limit
// of nine characters keeps strtol from overflowing even where long has 32 bits (999999999 fits).
// `out` is written on success alone, which lets callers keep the value they had.
bool parseInt(const std::string& s, long lo, long hi, long& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Accepts these lower-case spellings and no others: "True" is refused. On refusal `out` is
// untouched, so parseText can pass the setting's own field and keep what it held.
bool parseBool(const std::string& s, bool& out) {
    if (s == "1" || s == "true" || s == "yes" || s == "on") return out = true, true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, true;
    return false;
}

// Splits at the first 'x': "640x1136" gives 640 and 1136, while "640x" and "1x2x3" fail in the
// second parseInt. Both sides must pass before either output is written, so a bad line never
// leaves a mixed size. Zero is refused because 0 x 0 stands for no kept size.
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

/// The action whose key a settings line names, or -1.
int actionOf(const std::string& setting) {
    for (int i = 0; i < KeyBindings::kActionCount; ++i)
        if (setting == KeyBindings::settingName(KeyBindings::Action(i))) return i;
    return -1;
}

}  // namespace

// The route for settings text that should log its problems; peek and mergedWithFile call parseText
// with `warn` false instead.
DesktopSettings DesktopSettings::parse(const std::string& text, const std::string& source) {
    return parseText(text, source, true);
}

// Starts from the defaults and lets each good line overwrite one setting, so for a repeated
// setting the last readable line wins. The action keys are gathered separately and applied
// together after the loop. The result carries a copy of itself as its base, from which
// mergedWithFile later tells what has changed.
DesktopSettings DesktopSettings::parseText(const std::string& text, const std::string& source, bool warn) {
    DesktopSettings s;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, ignored = 0;
    std::string first;  // what was wrong with the first line ignored
    // Filled with the defaults first, so that a file naming one action is still judged as a full
    // set. With just "key_jump=P", P clashes with the default pause key and the whole set is
    // refused.
    std::string keyNames[KeyBindings::kActionCount];
    for (int i = 0; i < KeyBindings::kActionCount; ++i)
        keyNames[i] = KeyBindings::defaultKey(KeyBindings::Action(i));
    int keyLine = 0;  // the last key line, named if the set cannot be used
    while (std::getline(in, line)) {
        ++lineNo;
        // The cut is made wherever the '#' stands, even inside a value. That is why
        // KeyBindings::isReserved refuses key names containing one.
        std::string::size_type hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        std::string::size_type eq = line.find('=');
        const std::string key = trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
        // A line without '=' fails here and takes the empty branch below. `known` stays true, so
        // it is reported as unreadable and not as an unknown setting.
        bool ok = eq != std::string::npos;
        bool known = true;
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
        } else if (key == "language") {
            ok = value == "ja" || value == "en";
            if (ok) s.language = value;
        } else if (int a = actionOf(key); a >= 0) {
            // Only emptiness is checked at this point, because a clash can depend on a later line:
            // "key_jump=P" followed by "key_pause=Space" is a valid swap once both are read.
            ok = !value.empty();
            if (ok) keyNames[a] = value;
            keyLine = lineNo;
        } else {
            ok = known = false;
        }
        if (ok) continue;
        // The count goes up for each ignored line, but the description is built for the first one
        // alone.
        if (ignored++ == 0)
            first = std::to_string(lineNo) + (known ? ": cannot read '" + eng::Utf8::shorten(line, kQuotedBytes) + "'"
                                                    : ": unknown setting '" + eng::Utf8::shorten(key, kQuotedBytes) + "'");
    }
    // setAll changes nothing when it fails, so all three default keys stay. The defaults
    // themselves form a valid set, so a failure means that some key line was read and `keyLine` is
    // not 0. The failure counts as one more ignored line.
    if (!s.keys.setAll(keyNames) && ignored++ == 0)
        first = std::to_string(keyLine) + ": keys bound twice or a key that cannot be chosen";
    // One line however many were ignored: a file of junk must not flood the log.
    if (!warn) {
    } else if (ignored == 1)
        eng::log(eng::LOG_WARN, kTag, "%s:%s, the default is kept", source.c_str(), first.c_str());
    else if (ignored > 1)
        eng::log(eng::LOG_WARN, kTag, "%s: %d lines ignored, the defaults are kept for them (first at line %s)",
                 source.c_str(), ignored, first.c_str());
    // The copy is made while `s.loaded_` is still null, so the base has no base of its own and no
    // ownership cycle arises.
    s.loaded_ = std::make_shared<DesktopSettings>(s);
    return s;
}

DesktopSettings DesktopSettings::load(const std::string& dir) {
    const std::string path = dir + kFileName;
    std::string text;
    if (!readText(path, text, true)) {
        DesktopSettings defaults;
        // Defaults get a base too, so a later save still merges just the player's changes over
        // whatever the file holds by then.
        defaults.loaded_ = std::make_shared<DesktopSettings>();
        return defaults;
    }
    return parse(text, path);
}

// When the file cannot be read the result has no base, unlike load's, and saving it would write
// every key.
DesktopSettings DesktopSettings::peek(const std::string& dir) {
    const std::string path = dir + kFileName;
    std::string text;
    return readText(path, text, false) ? parseText(text, path, false) : DesktopSettings();
}

// Returns true with the whole file in `text`, or false with `text` untouched. Once the open
// succeeds, failures only clear `ok`, so that every path reaches the one close below.
bool DesktopSettings::readText(const std::string& path, std::string& text, bool warn) {
    // Opened without waiting (a FIFO would block the open) and looked at before it is read: only
    // a regular file of a sane size is read, never a device, pipe or directory.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!warn) return false;
        if (errno == ENOENT)
            eng::log(eng::LOG_INFO, kTag, "no %s yet: default settings", path.c_str());
        else
            eng::log(eng::LOG_WARN, kTag, "cannot read %s (%s): default settings", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st;
    // Asks about the open descriptor, not the path, so the file examined is the one read even if
    // the path is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        if (warn) eng::log(eng::LOG_WARN, kTag, "cannot read %s (%s): default settings", path.c_str(), std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        if (warn) eng::log(eng::LOG_WARN, kTag, "%s is %s, not a settings file: default settings", path.c_str(), kindOf(st.st_mode));
        ok = false;
    } else if (st.st_size > kMaxFileBytes) {
        if (warn) eng::log(eng::LOG_WARN, kTag, "%s is %lld bytes, more than the %d a settings file may have: default settings",
                 path.c_str(), static_cast<long long>(st.st_size), kMaxFileBytes);
        ok = false;
    }
    // A file that grows while it is read is cut at the cap.
    std::vector<char> buf(std::size_t(kMaxFileBytes) + 1);
    std::size_t got = 0;
    // A read may deliver less than was asked for, so it repeats until the end of the file (0), an
    // error or a full buffer. A read interrupted by a signal is tried again.
    while (ok && got < buf.size()) {
        const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (warn) eng::log(eng::LOG_WARN, kTag, "cannot read %s (%s): default settings", path.c_str(), std::strerror(errno));
            ok = false;
        }
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    // The buffer holds one byte more than the cap, which tells a full file from an overgrown one:
    // 65536 bytes pass, 65537 do not.
    if (ok && got > std::size_t(kMaxFileBytes)) {
        if (warn) eng::log(eng::LOG_WARN, kTag, "%s grew past %d bytes while it was read: default settings", path.c_str(), kMaxFileBytes);
        ok = false;
    }
    if (ok) text.assign(buf.data(), got);
    return ok;
}

// What this writes must be readable by parseText. An unset window size or language is left out,
// since "window=0x0" and "language=" would be ignored there as bad lines.
std::string DesktopSettings::format() const {
    std::ostringstream out;
    out << "# blaze settings, written by the game\n"
        << "mute=" << (muted ? 1 : 0) << "\n"
        << "volume=" << volume << "\n"
        << "fullscreen=" << (fullscreen ? 1 : 0) << "\n";
    if (windowWidth > 0 && windowHeight > 0) out << "window=" << windowWidth << "x" << windowHeight << "\n";
    if (!language.empty()) out << "language=" << language << "\n";
    for (int i = 0; i < KeyBindings::kActionCount; ++i) {
        const auto a = KeyBindings::Action(i);
        out << KeyBindings::settingName(a) << "=" << keys.key(a) << "\n";
    }
    return out.str();
}

// A three-way merge of the base, these settings and the file. If volume was 100 at the load, this
// copy set 80 and another copy has since written "mute=1", the result has volume 80 and mute on.
// Where both changed the same setting, this copy wins. A new setting needs its own comparison
// here, or changes to it would not reach the file.
DesktopSettings DesktopSettings::mergedWithFile(const std::string& path) const {
    if (!loaded_) return *this;
    // Another copy of the game may have changed the file since this one read it: only the
    // keys this copy changed since then go over what the file holds now.
    std::string text;
    DesktopSettings out = readText(path, text, false) ? parseText(text, path, false) : DesktopSettings();
    const DesktopSettings& was = *loaded_;
    if (muted != was.muted) out.muted = muted;
    if (volume != was.volume) out.volume = volume;
    if (fullscreen != was.fullscreen) out.fullscreen = fullscreen;
    // Width and height go together, so the result never pairs one copy's width with another's
    // height.
    if (windowWidth != was.windowWidth || windowHeight != was.windowHeight) {
        out.windowWidth = windowWidth;
        out.windowHeight = windowHeight;
    }
    if (language != was.language) out.language = language;
    if (keys != was.keys) out.keys = keys;  // the three together: a set is only valid whole
    return out;
}

bool DesktopSettings::save(const std::string& dir) const {
    const std::string path = dir + kFileName;
    const DesktopSettings merged = mergedWithFile(path);
    std::string tmpl = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable, terminated buffer. The name
    // starts with the target's path, which keeps both in one directory for the rename.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        eng::log(eng::LOG_ERROR, kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string text = merged.format();
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        // A write may take only part of the text; `done` marks where the next one continues.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += std::size_t(n);
    }
    // The data reaches the disk before the rename makes it the file.
    if (ok && ::fsync(fd) != 0) ok = false;
    const int err = errno;
    // Closing can report a late write error, so it comes before the rename: a failure here leaves
    // the old file in place.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) {
        eng::log(eng::LOG_ERROR, kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno ? errno : err));
        std::remove(name.data());
    }
    // What this copy has written is the base its next changes are told from.
    if (ok && loaded_) *loaded_ = DesktopSettings(*this).withoutBase();
    return ok;
}

// Used before storing settings as a base. With its pointer kept, the base would own itself through
// `loaded_` and never be freed.
DesktopSettings DesktopSettings::withoutBase() const {
    DesktopSettings s = *this;
    s.loaded_.reset();
    return s;
}

// The sum is clamped, not rounded to a step: 95 goes up to 100, and the next step down gives 90.
void DesktopSettings::stepVolume(int steps) {
    volume = std::clamp(volume + steps * kVolumeStep, 0, kMaxVolume);
}

bool DesktopSettings::operator==(const DesktopSettings& o) const {
    return muted == o.muted && volume == o.volume && fullscreen == o.fullscreen &&
           windowWidth == o.windowWidth && windowHeight == o.windowHeight && language == o.language &&
           keys == o.keys;
}
