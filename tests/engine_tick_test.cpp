// The engine tick: the prologue's chime and velocity, the decision step, single rings, the wind
// thresholds, an empty set and a failing tick. Volume 80 and wind 0.8 unless a case says otherwise;
// the set is four chimes: 60 on 12, 62 on 9, 64 on 113, 67 on 99.
#include "engine_fixture.h"
#include "engine_seam.h"

#include <string>

namespace {

// Prologue draws for chime 2 (64 on instrument 113) at velocity int(0.5 x 50 + 32) = 57.
#define CHIME2_AT_57 0.6, 0.5, 0.5
// Decision step: no lull, no phrase, no rhythm, no lull: the single ring follows.
#define RING_ONLY 0.5, 0.9, 0.9, 0.5
// Decision step: no lull, no phrase, no rhythm, then the lull of step 4.
#define TO_LULL 0.5, 0.9, 0.9, 0.99
// A lull at wind 0.8 without slow run: int(17500 x 0.6 / 3.4) = 3087 ms.
#define LULL_3087 0.5, 0.5, 0.5

TEST_F(EngineTest, ACalmTickRingsOneChimeOnceAndWaitsTheSingleRingsDelay)
{
    // Ring: delay 100 + 0.5 x 10000 / 4.6; velocity 57 is above two thirds of 80, cut to 0.3 of
    // itself; no zero delay; no lull after it.
    Tick({CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.5, 0.5});

    EXPECT_EQ(struck, (std::vector<Struck>{{113, 64, 0}, {113, 64, 17}}));
    EXPECT_EQ(Period(), 1186);
    EXPECT_EQ(Engine.state().nold, 2);
    EXPECT_EQ(Engine.state().velold, 17);
    EXPECT_EQ(key_follow.last, 64) << "the key follow is told the pitch struck";
    EXPECT_EQ(Engine.state().randomcounter, 1);
    EXPECT_EQ(Engine.state().ntset, 0);
    EXPECT_EQ(Engine.state().rthm, 0);
}

TEST_F(EngineTest, ThePrologueDrawsTheVelocityFromTheVolumeAndLiftsARepeatAfterALoudOne)
{
    // Each tick goes on to a lull, which leaves the prologue's velocity as the one remembered.
    struct Case {
        const char* name;
        int vol;
        int prevN, prevVel;
        std::vector<double> draws;
        int velold;
    };
    const Case cases[] = {
        {"a middle draw", 80, 0, 20, {0.6, 0.5, 0.5}, 57},
        {"one draw in eight is soft", 80, 0, 20, {0.6, 0.5, 0.1, 0.9}, 37},
        {"a soft draw under 7 is drawn again", 30, 0, 20, {0.6, 0.5, 0.1, 0.1, 0.2}, 8},
        {"the same chime after one over 2.2 times as loud is lifted", 80, 2, 126, {0.6, 0.5, 0.5}, 85},
        {"not lifted when the last was only 2.2 times as loud", 80, 2, 125, {0.6, 0.5, 0.5}, 57},
        {"not lifted after another chime", 80, 1, 126, {0.6, 0.5, 0.5}, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.vol = c.vol;
        EngineSet().nold = c.prevN;
        EngineSet().velold = c.prevVel;
        std::vector<double> draws = c.draws;
        for (double d : {TO_LULL, LULL_3087})
            draws.push_back(d);
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        EXPECT_EQ(Engine.state().velold, c.velold);
        EXPECT_EQ(Engine.state().nold, 2);
        EXPECT_EQ(Period(), 3087);
    }
    EXPECT_TRUE(NotesSince(0).empty());
}

TEST_F(EngineTest, TheSingleRingSoftensLoudDrawsAndSometimesComesBackAtOnce)
{
    struct Case {
        const char* name;
        int prevN, prevVel;
        std::vector<double> draws; // prologue, decision, ring
        int velocity;
        int period;
    };
    const Case cases[] = {
        {"a draw over two thirds of the volume is cut to 20-45 %", 0, 20,
         {CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.5, 0.5}, 17, 1186},
        {"a quiet draw is struck as drawn", 0, 20, {0.6, 0.3, 0.5, RING_ONLY, 0.5, 0.5, 0.5}, 47, 1186},
        {"the same chime after one over twice as loud is lifted", 2, 40,
         {CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.5, 0.5}, 25, 1186},
        {"a draw under 0.07 gives a zero delay", 0, 20, {CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.05, 0.5}, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSet().nold = c.prevN;
        EngineSet().velold = c.prevVel;
        for (double d : c.draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(c.draws.size()));
        EXPECT_EQ(NotesSince(heard), (std::vector<Struck>{{113, 64, 0}, {113, 64, c.velocity}}));
        EXPECT_EQ(Engine.state().velold, c.velocity);
        EXPECT_EQ(Period(), c.period);
    }
}

TEST_F(EngineTest, TheSingleRingsDelayFollowsTheWindUpToAGustAndAboveIt)
{
    struct Case {
        const char* name;
        float wspd;
        std::vector<double> ring; // after the prologue and the decision step
        int period;
    };
    const Case cases[] = {
        // 100 + 0.5 x 10000 / (12 x wind - 5)
        {"the tutorial's 0.99", 0.99f, {0.5, 0.4, 0.5, 0.5}, 826},
        {"a rung gust's 1.0 is not above 1.0", 1.0f, {0.5, 0.4, 0.5, 0.5}, 814},
        // Above 1.0: r1 x 2000 + r2 x 100, r1 drawn first.
        {"wind 1.05", 1.05f, {0.5, 0.25, 0.5, 0.4, 0.5, 0.5}, 550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.wspd = c.wspd;
        for (double d : {CHIME2_AT_57, RING_ONLY})
            random.push(d);
        for (double d : c.ring)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, 7 + static_cast<int>(c.ring.size()));
        EXPECT_EQ(NotesSince(heard), (std::vector<Struck>{{113, 64, 0}, {113, 64, 17}}));
        EXPECT_EQ(Period(), c.period);
    }
}

TEST_F(EngineTest, ALullAfterASingleRingTakesOverTheDelayAndTheFirstLullOfTheRunLastsOnly100Ms)
{
    struct Case {
        const char* name;
        int xstart;
        int period;
        int xstart_after;
    };
    const Case cases[] = {
        {"the first lull since start", 0, 100, 1},
        {"a later lull", 1, 3087, 1},
        {"after the Quit command", 20, 3087, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSet().xstart = c.xstart;
        // The ring's last draw 0.9 is above 0.8 / 1.4 + 0.12: the lull follows in the same tick.
        Tick({CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.5, 0.9, LULL_3087});
        EXPECT_EQ(struck, (std::vector<Struck>{{113, 64, 0}, {113, 64, 17}}));
        EXPECT_EQ(Period(), c.period);
        EXPECT_EQ(Engine.state().xstart, c.xstart_after);
    }
}

TEST_F(EngineTest, SinglePrecisionWindDecidesTheThresholdsAtTheSlidersOwnValues)
{
    struct Case {
        const char* name;
        float wspd;
        std::vector<double> draws;
        bool rings;
        int rthm;
    };
    const Case cases[] = {
        // 0.65f lies below 0.65: a high first draw rests.
        {"slider 65 can rest at once", 0.65f, {CHIME2_AT_57, 0.9, 0.5, 0.5, 0.5}, false, 0},
        {"slider 66 cannot", 0.66f, {CHIME2_AT_57, 0.9, 0.9, 0.9, 0.5, 0.5, 0.4, 0.5, 0.5}, true, 0},
        // A rhythm of int(2 + 0.5 x 6) = 5 strikes is set up, then cancelled where 0.45f is not
        // above 0.45. Its second chime is drawn again while it equals the first.
        {"slider 45 cancels new rhythms", 0.45f,
         {CHIME2_AT_57, 0.5, 0.9, 0.1, 0.5, 0.5, 0.5, 0.5, 0.25, 0.1, 0.5, 0.4, 0.5, 0.1}, true, 0},
        {"slider 46 keeps them", 0.46f,
         {CHIME2_AT_57, 0.5, 0.9, 0.1, 0.5, 0.5, 0.5, 0.5, 0.25, 0.1, 0.5, 0.4, 0.5, 0.1}, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.wspd = c.wspd;
        EngineSet().rthm = 0;
        for (double d : c.draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(c.draws.size()));
        EXPECT_EQ(!NotesSince(heard).empty(), c.rings);
        EXPECT_EQ(Engine.state().rthm, c.rthm);
    }
    // The cancelled rhythm keeps the values it was set up with.
    EXPECT_EQ(Engine.state().rvel, 64);
    EXPECT_EQ(Engine.state().rtim, 950);
    EXPECT_EQ(Engine.state().rn, 2);
    EXPECT_EQ(Engine.state().rn2, 1);
}

TEST_F(EngineTest, AnEmptySetRingsNothingWhileTheEngineKeepsTime)
{
    // As the editor's Clear leaves it: no chimes, and element 0 holds note 0 on instrument 0.
    Module1.addchime = 0;
    Module1.charr(0) = 0;
    Module1.ptch(0) = 0;
    EngineTimer().set_mode(2);
    EngineTimer().set_period(100);

    plat::loop().advance(60000);

    EXPECT_TRUE(NotesSince(0).empty());
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_GT(Engine.state().randomcounter, 1);
}

TEST_F(EngineTest, AFailingTickEndsQuietlyAndTheEngineTimerRunsOn)
{
    // A damaged set of 37 chimes: the draw 0.99 gives chime 36, beyond the arrays.
    Module1.addchime = 37;
    EngineTimer().set_mode(2);
    EngineTimer().set_period(100);
    for (double d : {0.99, 0.5, 0.5, RING_ONLY, 0.5, 0.4, 0.5})
        random.push(d);

    testing::internal::CaptureStderr();
    plat::loop().advance(100);
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(random.remaining(), 0u);
    EXPECT_TRUE(NotesSince(0).empty());
    // The user sees nothing; the failure is reported on stderr as the event loop reports one.
    EXPECT_EQ(said, "aerolune: unhandled failure: out of bounds: charr(36)\n");
    // The ring had set its delay before it reached the missing chime.
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(Period(), 1186);

    Module1.addchime = 4;
    for (double d : {CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.5, 0.5})
        random.push(d);
    plat::loop().advance(1186);
    ASSERT_EQ(sound.notes.size(), 2u);
    EXPECT_EQ(sound.notes[1].pitch, 64);
    EXPECT_EQ(sound.notes[1].at_ms, 1286);
}

TEST_F(EngineTest, EveryStrikeIsFollowedOnTheEditorsKeyboardWhileTheEditorShows)
{
    WithWindows();
    userwin->Show();
    Module1.keyplayprev = 60;
    Tick({CHIME2_AT_57, RING_ONLY, 0.5, 0.4, 0.5, 0.5});
    EXPECT_EQ(Module1.keyplayprev, 64);

    userwin->Hide();
    EngineSet().nold = 0;
    Tick({0.3, 0.5, 0.5, RING_ONLY, 0.5, 0.4, 0.5, 0.5}); // chime 1, note 62
    EXPECT_EQ(Module1.keyplay, 62);
    EXPECT_EQ(Module1.keyplayprev, 64);
}

} // namespace
