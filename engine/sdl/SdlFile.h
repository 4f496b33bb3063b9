// Whole-file reads through SDL's file I/O. On the phone SDL's file I/O also reads the app's
// assets (packed inside the APK, not in the file system) by relative path; the desktop reads
// the same way, so this path is the one the tests exercise.
#pragma once
#include <string>
#include <vector>

namespace eng {
namespace sdlfile {

/// Whether `path` names a file that can be read: a regular file, or on the phone an asset
/// (relative paths). Directories are not files.
bool exists(const std::string& path);

/// The whole file into `out`. False (and `out` empty) if it cannot be opened or read to its end.
bool readAll(const std::string& path, std::vector<unsigned char>& out);

}  // namespace sdlfile
}  // namespace eng
