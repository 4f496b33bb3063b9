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

protected:
    explicit Haikei1(int round);

private:
    void round1();
    void round2();
    void round20();
    // Rounds 3 to 19, in Haikei1Rounds.cpp.
    void round3();
    void round4();
    void round5();
    void round6();
    void round7();
    void round8();
    void round9();
    void round10();
    void round11();
    void round12();
    void round13();
    void round14();
    void round15();
    void round16();
    void round17();
    void round18();
    void round19();
    int round;
};
