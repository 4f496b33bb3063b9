/*
 * Turns the data directory into a database path, has RoundRecord empty the records there, and
 * reports the outcome as one printed line and an exit status.
 */
#include "RecordReset.h"

#include <sys/stat.h>

#include <cstdio>

#include "DBWrapper.h"
#include "RoundRecord.h"
#include "engine/FileUtils.h"

namespace {
constexpr int kExitDone = 0, kExitCannot = 1;
}  // namespace

int RecordReset::run(const std::string& dataDir, const std::string& dataFolderName) {
    // Must come before defaultWritablePath(), whose result depends on this name.
    eng::FileUtils::setDataFolderName(dataFolderName);
    const std::string dir = dataDir.empty() ? eng::FileUtils::defaultWritablePath() : dataDir;
    const std::string db = DBWrapper::dbPathIn(dir);
    // No file, nothing to empty: none is made (nor the directory).
    struct stat st;
    if (::stat(db.c_str(), &st) != 0) {
        std::printf("blaze: no saved data in '%s'; no records to empty\n", dir.c_str());
        return kExitDone;
    }
    std::string error;
    // On failure clearAll's reason goes into the stderr line; the success line goes to stdout, so
    // scripts can tell them apart.
    if (!RoundRecord::clearAll(db, DBWrapper::kDefaultBusyTimeoutMs, error)) {
        std::fprintf(stderr, "blaze: cannot empty the records in '%s': %s\n", db.c_str(), error.c_str());
        return kExitCannot;
    }
    std::printf("blaze: the records in '%s' are emptied; the progress stays\n", db.c_str());
    return kExitDone;
}
