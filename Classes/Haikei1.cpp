#include "Haikei1.h"

#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "Haikei1";

}  // namespace

// The scripts of rounds 3 to 19 (Haikei1Rounds.cpp), in order.
void (Haikei1::*const Haikei1::kRounds3To19[17])() = {
    &Haikei1::round3,  &Haikei1::round4,  &Haikei1::round5,  &Haikei1::round6,  &Haikei1::round7,
    &Haikei1::round8,  &Haikei1::round9,  &Haikei1::round10, &Haikei1::round11, &Haikei1::round12,
    &Haikei1::round13, &Haikei1::round14, &Haikei1::round15, &Haikei1::round16, &Haikei1::round17,
    &Haikei1::round18, &Haikei1::round19};

Haikei1* Haikei1::create(int round) { return finish(new Haikei1(round)); }

Haikei1::Haikei1(int r) : Haikei(), round(r) { log(LOG_DEBUG, kTag, "Haikei1 コンストラクタ %d", r); }

Haikei1::~Haikei1() = default;

// Every round has its own course now (rounds 3 to 19 are in Haikei1Rounds.cpp).
bool Haikei1::isPlaceholder(int) { return false; }

void Haikei1::createMap() {
    log(LOG_DEBUG, kTag, "round : %d", round);
    if (round == 1)
        round1();
    else if (round == 2)
        round2();
    else if (round == 20)
        round20();
    else if (round >= 3 && round <= 19)
        (this->*kRounds3To19[round - 3])();
}

void Haikei1::round1() {
    startHeight = 30;
    createJimen(640, 30);
    createDelay(45);
    power1(320, 90);
    createJimen(640, 60);
    createDelay(45);
    power1(210, 120);
    power1(420, 150);
    createJimen(640, 90);
    createDelay(45);
    power2(160, 90);
    createJimen(320, 60);
    createDelay(45);
    power1(160, 160);
    createJimen(320, 90);
    createDelay(45);
    power1(160, 260);
    createJimen(320, 120);
    createDelay(55);
    createJimen(200, 90);
    createDelay(55);
    createJimen(200, 60);
    createDelay(55);
    createGoal(30);
}

void Haikei1::round2() {
    startHeight = 150;
    createJimen(320, 150);
    createDelay(45);
    createJimen(200, 120);
    createDelay(45);
    power1(100, 160);
    createJimen(200, 90);
    createDelay(45);
    createJimen(200, 120);
    createDelay(45);
    power1(100, 220);
    createJimen(200, 150);
    createDelay(90);
    power2(160, 150);
    createJimen(320, 30);
    createDelay(45);
    createJimen(140, 60);
    createDelay(45);
    createJimen(140, 90);
    createDelay(45);
    power1(70, 130);
    createJimen(140, 60);
    createDelay(45);
    createJimen(140, 90);
    createDelay(45);
    createJimen(140, 60);
    createDelay(45);
    power1(60, 120);
    power1(150, 120);
    power1(260, 120);
    createJimen(320, 30);
    createDelay(45);
    createJimen(200, 60);
    createDelay(45);
    createJimen(200, 90);
    createDelay(45);
    createJimen(140, 120);
    createDelay(45);
    power1(70, 220);
    createJimen(140, 150);
    createDelay(45);
    createGoal(150);
}

