// Fuzzes the `--script` parser. A script it accepts is in frame order, holds only known
// commands, and reads back the same when written out again; one it refuses leaves no commands
// and names the file and line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Host.h"

namespace {

const char* const kFileName = "fuzz.script";

std::string writeBack(const std::vector<eng::ScriptCommand>& commands) {
    std::string text;
    for (const eng::ScriptCommand& c : commands) {
        text += std::to_string(c.frame) + " " + c.command;
        for (const std::string& a : c.args) text += " " + a;
        text += "\n";
    }
    return text;
}

bool sameCommands(const std::vector<eng::ScriptCommand>& a, const std::vector<eng::ScriptCommand>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].frame != b[i].frame || a[i].command != b[i].command || a[i].args != b[i].args) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<eng::ScriptCommand> commands;
    std::string error;
    const bool ok = eng::parseScript(text, kFileName, commands, error);

    if (!ok) {
        if (!commands.empty()) std::abort();
        if (error.rfind(std::string(kFileName) + ":", 0) != 0) std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    static const char* const kKnown[] = {"touch",      "key",        "dump",      "screenshot",
                                         "background", "foreground", "wait-http", "quit"};
    unsigned long last = 0;
    int lastLine = 0;
    for (const eng::ScriptCommand& c : commands) {
        if (c.frame < last || c.line <= lastLine) std::abort();
        last = c.frame;
        lastLine = c.line;
        bool known = false;
        for (const char* k : kKnown) known = known || c.command == k;
        if (!known) std::abort();
        for (const std::string& a : c.args)
            if (a.empty() || a.find_first_of(" \t\n#") != std::string::npos) std::abort();
    }

    // Written out as plain lines, the accepted script parses to the same commands.
    std::vector<eng::ScriptCommand> again;
    std::string error2;
    if (!eng::parseScript(writeBack(commands), kFileName, again, error2)) std::abort();
    if (!sameCommands(commands, again)) std::abort();
    return 0;
}
