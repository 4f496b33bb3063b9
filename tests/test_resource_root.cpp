// The desktop program's resource root search over real folders: the flag, the environment,
// the installed tree beside the program, the source tree, relative paths and the errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResourceRoot.h"
#include "db_support.h"

namespace fs = std::filesystem;

namespace {

/// Makes `rel` under `base` as a resource root, or with only the folders in `folders`.
void makeRoot(const std::string& base, const std::string& rel,
              const std::vector<std::string>& folders = {"Retina", "normal"}) {
    fs::create_directories(fs::path(base) / rel);
    for (const std::string& f : folders) fs::create_directories(fs::path(base) / rel / f);
}

TEST(ResourceRoot, SearchOrderAndErrors) {
    struct Case {
        const char* what;
        // Trees made under the temp folder: complete roots, and folders with only "normal".
        std::vector<std::string> roots, partial;
        // Inputs, relative to the temp folder ("@" = the temp folder itself, as an absolute
        // path); the current directory is always "cwd" below it.
        std::string flag, environment, executableDir, sourceTree;
        // The root found (relative to the temp folder), or "" and a part of the error.
        std::string found, error;
    };
    const Case cases[] = {
        {"the flag wins over everything", {"a", "e", "prefix/share/blaze", "src"}, {},
         "@/a", "@/e", "@/prefix/bin", "@/src", "a", ""},
        {"a relative flag is taken from the current directory", {"cwd/rel", "prefix/share/blaze"}, {},
         "rel", "", "@/prefix/bin", "", "cwd/rel", ""},
        {"a relative flag going up", {"up"}, {}, "../up", "", "", "", "up", ""},
        {"a missing flag folder is an error, not a fall back", {"e", "prefix/share/blaze"}, {},
         "@/nothing", "@/e", "@/prefix/bin", "", "", "not found (--resources)"},
        {"a flag folder without the picture folders", {"prefix/share/blaze"}, {"half"},
         "@/half", "", "@/prefix/bin", "", "", "has no Retina and normal folders (--resources)"},
        {"the environment comes next", {"e", "prefix/share/blaze", "src"}, {},
         "", "@/e", "@/prefix/bin", "@/src", "e", ""},
        {"a relative environment value", {"cwd/e"}, {}, "", "e", "", "", "cwd/e", ""},
        {"a missing environment folder is an error", {"prefix/share/blaze"}, {},
         "", "@/gone", "@/prefix/bin", "", "", "not found (BLAZE_RESOURCES)"},
        {"the installed tree beside the program", {"prefix/share/blaze", "src"}, {},
         "", "", "@/prefix/bin/", "@/src", "prefix/share/blaze", ""},
        {"the source tree when nothing is installed", {"src"}, {},
         "", "", "@/build", "@/src", "src", ""},
        {"an incomplete installed tree is passed over", {"src"}, {"prefix/share/blaze"},
         "", "", "@/prefix/bin", "@/src", "src", ""},
        {"an unknown program folder", {"src"}, {}, "", "", "", "@/src", "src", ""},
        {"nothing anywhere names every place looked at", {}, {},
         "", "", "@/prefix/bin", "@/src", "",
         "no resource folder found (looked in '@/prefix/share/blaze', '@/src')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dbtest::TempDir tmp;
        ASSERT_FALSE(tmp.path().empty());
        // The temp folder may sit behind a symbolic link: results are compared canonically.
        const std::string base = fs::canonical(tmp.path()).string();
        auto at = [&](std::string s) {
            for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, base);
            return s;
        };
        fs::create_directories(fs::path(base) / "cwd");
        fs::create_directories(fs::path(base) / "prefix/bin");
        for (const std::string& r : c.roots) makeRoot(base, r);
        for (const std::string& r : c.partial) makeRoot(base, r, {"normal"});

        ResourceRoot::Inputs in;
        in.flag = at(c.flag);
        in.environment = at(c.environment);
        in.executableDir = at(c.executableDir);
        in.sourceTree = at(c.sourceTree);
        in.currentDir = base + "/cwd";
        std::string root, error;
        const bool ok = ResourceRoot::find(in, root, error);
        if (c.found.empty()) {
            EXPECT_FALSE(ok) << root;
            EXPECT_NE(error.find(at(c.error)), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        } else {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(root, base + "/" + c.found);
        }
    }
}

}  // namespace
