// Rounds 1 and 2 can be cleared by a player who reacts like a person: one tap some way before
// each edge, a second tap only when falling short, with room for early and late taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Constants.h"
#include "Power.h"
#include "game_support.h"
#include "scene_support.h"

using namespace gametest;

namespace {

struct Ground {
    float left, right, top;
};

std::vector<Ground> groundOf(Haikei* h) {
    std::vector<Ground> out;
    for (b2Body* b : h->getSolidBodies()) {
        if (b->GetUserData().pointer) continue;
        b2AABB a = b->GetFixtureList()->GetAABB(0);
        const float r = b->GetFixtureList()->GetShape()->m_radius;
        out.push_back(Ground{(a.lowerBound.x + r) * 32, (a.upperBound.x - r) * 32, (a.upperBound.y - r) * 32});
    }
    std::sort(out.begin(), out.end(), [](const Ground& a, const Ground& b) { return a.left < b.left; });
    return out;
}

struct Outcome {
    bool cleared = false;
    int taps = 0;
    float timeLeft = 0;
    int state = 0;
};

// Plays a round tapping `lead` points before each edge; a second tap when falling below the
// next ground's top while still short of it. A fire item above the running height is jumped
// for: one jump when it is 45 points ahead (the apex comes 45 points on), or the air jump when
// falling toward it, and two when it is higher than one jump reaches (the second at the first
// one's apex).
Outcome play(int round, float lead) {
    OffscreenRun run;
    run.launch();
    run.startRound(round);
    run.step(1);
    const std::vector<Ground> ground = groundOf(course());
    Outcome o;
    Power* doubleFor = nullptr;
    for (int frame = 0; frame < 60 * 40 && course() && course()->getState() == Haikei::kPlaying; ++frame) {
        Haikei* h = course();
        const float px = playerPoints().x, bottom = playerPoints().y - 17;
        const float front = px + 3.5f, back = px - 3.5f;
        // The next ground ahead of the player's front.
        const Ground* next = nullptr;
        const Ground* under = nullptr;
        for (const Ground& g : ground) {
            if (back < g.right && front > g.left) under = &g;
            if (g.left > front - 1 && !next) next = &g;
        }
        bool tap = false;
        if (!h->getInAir() && under && next && under->right - front < lead) tap = true;
        const float rest = under ? under->top + 17 : playerPoints().y;
        for (eng::Sprite* s : h->getPowers()) {
            auto* p = static_cast<Power*>(s);
            const float dx = p->getPositionX() - px, y = p->getPositionY();
            if (p->getIsGet() || dx < 0 || dx > 100) continue;
            const float need = y - 33.5f + 4;  // lowest centre that takes it, with a margin
            if (need <= rest) continue;        // taken running
            if (!h->getInAir() && need <= rest + 62 && dx >= 38 && dx <= 46) tap = true;
            const float y0 = playerPoints().y;
            if (h->getInAir() && h->getJumpCount() == 1 && playerVy() < 0 && need > y0 && need <= y0 + 62 &&
                dx >= 38 && dx <= 46)
                tap = true;
            if (!h->getInAir() && need > rest + 62 && dx >= 84 && dx <= 92) {
                tap = true;
                doubleFor = p;
            }
        }
        if (h->getInAir() && doubleFor && h->getJumpCount() == 1 && playerVy() <= 0) {
            tap = true;
            doubleFor = nullptr;
        }
        if (h->getInAir() && !under && h->getJumpCount() < 2 && playerVy() < 0 && next && front < next->left + 4 &&
            bottom < next->top + 12)
            tap = true;
        if (tap) {
            run.tap(kTapX, kTapY);
            ++o.taps;
        }
        run.step(1);
    }
    if (course()) {
        o.state = course()->getState();
        o.cleared = o.state == Haikei::kGoal;
        o.timeLeft = hud()->getTime();
    }
    if (o.cleared) {
        EXPECT_TRUE(scenetest::reach(run, "SelectLayer", 108 + 40)) << "round " << round;
    }
    return o;
}

}  // namespace

class PlayableRound : public ::testing::TestWithParam<int> {};

TEST_P(PlayableRound, ClearsWithTapsEarlyOrLate) {
    const int round = GetParam();
    int clears = 0;
    for (float lead : {8.0f, 14.0f, 20.0f, 26.0f}) {
        Outcome o = play(round, lead);
        std::printf("round %d, tap %.0f points before each edge: %s with %.2f s left, %d taps\n", round, lead,
                    o.cleared ? "cleared" : "lost", o.timeLeft, o.taps);
        if (o.cleared) ++clears;
        EXPECT_TRUE(o.cleared) << "round " << round << " lead " << lead;
    }
    EXPECT_EQ(clears, 4);
}

INSTANTIATE_TEST_SUITE_P(Rounds, PlayableRound, ::testing::Values(1, 2),
                         [](const auto& i) { return "Round" + std::to_string(i.param); });
