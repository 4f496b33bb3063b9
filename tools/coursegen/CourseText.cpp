/*
 * Turns the letter script of the courses into C++ source in two steps. parseCourses reads the text
 * line by line, checks each piece against the table of letters and against the pieces before it,
 * and fills a list of rounds; courseCode then prints that list as one switch case per round. Both
 * look letters up in the same table, so a list that parsed has a builder call for each of its
 * pieces. The first broken rule ends the parse with a message, and the rounds read up to then stay
 * in the output list.
 */
#include "CourseText.h"

#include <cstring>
#include <regex>
#include <sstream>

namespace {

struct Letter {
    char letter;
    const char* call;
    bool two;  ///< takes x/y (or width/height) rather than one value
};
// A new kind of piece needs a row here: the parser takes its number of values from `two`, and the
// generator prints `call` unchanged into Haikei1::buildCourse.
const Letter kLetters[] = {
    {'J', "createJimen", true},   {'D', "createDelay", false}, {'G', "createGoal", false},
    {'P', "power1", true},        {'Q', "power2", true},       {'B', "createBane", true},
    {'T', "createDaruma", true},  {'K', "createKaeru", true},  {'M', "createKamome", true},
    {'I', "createIka", true},     {'C', "createChame", true},
};

// Null for a letter without a row. parseCourses refuses such a piece, which is why courseCode can
// use the result without a check.
const Letter* letterOf(char c) {
    for (const Letter& l : kLetters)
        if (l.letter == c) return &l;
    return nullptr;
}

bool fail(std::string& error, int line, const std::string& what) {
    error = "courses.txt:" + std::to_string(line) + ": " + what;
    return false;
}

/// Whether the round's last piece closes it (a goal after a gap).
bool closed(const RoundCourse& r) { return !r.pieces.empty() && r.pieces.back().letter == 'G'; }

}  // namespace

bool parseCourses(const std::string& text, std::vector<RoundCourse>& out, std::string& error) {
    static const std::regex head(R"(round (\d+) start (\d+))");
    // Group 3 takes part in the match only when there is a slash: J120/40 gives J, 120 and 40,
    // while D60 leaves it unmatched.
    static const std::regex token(R"(([A-Z])(\d+)(?:/(\d+))?)");
    out.clear();
    std::vector<std::string> comment;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    char prev = 0;  // the last block, gap or goal of the current round
    while (std::getline(in, raw)) {
        ++n;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::string line = raw.substr(0, raw.find('#'));
        line.erase(0, line.find_first_not_of(" \t\r"));
        // On a line that is already empty the search gives npos, and npos + 1 wraps to 0, so the
        // erase does nothing.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) {
            // A comment block belongs to the round header right below it.
            if (raw.find('#') != std::string::npos)
                comment.push_back(raw.substr(raw.find('#')));
            else
                comment.clear();
            continue;
        }
        std::smatch m;
        if (std::regex_match(line, m, head)) {
            const int round = std::stoi(m[1]);
            // A missing goal shows only when the next header arrives, so the line number reported
            // is that of the new header.
            if (!out.empty() && !closed(out.back()))
                return fail(error, n, "round " + std::to_string(out.back().round) + " has no goal");
            // After two rounds only "round 3" passes, so the round at index i has number i + 1.
            if (round != int(out.size()) + 1)
                return fail(error, n, "round " + std::to_string(round) + " where round " +
                                          std::to_string(out.size() + 1) + " was due");
            RoundCourse r;
            r.round = round;
            r.start = std::stoi(m[2]);
            r.comment = comment;
            out.push_back(r);
            comment.clear();
            prev = 0;
            continue;
        }
        // A comment above a line of pieces is dropped here; otherwise it would end up on the next
        // round's header.
        comment.clear();
        if (out.empty()) return fail(error, n, "pieces before the first 'round' line");
        RoundCourse& r = out.back();
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            const Letter* l = std::regex_match(w, m, token) ? letterOf(m.str(1)[0]) : nullptr;
            if (!l) return fail(error, n, "'" + w + "' is not a piece");
            // Catches both cases: J120 lacks a value and D60/5 has one too many.
            if (m[3].matched != l->two) return fail(error, n, "'" + w + "' has the wrong number of values");
            if (closed(r)) return fail(error, n, "'" + w + "' after the goal");
            // These three rules make blocks and gaps alternate up to the goal: J D J D G passes,
            // while J J, D D and J G are refused.
            if (l->letter == 'J' && prev == 'J') return fail(error, n, "two blocks without a gap between them");
            if (l->letter == 'D' && prev != 'J') return fail(error, n, "a gap that follows no block");
            if (l->letter == 'G' && prev != 'D') return fail(error, n, "a goal that follows no gap");
            // Other letters leave prev alone, so a B or P between a block and its gap does not
            // break the run.
            if (std::strchr("JDG", l->letter)) prev = l->letter;
            CoursePiece p;
            p.letter = l->letter;
            p.a = std::stoi(m[2]);
            p.two = l->two;
            p.b = l->two ? std::stoi(m[3]) : 0;
            p.line = n;
            r.pieces.push_back(p);
        }
    }
    // The last round has no header after it to trigger this check.
    if (!out.empty() && !closed(out.back()))
        return fail(error, n, "round " + std::to_string(out.back().round) + " has no goal");
    if (out.empty()) return fail(error, n, "no rounds");
    return true;
}

// The text depends on nothing but the courses, so coursegen can compare it with the existing file
// to see whether that is current.
std::string courseCode(const std::vector<RoundCourse>& courses) {
    std::ostringstream o;
    o << "// The courses of the rounds, one fixed script of builder calls each.\n"
         "// Generated from Classes/courses.txt by tools/coursegen (cmake --build build --target\n"
         "// courses); edit the courses there.\n"
         "#include \"Haikei1.h\"\n\n"
         "void Haikei1::buildCourse(int number) {\n"
         "    switch (number) {\n";
    for (const RoundCourse& r : courses) {
        o << "        case " << r.round << ":\n";
        // The stored line still begins with its '#', which is cut off here; the rest, leading
        // space included, follows the slashes.
        for (const std::string& c : r.comment) o << "            //" << c.substr(1) << "\n";
        o << "            startHeight = " << r.start << ";\n";
        for (const CoursePiece& p : r.pieces) {
            // J120/40 becomes createJimen(120, 40) and D60 becomes createDelay(60).
            o << "            " << letterOf(p.letter)->call << "(" << p.a;
            if (p.two) o << ", " << p.b;
            o << ");\n";
        }
        o << "            break;\n";
    }
    o << "        default:\n"
         "            break;  // no such round: nothing is built\n"
         "    }\n"
         "}\n";
    return o.str();
}
