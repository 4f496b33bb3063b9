// Resource look-up order, whole-file reads and the writable directory, on a temporary tree.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"

using namespace eng;

namespace {

// Builds a small folder tree in a new temporary directory for each test and checks which file
// FileUtils picks for a name. The same names occur in several folders with different text, so the
// content read back tells which folder won. FileUtils is one shared instance: it is reset before
// the root is set and again before the tree is deleted, so no test sees another's paths. The
// second test covers the writable directory, both set by hand and taken from the environment.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/blaze-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = std::string(tmpl) + "/";
        // root/       a.txt b.txt
        // root/pics/  a.txt  c.txt   root/pics/Retina/ a.txt
        // root/other/ c.txt
        write("a.txt", "root a");
        write("b.txt", "root b");
        write("pics/a.txt", "pics a");
        write("pics/c.txt", "pics c");
        write("pics/Retina/a.txt", "pics retina a");
        write("other/c.txt", "other c");
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(root_);
    }
    void TearDown() override {
        FileUtils::getInstance()->reset();
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void write(const std::string& rel, const std::string& text) {
        std::string path = root_ + rel;
        // Makes each parent folder in turn, starting after the root, which exists:
        // "pics/Retina/a.txt" makes pics, then pics/Retina. The result of mkdir is ignored because
        // the folder may be there from an earlier call.
        for (std::size_t i = root_.size(); i < path.size(); ++i)
            if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string root_;
};

TEST_F(FilesTest, SearchOrderResolutionFolderThenPathThenRoot) {
    FileUtils* fu = FileUtils::getInstance();
    // With path pics and folder Retina, a name is looked for in pics/Retina, then pics, then the
    // root. So a.txt stops at the first, while b.txt falls through to the root.
    const struct {
        std::vector<std::string> paths, order;
        const char* name;
        const char* expected;  // file content, or "" for not found
    } cases[] = {
        {{}, {}, "a.txt", "root a"},
        {{"pics"}, {}, "a.txt", "pics a"},
        {{"pics"}, {"Retina"}, "a.txt", "pics retina a"},
        {{"pics"}, {"Retina"}, "b.txt", "root b"},  // the root comes after the paths
        {{"other", "pics"}, {}, "c.txt", "other c"},  // paths in their order
        {{"pics", "other"}, {}, "c.txt", "pics c"},
        {{"pics"}, {"Retina"}, "other/c.txt", "other c"},  // a folder of its own, from the root
        {{"pics"}, {}, "pics/Retina/a.txt", "pics retina a"},
        {{}, {}, "missing.txt", ""},
        {{}, {}, "", ""},
        {{}, {}, "pics", ""},  // a directory is not a file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fu->setSearchPaths(c.paths);
        fu->setSearchResolutionsOrder(c.order);
        EXPECT_EQ(fu->getStringFromFile(c.name), c.expected);
        EXPECT_EQ(fu->isFileExist(c.name), std::string(c.expected) != "");
    }
    // Absolute search paths and names.
    fu->setSearchPaths({root_ + "other"});
    fu->setSearchResolutionsOrder({});
    EXPECT_EQ(fu->fullPathForFilename("c.txt"), root_ + "other/c.txt");
    // An absolute name bypasses the search paths: it comes back unchanged if the file exists and
    // as an empty string if not.
    EXPECT_EQ(fu->fullPathForFilename(root_ + "pics/c.txt"), root_ + "pics/c.txt");
    EXPECT_EQ(fu->fullPathForFilename(root_ + "nothing.txt"), "");
    std::vector<unsigned char> bytes = fu->getDataFromFile("c.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "other c");
    EXPECT_TRUE(fu->getDataFromFile("missing.txt").empty());
}

// A language folder: each place under the root is tried inside it first, so its pictures
// replace the default ones of the same name; every other file is found where it always is.
TEST_F(FilesTest, LanguageFolderIsTriedFirstInEveryPlaceUnderTheRoot) {
    write("en/pics/Retina/a.txt", "en pics retina a");
    write("en/pics/c.txt", "en pics c");
    write("en/b.txt", "en root b");
    FileUtils* fu = FileUtils::getInstance();
    fu->setSearchResolutionsOrder({"Retina"});
    const struct {
        const char* language;
        std::vector<std::string> paths;
        const char* name;
        const char* expected;
    } cases[] = {
        {"en", {"pics"}, "a.txt", "en pics retina a"},
        {"en", {"pics"}, "c.txt", "en pics c"},
        {"en", {"pics"}, "b.txt", "en root b"},
        {"en", {"pics"}, "pics/Retina/a.txt", "en pics retina a"},  // a path from the root
        {"en", {"other", "pics"}, "c.txt", "other c"},  // the search paths keep their order
        {"en", {"pics"}, "missing.txt", ""},
        {"", {"pics"}, "a.txt", "pics retina a"},
        {"fr", {"pics"}, "a.txt", "pics retina a"},  // no such folder: the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.name);
        fu->setLanguageFolder(c.language);
        fu->setSearchPaths(c.paths);
        EXPECT_EQ(fu->getStringFromFile(c.name), c.expected);
    }
    // An absolute search path under the root is the same place as the relative one.
    fu->setLanguageFolder("en");
    fu->setSearchPaths({root_ + "pics"});
    EXPECT_EQ(fu->fullPathForFilename("c.txt"), root_ + "en/pics/c.txt");
    fu->reset();
    EXPECT_EQ(fu->getLanguageFolder(), "");
}

TEST_F(FilesTest, WritablePathEndsInASeparatorAndExists) {
    FileUtils* fu = FileUtils::getInstance();
    fu->setWritablePath(root_ + "data/deeper");
    EXPECT_EQ(fu->getWritablePath(), root_ + "data/deeper/");
    struct stat st;
    EXPECT_EQ(stat((root_ + "data/deeper").c_str(), &st), 0);

    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (root_ + "xdg").c_str(), 1);
    FileUtils::setDataFolderName("blaze");  // the program's name for its folder
    fu->reset();
    EXPECT_EQ(fu->getWritablePath(), root_ + "xdg/blaze/");
    EXPECT_EQ(stat((root_ + "xdg/blaze").c_str(), &st), 0);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
