// The course file (Classes/courses.txt): every round's course as a script of pieces in letter
// notation, read here and turned into the game's builder calls (Classes/Haikei1Rounds.cpp).
#pragma once
#include <string>
#include <vector>

/// One piece: a letter and its one or two values, as written on line `line`.
struct CoursePiece {
    char letter = 0;
    int a = 0, b = 0;
    bool two = false;  ///< whether b was given (all but gaps and the goal)
    int line = 0;
};

struct RoundCourse {
    int round = 0;
    int start = 0;                      ///< the player's start height
    std::vector<std::string> comment;   ///< the comment lines just above the round's header
    std::vector<CoursePiece> pieces;    ///< in build order
};

/// Reads a course file: rounds numbered from 1 up, in order, each a run of blocks and gaps that
/// ends in a goal. False, with "courses.txt:LINE: what" in `error`, if it is not that.
bool parseCourses(const std::string& text, std::vector<RoundCourse>& out, std::string& error);

/// The C++ source of Haikei1::buildCourse for these courses.
std::string courseCode(const std::vector<RoundCourse>& courses);
