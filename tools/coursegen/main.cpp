// coursegen: writes the game's course code from the course file.
//
//   coursegen Classes/courses.txt Classes/Haikei1Rounds.cpp          write it (if it changed)
//   coursegen --check Classes/courses.txt Classes/Haikei1Rounds.cpp  only say whether it is current
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "CourseText.h"

#ifndef BLAZE_BUILD_DIR
#define BLAZE_BUILD_DIR "build"
#endif

namespace {

constexpr const char* kBuildDir = BLAZE_BUILD_DIR;

// Binary mode keeps the line ends as they are, so main compares byte for byte. An empty file
// counts as read and gives an empty text.
bool readAll(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

// Exit code 1 means a course file that breaks the rules or, with --check, a target that is not
// current; 2 means wrong usage or a file that cannot be read or written.
int main(int argc, char** argv) {
    const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: coursegen [--check] COURSES.txt OUT.cpp\n");
        return 2;
    }
    // Counted from the end, so the optional flag in front does not shift the paths.
    const char* source = argv[argc - 2];
    const char* target = argv[argc - 1];
    std::string text, error, old;
    if (!readAll(source, text)) {
        std::fprintf(stderr, "coursegen: cannot read %s\n", source);
        return 2;
    }
    std::vector<RoundCourse> courses;
    if (!parseCourses(text, courses, error)) {
        std::fprintf(stderr, "coursegen: %s\n", error.c_str());
        return 1;
    }
    const std::string code = courseCode(courses);
    // A target that cannot be read counts as not current: a plain run then writes it, and --check
    // fails.
    const bool current = readAll(target, old) && old == code;
    if (check) {
        if (!current)
            std::fprintf(stderr, "coursegen: %s is not what %s gives; write it with: cmake --build %s --target courses\n",
                         target, source, kBuildDir);
        return current ? 0 : 1;
    }
    // Leaving an equal file alone keeps its modification time, so a build that goes by file times
    // does not recompile it.
    if (current) return 0;
    std::ofstream out(target, std::ios::binary);
    // The flush brings out a write error here; in the stream's destructor it would go unnoticed.
    if (!(out << code) || !out.flush()) {
        std::fprintf(stderr, "coursegen: cannot write %s\n", target);
        return 2;
    }
    std::printf("wrote %s\n", target);
    return 0;
}
