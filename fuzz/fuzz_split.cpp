// Fuzzes Util::split: the first byte is the separator, the rest the text. Whatever the text,
// there is one more piece than separators, no piece holds the separator, and joining the
// pieces with it gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char sep = static_cast<char>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<std::string> pieces = Util::split(text, sep);

    std::size_t separators = 0;
    for (char c : text)
        if (c == sep) ++separators;
    if (pieces.size() != separators + 1) std::abort();

    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].find(sep) != std::string::npos) std::abort();
        if (i) joined += sep;
        joined += pieces[i];
    }
    if (joined != text) std::abort();
    return 0;
}
