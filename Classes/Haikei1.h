// The course world of one of the twenty rounds: builds that round's hand-made course.
#pragma once
#include "Haikei.h"

class Haikei1 : public Haikei {
public:
    /// The course of `round` (1 to 20), built and running; auto-released, null on failure.
    static Haikei1* create(int round);
    ~Haikei1() override;

    /// Runs the script of the round; other numbers build nothing.
    void createMap() override;
    int getRound() const { return round; }
    /// True for rounds whose course is still the stand-in layout.
    static bool isPlaceholder(int round);

protected:
    explicit Haikei1(int round);

private:
    void round1();
    void round2();
    void round20();
    /// A stand-in course (one ground block, one gap, the goal) for a round not yet laid out.
    void placeholder(int startTop);
    int round;
};
