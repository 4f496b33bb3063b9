/*
 * Drives one round of the game a frame at a time and reads its state straight from the course, the
 * physics body and the run's trace. restart() swaps in a new scene and notes the host frame, from
 * which frame() counts; step() delivers a tap, runs a frame and gathers spring throws and scene
 * changes before emptying the trace. Until the first step after a restart, fresh_ keeps most
 * readers away from the old course. The digests boil the state down to one number for comparing
 * plays, and the copy methods hand works to a process pool that forks from the current state.
 */
#include "RoundPlay.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "GameLayer.h"
#include "Haikei.h"
#include "Hurdle.h"
#include "Manager.h"
#include "OffscreenRun.h"
#include "Player.h"
#include "Power.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Http.h"

namespace {
/// Ground blocks reach 200 points below course y 0; anything whose bottom is below this is one.
constexpr float kBlockBottomBelow = -100;
}  // namespace

RoundPlay::RoundPlay(int round) : round_(round) {
    launchGame();
    restart();
}

// Defined here because the header only declares OffscreenRun, and unique_ptr needs the full type
// to delete it.
RoundPlay::~RoundPlay() = default;

void RoundPlay::launchGame() {
    // The old run is gone before the new one is made, so the two never exist side by side.
    run_.reset();
    OffscreenRun::Options o;
    o.draw = false;
    o.frameWidth = kFrameW;
    o.frameHeight = kFrameH;
    run_ = std::make_unique<OffscreenRun>(o);
    run_->launch();
    // The title scene asked for the promotion list at launch; let that transfer finish so no
    // worker is busy while rounds are played.
    eng::HttpClient::getInstance()->waitAll();
}

void RoundPlay::restart() {
    eng::Scene* scene = GameLayer::scene(round_);
    scene_ = scene;
    eng::Director::getInstance()->runWithScene(scene);
    // The host's frame count runs on through restarts; this base makes the round's own frames
    // start at 0.
    base_ = run_->frame();
    fresh_ = true;
    springThrows_ = 0;
    scenes_.clear();
}

void RoundPlay::replay(const std::vector<unsigned long>& taps, unsigned long upTo) {
    restart();
    std::size_t next = 0;
    // The tap of a frame goes in before that frame runs. After a full replay the next frame to run
    // is upTo, and a tap at upTo has not been made.
    while (frame() < upTo) {
        unsigned long f = frame();
        bool tap = false;
        while (next < taps.size() && taps[next] <= f) tap = tap || taps[next++] == f;
        step(tap);
        if (state() != 1) return;
    }
}

void RoundPlay::step(bool tap) {
    if (tap) run_->tap(kTapX, kTapY);
    run_->step(1);
    if (fresh_) {
        fresh_ = false;
        // A scene change asked for during a fade waits for it; a round that did not come on
        // at once would not count its frames from 0, so start over in a new game.
        if (eng::Director::getInstance()->getRunningScene() != scene_) {
            // The first tap went to the game being thrown away, so it is given again to the new
            // one. restart() also sets fresh_ again, which is why it is cleared a second time.
            launchGame();
            restart();
            if (tap) run_->tap(kTapX, kTapY);
            run_->step(1);
            fresh_ = false;
        }
    }
    // Keep only what the solver reads from the trace, so long runs stay small.
    for (const std::string& line : run_->trace()) {
        // A spring throw is known by its sound in the trace, one count for each line that names
        // it.
        if (line.find("byoro03.wav") != std::string::npos) ++springThrows_;
        static const std::string kSceneKey = "\"type\":\"scene\",\"layer\":\"";
        std::size_t at = line.find(kSceneKey);
        if (at != std::string::npos) {
            // The name runs from the end of the key to the next quote: "layer":"GameLayer" gives
            // GameLayer.
            std::size_t from = at + kSceneKey.size(), to = line.find('"', from);
            scenes_.push_back(line.substr(from, to - from));
        }
    }
    // Lines left in the trace would be counted again on the next step.
    run_->clearTrace();
}

std::vector<std::string> RoundPlay::scenes() const { return scenes_; }

Haikei* RoundPlay::course() const {
    GameLayer* l = GameLayer::getInstance();
    return l ? l->getHaikei() : nullptr;
}

unsigned long RoundPlay::frame() const { return run_->frame() - base_; }

int RoundPlay::state() const {
    // Before the first step the round counts as playing (1); 0 means that no course exists, which
    // also ends a replay.
    Haikei* h = fresh_ ? nullptr : course();
    return fresh_ ? 1 : (h ? h->getState() : 0);
}

