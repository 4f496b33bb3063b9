// Finds the resource root (the folder holding Retina/, normal/ and res/) where it lies on disk,
// so that a checkout's build, an installed tree, a moved prefix and an unpacked
// package all find their pictures without being told.
#pragma once
#include <string>
#include <vector>

class ResourceRoot {
public:
    /// What the search looks at. Empty strings mean "not given".
    struct Inputs {
        /// The --resources flag; relative paths are taken from `currentDir`.
        std::string flag;
        /// The BLAZE_RESOURCES environment variable; relative paths likewise.
        std::string environment;
        /// The folder of the running program (its `../share/blaze` is an installed tree).
        std::string executableDir;
        /// The checkout's Resources folder, compiled in for `build/blaze`.
        std::string sourceTree;
        /// The current directory, for relative flag and environment values.
        std::string currentDir;
    };

    /// The installed tree's place relative to the program's folder.
    static constexpr const char* kInstalledRelative = "../share/blaze";

    /// The search: the flag, then the environment, then the installed tree beside the program,
    /// then the source tree. A flag or variable that is given must name a resource root (a
    /// folder with Retina/ and normal/): if it does not, the search stops with an error naming
    /// it rather than quietly taking another tree. On success sets `root` to an absolute path
    /// and returns true; otherwise sets `error` to one line for the player.
    static bool find(const Inputs& in, std::string& root, std::string& error);

    /// True if `dir` holds the two picture folders.
    static bool isRoot(const std::string& dir);

    /// The inputs of this process: the flag as given, BLAZE_RESOURCES, the program's own
    /// folder (from SDL's base path, which reads /proc/self/exe), the compiled-in source tree
    /// and the current directory.
    static Inputs forThisProcess(const std::string& flag, const std::string& sourceTree);
};