void Haikei1::round20() {
    startHeight = 40;
    createIka(370, 280);
    createJimen(320, 40);
    createDelay(100);
    power1(120, 100);
    createChame(70, 140);
    createJimen(70, 140);
    createDelay(100);
    createIka(120, 250);
    power1(120, 150);
    createJimen(70, 40);
    createDelay(100);
    createKamome(30, 240);
    createKamome(60, 340);
    createJimen(70, 140);
    createDelay(100);
    createIka(110, 250);
    createIka(130, 250);
    power1(120, 100);
    createChame(10, 40);
    createJimen(70, 40);
    createDelay(100);
    createKamome(80, 270);
    createKamome(80, 190);
    createKamome(80, 170);
    createKamome(240, 270);
    createKamome(240, 190);
    createKamome(240, 170);
    createJimen(320, 70);
    createDelay(100);
    createKaeru(55, 140);
    createJimen(70, 140);
    createDelay(100);
    createIka(120, 300);
    createIka(120, 250);
    power1(120, 150);
    createKaeru(55, 40);
    power1(55, 50);
    createJimen(70, 40);
    createDelay(100);
    createKaeru(55, 140);
    createJimen(70, 140);
    createIka(40, 320);
    createIka(40, 180);
    createDelay(80);
    createJimen(70, 140);
    createIka(40, 320);
    createIka(40, 180);
    createDelay(80);
    createChame(50, 40);
    createChame(150, 40);
    createChame(250, 40);
    createBane(290, 40);
    createIka(360, 180);
    power2(400, 250);
    createJimen(320, 40);
    createDelay(100);
    createJimen(70, 140);
    createDelay(100);
    createIka(100, 300);
    createIka(100, 100);
    createIka(140, 300);
    createIka(140, 100);
    createChame(10, 40);
    createJimen(70, 40);
    createDelay(100);
    power1(130, 250);
    createIka(100, 200);
    createIka(130, 200);
    createChame(50, 140);
    createJimen(70, 140);
    createDelay(100);
    power1(130, 200);
    createIka(100, 300);
    createIka(130, 300);
    createChame(10, 40);
    createJimen(70, 40);
    createDelay(100);
    createKamome(160, 240);
    createDaruma(100, 40);
    createChame(170, 40);
    createChame(220, 40);
    createDaruma(250, 40);
    createIka(350, 150);
    createIka(380, 290);
    createIka(410, 300);
    power1(400, 150);
    createJimen(320, 40);
    createDelay(100);
    power1(160, 250);
    createIka(120, 200);
    createJimen(70, 140);
    createDelay(100);
    createBane(40, 40);
    createJimen(70, 40);
    createDelay(80);
    power2(120, 320);
    createIka(120, 150);
    createIka(120, 200);
    createIka(120, 250);
    createDaruma(10, 140);
    createJimen(70, 140);
    createDelay(100);
    createIka(120, 50);
    createIka(120, 100);
    createIka(120, 150);
    createDaruma(10, 40);
    createJimen(70, 40);
    createDelay(100);
    createKamome(50, 170);
    createKamome(50, 190);
    createKamome(50, 300);
    power1(120, 200);
    createChame(100, 70);
    createKamome(200, 190);
    createKamome(200, 300);
    power2(360, 200);
    createIka(360, 300);
    createIka(360, 100);
    createJimen(320, 70);
    createDelay(90);
    createKaeru(55, 140);
    createJimen(70, 140);
    createDelay(100);
    createChame(10, 40);
    createBane(40, 40);
    createIka(120, 370);
    createJimen(70, 40);
    createDelay(100);
    createJimen(70, 140);
    createDelay(100);
    createJimen(70, 40);
    createDelay(100);
    power1(50, 90);
    createKaeru(100, 70);
    createKaeru(150, 70);
    createKaeru(200, 70);
    createKaeru(250, 70);
    createKaeru(300, 70);
    createJimen(320, 70);
    createDelay(100);
    createIka(120, 260);
    power1(20, 160);
    createKamome(30, 240);
    createJimen(70, 140);
    createKamome(110, 140);
    createDelay(120);
    createIka(120, 230);
    createJimen(70, 40);
    createDelay(100);
    createIka(120, 160);
    createIka(120, 130);
    createIka(120, 100);
    power1(50, 150);
    createJimen(70, 130);
    createDelay(100);
    createIka(120, 330);
    createIka(120, 300);
    createIka(120, 270);
    createIka(120, 240);
    power1(50, 100);
    createKamome(0, 240);
    createJimen(70, 40);
    createDelay(100);
    power1(100, 100);
    createChame(150, 40);
    power1(200, 100);
    createChame(250, 40);
    createKamome(100, 140);
    createKamome(150, 240);
    createKamome(200, 140);
    createKamome(250, 240);
    createJimen(320, 40);
    createDelay(80);
    power1(145, 280);
    createKaeru(50, 140);
    createKamome(40, 260);
    createJimen(70, 140);
    createDelay(100);
    power1(140, 170);
    createKamome(70, 160);
    createJimen(70, 40);
    createDelay(100);
    power1(120, 280);
    createChame(50, 130);
    createKamome(50, 260);
    createJimen(70, 130);
    createDelay(100);
    createIka(120, 100);
    createIka(140, 100);
    createChame(10, 40);
    createKamome(10, 240);
    createJimen(70, 40);
    createDelay(100);
    createChame(100, 40);
    createChame(200, 40);
    createChame(250, 40);
    createBane(290, 40);
    createIka(360, 200);
    createJimen(320, 40);
    createDelay(120);
    power1(50, 230);
    createDaruma(30, 140);
    createJimen(70, 140);
    createDelay(140);
    createBane(40, 40);
    createJimen(70, 40);
    createDelay(100);
    power1(50, 310);
    createDaruma(30, 230);
    createDaruma(30, 180);
    createDaruma(30, 130);
    createJimen(70, 130);
    createDelay(130);
    power1(50, 200);
    createDaruma(30, 90);
    createDaruma(30, 40);
    createJimen(70, 40);
    createDelay(100);
    createChame(100, 40);
    createChame(200, 40);
    createKaeru(300, 40);
    createJimen(320, 40);
    createDelay(100);
    createKamome(30, 240);
    createKamome(60, 340);
    createKaeru(50, 140);
    power1(120, 210);
    createIka(100, 150);
    createIka(130, 150);
    createIka(160, 150);
    createJimen(70, 140);
    createDelay(100);
    createIka(100, 150);
    createIka(130, 150);
    createIka(160, 150);
    power1(160, 200);
    createKamome(30, 40);
    createDaruma(30, 90);
    createDaruma(30, 40);
    createJimen(70, 40);
    createDelay(120);
    createChame(10, 140);
    createJimen(70, 140);
    createDelay(85);
    createKaeru(50, 40);
    createJimen(70, 40);
    createDelay(100);
    createGoal(30);
}