RoundObs RoundPlay::obs() const {
    RoundObs o;
    o.frame = run_->frame() - base_;
    Haikei* h = fresh_ ? nullptr : course();
    // Only the frame number is filled in yet; the rest keeps the defaults of a round about to
    // begin.
    if (fresh_) return o;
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
    // The course scrolls by moving its own x: at -500 the right edge of the 320-point screen shows
    // course x 820.
    o.screenRight = float(kFrameW) - h->getPositionX();
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        // Box2D lists a contact as soon as the bounding boxes overlap, so being in the list does
        // not yet mean touching.
        if (!ce->contact->IsTouching()) continue;
        // With several bodies touched, the last match in the list is the one reported. The third
        // spring is 1002, which stays apart from the solids as long as there are fewer than 1000.
        const int before = o.surface;
        for (std::size_t i = 0; i < solids.size(); ++i)
            if (solids[i] == ce->other) o.surface = int(i);
        for (std::size_t i = 0; i < springs.size(); ++i)
            if (springs[i] == ce->other) o.surface = 1000 + int(i);
        if (o.surface != before) o.surfaceLeft = ce->other->GetFixtureList()->GetAABB(0).lowerBound.x * Haikei::kPtm;
    }
    o.springThrows = springThrows_;
    // Counted afresh from the creatures' flags, so this is the total so far and not what the last
    // frame added.
    for (Hurdle* c : h->getHurdles())
        if (c->getIsHit()) ++o.hits;
    return o;
}

std::string RoundPlay::touching() const {
    Haikei* h = fresh_ ? nullptr : course();
    if (!h) return "";
    const auto& springs = h->getSpringBodies();
    bool doll = false, block = false;
    for (b2ContactEdge* ce = h->getPlayerBody()->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        // A spring ends the search at once; doll and block are only noted, because a spring may
        // still follow in the list.
        if (std::find(springs.begin(), springs.end(), ce->other) != springs.end()) return "spring";
        // Ground blocks reach far below the course; a doll stands on something.
        b2AABB box = ce->other->GetFixtureList()->GetAABB(0);
        (box.lowerBound.y * Haikei::kPtm < kBlockBottomBelow ? block : doll) = true;
    }
    return doll ? "doll" : (block ? "block" : "");
}

uint64_t RoundPlay::pickHitDigest() const {
    Haikei* h = course();
    if (!h) return 0;
    uint64_t d = 1469598103934665603ull;  // FNV-1a over the flags
    // Each flag is mixed into the product of those before it, so the order of creatures and items
    // counts. False goes in as 2, not 0, so it changes the digest as well.
    auto mix = [&d](bool b) { d = (d ^ uint64_t(b ? 1 : 2)) * 1099511628211ull; };
    for (Hurdle* c : h->getHurdles()) mix(c->getIsHit());
    for (eng::Sprite* s : h->getPowers())
        if (auto* p = dynamic_cast<Power*>(s)) mix(p->getIsGet());
    return d;
}

namespace {

/// A running digest of values (word by word: floats by their bits, so only equal ones agree).
class Digest {
public:
    void add(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
    void add(bool v) { mix(v ? 1 : 2); }
    // Goes through 32 bits so that a negative number is not sign-extended: -1 becomes 0xFFFFFFFF.
    void add(int v) { mix(uint64_t(uint32_t(v))); }
    void add(std::size_t v) { mix(uint64_t(v)); }
    void add(const b2Vec2& v) {
        add(v.x);
        add(v.y);
    }
    uint64_t value() const { return d_; }

private:
    void mix(uint64_t w) {
        d_ = (d_ ^ w) * 0x100000001b3ull;
        // Multiplying carries differences only towards the higher bits; the shift brings them back
        // down to the lower ones.
        d_ ^= d_ >> 29;
    }
    uint64_t d_ = 1469598103934665603ull;
};

/// The broad phase's (enlarged) box of a fixture: when it is moved decides when contacts
/// begin to be looked at, so two plays alike in all else may still differ by it.
struct ProxyFinder {
    const b2BroadPhase* broadPhase;
    const b2Fixture* fixture;
    int found = -1;
    bool QueryCallback(int32 proxy) {
        // Other fixtures' boxes can overlap the same area, so the query goes on (true) until it
        // meets the wanted fixture and then stops (false).
        if (static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxy))->fixture != fixture) return true;
        found = proxy;
        return false;
    }
};

