#include "RoundPlay.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "GameLayer.h"
#include "Haikei.h"
#include "Hurdle.h"
#include "Manager.h"
#include "OffscreenRun.h"
#include "Power.h"
#include "engine/Host.h"
#include "engine/Http.h"

RoundPlay::RoundPlay(int round) : round_(round) {
    OffscreenRun::Options o;
    o.draw = false;
    o.frameWidth = 320;
    o.frameHeight = 568;
    run_ = std::make_unique<OffscreenRun>(o);
    run_->launch();
    // The title scene asked for the promotion list at launch; let that transfer finish so no
    // worker is busy when the process is forked.
    eng::HttpClient::getInstance()->waitAll();
    run_->startRound(round);
}

RoundPlay::~RoundPlay() = default;

void RoundPlay::step(bool tap) {
    if (tap) run_->tap(kTapX, kTapY);
    run_->step(1);
    // Keep only what the solver reads from the trace, so long runs stay small.
    for (const std::string& line : run_->trace()) {
        if (line.find("byoro03.wav") != std::string::npos) ++springThrows_;
        static const std::string kSceneKey = "\"type\":\"scene\",\"layer\":\"";
        std::size_t at = line.find(kSceneKey);
        if (at != std::string::npos) {
            std::size_t from = at + kSceneKey.size(), to = line.find('"', from);
            scenes_.push_back(line.substr(from, to - from));
        }
    }
    run_->clearTrace();
}

std::vector<std::string> RoundPlay::scenes() const { return scenes_; }

Haikei* RoundPlay::course() const {
    GameLayer* l = GameLayer::getInstance();
    return l ? l->getHaikei() : nullptr;
}

RoundObs RoundPlay::obs() const {
    RoundObs o;
    o.frame = run_->frame();
    Haikei* h = course();
    if (!h) {
        o.state = 0;
        return o;
    }
    o.state = h->getState();
    o.inAir = h->getInAir();
    o.jumpCount = h->getJumpCount();
    if (Manager* m = Manager::getInstance()) o.timeLeft = m->getTime();
    b2Body* body = h->getPlayerBody();
    o.x = body->GetPosition().x * Haikei::kPtm;
    o.y = body->GetPosition().y * Haikei::kPtm;
    const auto& solids = h->getSolidBodies();
    const auto& springs = h->getSpringBodies();
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        for (std::size_t i = 0; i < solids.size(); ++i)
            if (solids[i] == ce->other) o.surface = int(i);
        for (std::size_t i = 0; i < springs.size(); ++i)
            if (springs[i] == ce->other) o.surface = 1000 + int(i);
    }
    o.springThrows = springThrows_;
    for (Hurdle* c : h->getHurdles())
        if (c->getIsHit()) ++o.hits;
    for (eng::Sprite* s : h->getPowers())
        if (auto* p = dynamic_cast<Power*>(s); p && p->getIsGet()) ++o.picks;
    return o;
}

uint64_t RoundPlay::pickHitDigest() const {
    Haikei* h = course();
    if (!h) return 0;
    uint64_t d = 1469598103934665603ull;  // FNV-1a over the flags
    auto mix = [&d](bool b) { d = (d ^ uint64_t(b ? 1 : 2)) * 1099511628211ull; };
    for (Hurdle* c : h->getHurdles()) mix(c->getIsHit());
    for (eng::Sprite* s : h->getPowers())
        if (auto* p = dynamic_cast<Power*>(s)) mix(p->getIsGet());
    return d;
}

bool readTaps(const std::string& path, std::vector<unsigned long>& taps) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    std::vector<eng::ScriptCommand> cmds;
    std::string error;
    if (!eng::parseScript(text.str(), path, cmds, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    for (const auto& c : cmds)
        if (c.command == "touch") taps.push_back(c.frame);
    return true;
}
