// File utilities: the resource root and search paths, the writable directory, reading files.
#pragma once
#include <string>
#include <vector>

namespace eng {

/// Finds resources by name. A bare name is looked up, for each search path in order, first
/// under each resolution folder inside it and then directly in it; after the search paths the
/// resource root itself is searched. Search paths are relative to the resource root unless
/// absolute.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    void setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchResolutionsOrder(const std::vector<std::string>& order) { resOrder_ = order; }
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resOrder_; }

    /// The full path of `name`, or "" if it is found nowhere. Absolute paths are returned as
    /// they are if the file exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    /// The whole file as text; "" if it cannot be read.
    std::string getStringFromFile(const std::string& name) const;
    /// The whole file as bytes; empty if it cannot be read.
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;

    /// The app's writable directory, always ending in a path separator.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    /// Back to no search paths and the default root and writable directory.
    void reset();

private:
    FileUtils() = default;
    std::string root_ = "Resources/";
    std::string writable_;
    std::vector<std::string> searchPaths_, resOrder_;
};

}  // namespace eng