/// Which of the course's bodies `b` is (solids by index, springs from 1000), or -1.
int bodyIndex(const Haikei& h, const b2Body* b) {
    // An index stands in for the pointer, which may differ between two plays of the same round.
    // The numbering is that of RoundObs::surface.
    const auto& solids = h.getSolidBodies();
    auto s = std::find(solids.begin(), solids.end(), b);
    if (s != solids.end()) return int(s - solids.begin());
    const auto& springs = h.getSpringBodies();
    auto k = std::find(springs.begin(), springs.end(), b);
    return k != springs.end() ? 1000 + int(k - springs.begin()) : -1;
}

}  // namespace

uint64_t RoundPlay::stateDigest() const {
    Haikei* h = fresh_ ? nullptr : course();
    // Every state without a readable course gives 0, so two zeros do not show that two plays are
    // alike.
    if (!h) return 0;
    Digest d;
    d.add(h->getState());
    d.add(h->getInAir());
    d.add(h->getJumpCount());
    d.add(h->getSpringHold());
    d.add(h->getPositionX());
    if (Manager* m = Manager::getInstance()) d.add(m->getTime());
    d.add(springThrows_);
    b2Body* body = h->getPlayerBody();
    d.add(body->GetPosition());
    d.add(body->GetAngle());
    d.add(body->GetLinearVelocity());
    d.add(body->GetAngularVelocity());
    d.add(body->IsAwake());
    const b2Fixture* fixture = body->GetFixtureList();
    d.add(fixture->GetFriction());
    const b2BroadPhase& bp = h->getWorld()->GetContactManager().m_broadPhase;
    ProxyFinder finder{&bp, fixture};
    // The enlarged box encloses the fixture's own, so querying with the latter comes across the
    // fixture's proxy. If none is found, no box is added.
    bp.Query(&finder, fixture->GetAABB(0));
    if (finder.found >= 0) {
        const b2AABB& fat = bp.GetFatAABB(finder.found);
        d.add(fat.lowerBound);
        d.add(fat.upperBound);
    }
    // Contacts that do not touch yet are included, unlike in obs(), because they already belong to
    // the physics state.
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        d.add(bodyIndex(*h, ce->other));
        d.add(ce->contact->IsTouching());
        // Box2D starts its next solve from the impulses stored here, so bodies with equal position
        // and speed can still part ways when these differ.
        const b2Manifold* m = ce->contact->GetManifold();
        d.add(m->pointCount);
        for (int i = 0; i < m->pointCount; ++i) {
            d.add(m->points[i].normalImpulse);
            d.add(m->points[i].tangentImpulse);
        }
    }
    if (Player* pl = h->getPlayerObj()) d.add(pl->getNumberOfRunningActions());
    // Creatures start by where the player is; where they are and whether they move or were hit
    // is what they are.
    for (Hurdle* c : h->getHurdles()) {
        d.add(c->getIsHit());
        d.add(c->getIsMove());
        d.add(c->getPositionX());
        d.add(c->getPositionY());
    }
    for (eng::Sprite* s : h->getPowers()) d.add(static_cast<Power*>(s)->getIsGet());
    return d.value();
}

// Uses only values that stateDigest() takes in too, and skips the box query, contacts and
// creatures. Comparing it first can rule out a match cheaply; equal results prove nothing and call
// for the full digest.
uint64_t RoundPlay::quickDigest() const {
    Haikei* h = fresh_ ? nullptr : course();
    if (!h) return 0;
    Digest d;
    b2Body* body = h->getPlayerBody();
    d.add(body->GetPosition());
    d.add(body->GetLinearVelocity());
    d.add(h->getInAir());
    return d.value();
}

bool RoundPlay::inCopy(const ProcessPool::Work& work, std::string& out) {
    ProcessPool::Result r = copies_.runOne(work);
    // Set even on failure, and then holds whatever the copy wrote before it stopped.
    out = std::move(r.bytes);
    return r.finished;
}

std::vector<bool> RoundPlay::inCopies(const std::vector<ProcessPool::Work>& works, std::vector<std::string>& outs,
                                      int atOnce) {
    // This call blocks and the game is not stepped meanwhile, so copies forked late start from the
    // same state as the first.
    std::vector<ProcessPool::Result> results = copies_.run(works, atOnce);
    std::vector<bool> ok(works.size(), false);
    outs.assign(works.size(), std::string());
    for (std::size_t k = 0; k < works.size(); ++k) {
        ok[k] = results[k].finished;
        outs[k] = std::move(results[k].bytes);
    }
    return ok;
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
    // Frames are appended in script order to what taps already holds. Other commands are dropped,
    // as is the place of the touch, since step() taps at a fixed point.
    for (const auto& c : cmds)
        if (c.command == "touch") taps.push_back(c.frame);
    return true;
}
