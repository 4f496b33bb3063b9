/*
 * Picks the resource root from an ordered list of sources and checks each candidate on disk.
 * forThisProcess() gathers the inputs and find() judges them, reading no environment itself. A
 * given flag or variable goes through takeGiven(), whose failure is final, while the installed and
 * source trees are merely tried in turn.
 */
#include "ResourceRoot.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kPictureFolders[] = {"Retina", "normal"};

bool isDirectory(const fs::path& p) {
    // The error_code form returns false for a missing or unreadable path instead of throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

/// `p` made absolute against `base` and tidied (symbolic links resolved where they exist).
std::string absoluteFrom(const std::string& p, const std::string& base) {
    fs::path path(p);
    // For example, "../share/blaze" against "/opt/bin/" becomes "/opt/share/blaze".
    if (path.is_relative() && !base.empty()) path = fs::path(base) / path;
    std::error_code ec;
    // The weak form accepts a path whose tail does not exist, so a missing folder can still be
    // named in the error.
    fs::path tidy = fs::weakly_canonical(path, ec);
    return (ec ? path.lexically_normal() : tidy).string();
}

/// Checks an explicitly given root; `source` names where it came from in the error.
bool takeGiven(const std::string& given, const char* source, const std::string& currentDir,
               std::string& root, std::string& error) {
    const std::string path = absoluteFrom(given, currentDir);
    if (!isDirectory(path)) {
        error = "resource folder '" + given + "' not found (" + source + ")";
        return false;
    }
    if (!ResourceRoot::isRoot(path)) {
        error = "resource folder '" + given + "' has no Retina and normal folders (" + source + ")";
        return false;
    }
    root = path;
    return true;
}

}  // namespace

bool ResourceRoot::isRoot(const std::string& dir) {
    if (dir.empty()) return false;
    for (const char* folder : kPictureFolders)
        if (!isDirectory(fs::path(dir) / folder)) return false;
    return true;
}

bool ResourceRoot::find(const Inputs& in, std::string& root, std::string& error) {
    if (!in.flag.empty()) return takeGiven(in.flag, "--resources", in.currentDir, root, error);
    if (!in.environment.empty())
        return takeGiven(in.environment, "BLAZE_RESOURCES", in.currentDir, root, error);

    std::vector<std::string> looked;
    if (!in.executableDir.empty()) looked.push_back(absoluteFrom(kInstalledRelative, in.executableDir));
    if (!in.sourceTree.empty()) looked.push_back(absoluteFrom(in.sourceTree, in.currentDir));
    for (const std::string& candidate : looked) {
        if (isRoot(candidate)) {
            root = candidate;
            return true;
        }
    }
    error = "no resource folder found";
    // Two places give " (looked in '/a', '/b')"; with none, nothing is added.
    for (std::size_t i = 0; i < looked.size(); ++i)
        error += (i ? ", '" : " (looked in '") + looked[i] + "'" + (i + 1 == looked.size() ? ")" : "");
    error += "; give one with --resources DIR or BLAZE_RESOURCES";
    return false;
}

ResourceRoot::Inputs ResourceRoot::forThisProcess(const std::string& flag, const std::string& sourceTree) {
    Inputs in;
    in.flag = flag;
    if (const char* env = std::getenv("BLAZE_RESOURCES")) in.environment = env;
    // SDL hands over ownership of this string, hence the SDL_free. On null the folder stays empty
    // and find() skips the installed tree.
    if (char* base = SDL_GetBasePath()) {
        in.executableDir = base;
        SDL_free(base);
    }
    in.sourceTree = sourceTree;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec) in.currentDir = cwd.string();
    return in;
}
