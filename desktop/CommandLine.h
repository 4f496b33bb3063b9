// The desktop program's command line: its flags (`blaze --help`), the settings the environment
// gives where no flag does, and the resource root they lead to, read into the launch's options.
#pragma once
#include <optional>
#include <string>

#include "GameMain.h"

class CommandLine {
public:
    /// Reads `argv` and the environment into `options`, and finds the resource root: the
    /// --resources flag, else BLAZE_RESOURCES, else the installed tree beside the program, else
    /// `sourceTree`. Returns the exit status when the program ends here, its one line for the
    /// player written: 0 after --help or --version, 2 for a bad flag, value or resource root.
    /// Returns nothing when the launch goes on.
    static std::optional<int> read(int argc, char** argv, const std::string& sourceTree,
                                   GameOptions& options);
};
