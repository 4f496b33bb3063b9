// File utilities: the resource root and search paths, the writable directory, reading files.
#pragma once
#include <string>
#include <vector>

namespace eng {

/// Finds resources by name. A bare name is looked up, for each search path in order, first
/// under each resolution folder inside it and then directly in it; after the search paths the
/// resource root itself is searched. Search paths are relative to the resource root unless
/// absolute. With a language folder set, each of those places under the root is tried first
/// inside the language folder (root/en/Retina/x.png before root/Retina/x.png), so a picture
/// drawn for the language replaces the default one of the same name and every other file is
/// found where it always is. A relative root is relative to the current directory. A path handed out is a
/// resolved one: read it with readFile, never look it up a second time (that would put the
/// root in front of it again).
class FileUtils {
public:
    static FileUtils* getInstance();

    void setResourceRoot(const std::string& dir);
    void setSearchPaths(const std::vector<std::string>& paths) {
        searchPaths_ = paths;
        ++searchGeneration_;
    }
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchResolutionsOrder(const std::vector<std::string>& order) {
        resOrder_ = order;
        ++searchGeneration_;
    }
    /// Changes whenever the search paths, the resolution folders or the language folder change
    /// (a name may then stand for another file).
    unsigned searchGeneration() const { return searchGeneration_; }
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resOrder_; }
    /// The folder under the resource root tried first ("en"); "" for none, the default. A
    /// change is a change of the search (searchGeneration).
    void setLanguageFolder(const std::string& folder) {
        if (folder == languageFolder_) return;
        languageFolder_ = folder;
        ++searchGeneration_;
    }
    const std::string& getLanguageFolder() const { return languageFolder_; }

    /// The full path of `name`, or "" if it is found nowhere. Absolute paths are returned as
    /// they are if the file exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    /// The whole file as text; "" if it cannot be read.
    std::string getStringFromFile(const std::string& name) const;
    /// The whole file as bytes; empty if it cannot be read.
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    /// The bytes of the file at `path` exactly as given (already resolved; no look-up).
    static std::vector<unsigned char> readFile(const std::string& path);

    /// The app's writable directory, always ending in a path separator. Made on first use
    /// if missing; a directory that cannot be made is logged with the reason.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);
    /// Where the writable directory is when none is set: "$XDG_DATA_HOME/NAME/", else
    /// "$HOME/.local/share/NAME/", NAME being the data folder name the program gave (absolute,
    /// ending in a separator; not made here). The current directory without a name.
    static std::string defaultWritablePath();
    /// Makes `dir` and its missing parents (mkdir -p). False, with the reason in `why`, if it is
    /// no directory afterwards.
    static bool makeDirectories(const std::string& dir, std::string& why);
    /// The name of the program's folder in the user's data directory (the desktop: "blaze").
    /// Kept for the process (not reset).
    static void setDataFolderName(const std::string& name);

    /// Back to no search paths, no language folder and the default root and writable directory.
    void reset();

private:
    FileUtils();
    std::string root_;  // relative stays relative: on the phone that names the APK's assets
    std::string writable_;
    std::vector<std::string> searchPaths_, resOrder_;
    unsigned searchGeneration_ = 0;
    std::string languageFolder_;

    /// `dir` + `name` if that file exists, first inside the language folder when `dir` lies
    /// under the root; "" if neither exists.
    std::string existing(const std::string& dir, const std::string& name) const;
};

}  // namespace eng
