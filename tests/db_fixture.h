// A test fixture for the saved state: the writable directory is a fresh temporary directory,
// the resource root is the repository's, and every trace line is collected.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordStore.h"
#include "db_support.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Trace.h"

namespace dbtest {

class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils* f = eng::FileUtils::getInstance();
        f->reset();
        f->setResourceRoot(BLAZE_TEST_RESOURCES);
        f->setWritablePath(dir.path());
        eng::Trace::get().setSink([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        RecordStore::get().reset();
        eng::AutoreleasePool::drain();
        eng::Trace::get().setSink(nullptr);
        eng::FileUtils::getInstance()->reset();
    }
    std::string db() const { return dir.file("karakuri.db"); }
    /// A log line at `priority` holding `text` was traced.
    bool logged(const std::string& text, int priority) const {
        const std::string needle = "\"priority\":" + std::to_string(priority);
        for (const auto& l : trace)
            if (l.find("\"type\":\"log\"") != std::string::npos && l.find(needle) != std::string::npos &&
                l.find(text) != std::string::npos)
                return true;
        return false;
    }

    TempDir dir;
    std::vector<std::string> trace;
};

}  // namespace dbtest
