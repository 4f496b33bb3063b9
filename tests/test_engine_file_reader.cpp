// Whole-file reads as the engine does them on every platform (through SDL's file I/O, which on
// the phone also reads the APK's assets): exact bytes, and clear failures for what is no file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"

using namespace eng;

namespace {

class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/blaze-reader-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = std::string(tmpl) + "/";
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(root_);
    }
    void TearDown() override {
        FileUtils::getInstance()->reset();
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string root_;
};

std::string bytesWithEveryValue(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 256) & 0xFF);
    return s;
}

TEST_F(FileReaderTest, ReadsExactBytesAndRefusesWhatIsNoFile) {
    const struct Case {
        const char* what;
        const char* name;
        bool make;        // write `content` as a file of that name
        bool directory;   // make a directory of that name instead
        std::string content;
        bool exists;
    } cases[] = {
        {"text with line ends kept as they are", "a.sql", true, false, std::string("one\r\ntwo\n\0three", 15), true},
        {"every byte value, NULs included", "b.bin", true, false, bytesWithEveryValue(4096), true},
        {"larger than one read (several chunks, uneven end)", "c.bin", true, false,
         bytesWithEveryValue(3 * 64 * 1024 + 17), true},
        {"an empty file exists and reads as nothing", "d.txt", true, false, "", true},
        {"a directory is no file", "e.png", false, true, "", false},
        {"a missing file", "f.png", false, false, "", false},
    };
    FileUtils* fu = FileUtils::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = root_ + c.name;
        if (c.make) std::ofstream(path, std::ios::binary) << c.content;
        if (c.directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        EXPECT_EQ(fu->isFileExist(c.name), c.exists);
        const std::vector<unsigned char> data = fu->getDataFromFile(c.name);
        EXPECT_EQ(std::string(data.begin(), data.end()), c.content);
        EXPECT_EQ(fu->getStringFromFile(c.name), c.content);
    }
}

}  // namespace
