// FileUtils: finding resources through the search paths, the writable directory, whole-file reads.
#include "engine/FileUtils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "engine/platform/Backend.h"

namespace eng {

namespace {

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// An empty string stays empty instead of turning into "/", so a path built on an empty directory
// remains relative and does not start at the file system root.
std::string withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + '/';
}

// A file, or on the phone an asset inside the APK: the backend's reads where one is installed.
bool isRegularFile(const std::string& path) {
    if (platform::Backend* b = platform::installed()) return b->fileExists(path);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while directories, FIFOs
    // and devices do not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readWhole(const std::string& path, std::vector<unsigned char>& out) {
    if (platform::Backend* b = platform::installed()) return b->readFile(path, out);
    out.clear();
    // Checked before opening, because fopen on a FIFO would block until something writes to it.
    if (!isRegularFile(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char chunk[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart; after an error the part already read is thrown away.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// The directory against the current one when it is relative, ending in a separator. Kept as
// given (no ".." folding), so the system resolves symbolic links as it would have.
std::string absoluteDir(const std::string& dir) {
    if (isAbsolute(dir)) return withSlash(dir);
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    // Without a known current directory the path stays relative.
    if (ec) return withSlash(dir);
    return withSlash((cwd / dir).string());
}

const char* const kDefaultRoot = "Resources/";

// The writable directory made if missing; true if it exists afterwards, else logged.
bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string why;
    if (FileUtils::makeDirectories(dir, why)) return true;
    log(LOG_ERROR, "engine", "cannot make the writable directory '%s': %s", dir.c_str(), why.c_str());
    return false;
}

}  // namespace

FileUtils::FileUtils() : root_(kDefaultRoot) {}

bool FileUtils::makeDirectories(const std::string& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The result of create_directories is not used, since it is also false when the directory
    // already exists; the error code and this second look decide.
    if (!ec && std::filesystem::is_directory(dir, ec)) return true;
    why = ec ? ec.message() : std::string("not a directory");
    return false;
}

namespace {
// Held in a function's static so that it is constructed on first use, even by a call made during
// static initialisation.
std::string& dataFolderName() {
    static std::string name;
    return name;
}
}  // namespace

void FileUtils::setDataFolderName(const std::string& name) { dataFolderName() = name; }

// With the name "demo", XDG_DATA_HOME=/data gives "/data/demo/"; without it, HOME=/home/u gives
// "/home/u/.local/share/demo/". An empty variable counts as unset.
std::string FileUtils::defaultWritablePath() {
    const std::string& name = dataFolderName();
    if (name.empty()) return absoluteDir(".");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return absoluteDir(xdg) + withSlash(name);
    const char* home = std::getenv("HOME");
    return absoluteDir(home && *home ? home : ".") + ".local/share/" + withSlash(name);
}

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

// The closing slash matters to existing(), which matches root_ as a plain prefix: "Res" would also
// match "Res2/".
void FileUtils::setResourceRoot(const std::string& dir) { root_ = withSlash(dir); }

// Expects dir to end in a slash. With root "Resources/", language folder "de" and dir
// "Resources/hd/", "a.png" is tried as "Resources/de/hd/a.png", then as "Resources/hd/a.png". An
// empty result means not found.
std::string FileUtils::existing(const std::string& dir, const std::string& name) const {
    if (!languageFolder_.empty() && dir.compare(0, root_.size(), root_) == 0) {
        std::string p = root_ + withSlash(languageFolder_) + dir.substr(root_.size()) + name;
        if (isRegularFile(p)) return p;
    }
    std::string p = dir + name;
    return isRegularFile(p) ? p : "";
}

// Search paths outrank resolution folders: any match under an earlier path, even outside its
// resolution folders, wins over a later path. The bare root comes last. Absolute names skip the
// search.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    for (const std::string& sp : searchPaths_) {
        std::string base = withSlash(isAbsolute(sp) ? sp : root_ + sp);
        for (const std::string& res : resOrder_)
            if (std::string p = existing(withSlash(base + res), name); !p.empty()) return p;
        if (std::string p = existing(base, name); !p.empty()) return p;
    }
    return existing(root_, name);
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const {
    const std::vector<unsigned char> bytes = getDataFromFile(name);
    return std::string(bytes.begin(), bytes.end());
}

// A missing file and an empty one both give an empty vector; isFileExist tells them apart.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return {};
    return readFile(path);
}

std::vector<unsigned char> FileUtils::readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    readWhole(path, bytes);
    return bytes;
}

std::string FileUtils::getWritablePath() const {
    if (writable_.empty()) {
        // Decided on first use so that the environment of the run counts, then kept.
        auto* self = const_cast<FileUtils*>(this);
        self->writable_ = defaultWritablePath();
        // A failure here is only logged, and the path is still kept and returned.
        makeDirs(self->writable_);
    }
    return writable_;
}

// An empty dir drops the current choice, so the next getWritablePath works out the default again.
void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir.empty() ? std::string() : absoluteDir(dir);
    if (!writable_.empty()) makeDirs(writable_);
}

// The data folder name lives outside the instance and survives this.
void FileUtils::reset() {
    root_ = kDefaultRoot;
    writable_.clear();
    searchPaths_.clear();
    resOrder_.clear();
    languageFolder_.clear();
}

}  // namespace eng
