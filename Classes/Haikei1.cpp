/*
 * Passes the new object through finish(), whose onLoad() leads to createMap(), so the constructor
 * must already have stored the round number.
 */
#include "Haikei1.h"

#include "engine/Log.h"

using namespace eng;

namespace {
const char* const kTag = "Haikei1";

}  // namespace

Haikei1* Haikei1::create(int round) { return finish(new Haikei1(round)); }

Haikei1::Haikei1(int r) : Haikei(), round(r) { log(LOG_DEBUG, kTag, "Haikei1 コンストラクタ %d", r); }

Haikei1::~Haikei1() = default;

void Haikei1::createMap() {
    log(LOG_DEBUG, kTag, "round : %d", round);
    buildCourse(round);
}
