// --reset-records: empties the records of the player's runs in the data directory's database and
// ends the program; the progress and everything else in the file stay as they are.
#pragma once
#include <string>

class RecordReset {
public:
    /// Empties the records in `dataDir` ("": the default data directory, found with the folder
    /// name `dataFolderName`), waiting a few seconds for another program's lock. Says what it did
    /// on one line; returns the exit status: 0 when done (or there is no saved data), 1 if the
    /// file cannot be changed.
    static int run(const std::string& dataDir, const std::string& dataFolderName);
};
