// The course world of one of the twenty rounds: builds that round's hand-made course.
#pragma once
#include "Haikei.h"
#include "Rounds.h"

class Haikei1 : public Haikei {
public:
    /// The course of `round` (1 to kRoundCount), built and running; auto-released, null on failure.
    static Haikei1* create(int round);
    ~Haikei1() override;

    /// Runs the script of the round; other numbers build nothing.
    void createMap() override;

protected:
    explicit Haikei1(int round);

private:
    /// Runs the builder calls of round `number` (Haikei1Rounds.cpp, generated from
    /// courses.txt); a number that has no course builds nothing.
    void buildCourse(int number);
    int round;
};
