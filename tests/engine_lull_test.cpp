// Slow runs and lulls: their delays across the wind's range, slow runs set up at a lull, the
// pending rebound a lull plays, and the random switch that hands play to the presets window's
// pause timer. Volume 80, wind 0.8 and the four-chime set of the fixture unless a case says
// otherwise.
#include "engine_fixture.h"
#include "engine_seam.h"

namespace {

// The prologue strikes chime 2 (64 on instrument 113) at velocity 57 where a step uses it.
#define PROLOGUE 0.6, 0.5, 0.5
// Decision step: no lull, no phrase, no rhythm, then the lull of step 4.
#define TO_LULL 0.5, 0.9, 0.9, 0.99
// A lull at wind 0.8 without slow run: int(17500 x 0.6 / 3.4) = 3087 ms.
#define LULL_3087 0.5, 0.5, 0.5

// A rhythm left a rebound pending: chime 1 then chime 3, at velocity 70, 1000 ms apart, shortened
// by 0.7 each time.
void PendRebound()
{
    EngineSet().rflag = 1;
    EngineSet().rn = 1;
    EngineSet().rn2 = 3;
    EngineSet().rvel = 70;
    EngineSet().rtim = 1000;
    EngineSet().rtim2 = 0.7f;
}

TEST_F(EngineTest, ASlowRunStrikesSoftlyAtLongIrregularDelays)
{
    struct Case {
        const char* name;
        int vol;
        int slowset;
        std::vector<double> draws; // after the prologue
        int period, velocity, slowset_after;
    };
    const Case cases[] = {
        // 0.5 x 12000 / wind; 80 x (0.4 / 4 + (4 / 80 + 0.22))
        {"up to 12000 / wind", 80, 3, {0.5, 0.5, 0.5, 0.4}, 7499, 29, 2},
        {"one in eight under 4 s", 80, 3, {0.5, 0.1, 0.5, 0.5, 0.4}, 2000, 29, 2},
        {"now and then under 1.5 s", 80, 3, {0.5, 0.5, 0.05, 0.5, 0.4}, 751, 29, 2},
        {"a quiet volume", 30, 3, {0.5, 0.5, 0.5, 0.4}, 7499, 13, 2},
        {"a short last strike waits (2 - wind) to (4 - wind) times longer", 80, 1,
         {0.5, 0.1, 0.5, 0.5, 0.4, 0.5}, 4399, 29, 0},
        {"a long last strike does not", 80, 1, {0.5, 0.5, 0.5, 0.4}, 7499, 29, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.vol = c.vol;
        EngineSet().slowset = c.slowset;
        std::vector<double> draws = {PROLOGUE};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        EXPECT_EQ(NotesSince(heard), (std::vector<Struck>{{113, 64, 0}, {113, 64, c.velocity}}));
        EXPECT_EQ(Period(), c.period);
        EXPECT_EQ(Engine.state().slowset, c.slowset_after);
    }
}

TEST_F(EngineTest, ALullRestsLongerAsTheWindFallsAndMaySetUpASlowRun)
{
    struct Case {
        const char* name;
        float wspd;
        std::vector<double> lull;
        int period, slowset;
    };
    const Case cases[] = {
        {"default wind", 0.80f, {0.5, 0.5, 0.5}, 3087, 0},
        // All three lengthenings (x 1.5, x 2, x 2.5) over a divisor just under 0.36: six minutes.
        {"slider 42", 0.42f, {0.5, 0.5, 0.5, 0.1, 0.3, 0.1, 0.5, 0.1, 0.25, 0.5}, 357291, 0},
        {"slider 43 is past the third lengthening", 0.43f, {0.5, 0.5, 0.5, 0.1, 0.3, 0.1, 0.5, 0.5}, 115731, 0},
        {"a long lull can start a slow run", 0.60f, {0.5, 0.99, 0.99, 0.1, 0.5, 0.1, 0.5}, 15399, 9},
        {"the tutorial's 0.99 can start a slow run", 0.99f, {0.99, 0.5, 0.5, 0.5, 0.5}, 1458, 4},
        {"a rung gust's 1.0 never does", 1.0f, {0.99, 0.5, 0.5}, 1400, 0},
        {"above 1.06 a lull is under 7 s", 1.07f, {0.5, 0.5, 0.5, 0.5}, 3500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.wspd = c.wspd;
        EngineSet().slowset = 0;
        std::vector<double> draws = {PROLOGUE, TO_LULL};
        draws.insert(draws.end(), c.lull.begin(), c.lull.end());
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        EXPECT_TRUE(NotesSince(heard).empty());
        EXPECT_EQ(Period(), c.period);
        EXPECT_EQ(Engine.state().slowset, c.slowset);
    }
}

TEST_F(EngineTest, ALullPlaysAPendingReboundInsteadOfResting)
{
    EngineSet().xstart = 0;
    PendRebound();
    // The prologue's chime 2 is neither of the rhythm's, so the rebound keeps it and draws none.
    Tick({PROLOGUE, TO_LULL, 0.5, 0.4, 0.8});
    EXPECT_EQ(struck, (std::vector<Struck>{{113, 64, 49}}));
    EXPECT_EQ(Period(), 300);
    EXPECT_EQ(Engine.state().rflag, 2);
    // Not the first lull: that one is still to come, and will last 100 ms.
    EXPECT_EQ(Engine.state().xstart, 0);
}

TEST_F(EngineTest, ALullLeavesASecondReboundToTheNextRhythm)
{
    EngineSet().rflag = 2;
    EngineSet().rbnc = 1;
    Tick({PROLOGUE, TO_LULL, LULL_3087});
    EXPECT_TRUE(struck.empty());
    EXPECT_EQ(Period(), 3087);
    EXPECT_EQ(Engine.state().rbnc, 1);
}

TEST_F(EngineTest, ALullSwitchesRandomPlayOnceTheTickCountPassesTheRandomPeriod)
{
    WithWindows();
    struct Case {
        const char* name;
        int random_on;
        int counter; // before the tick, which adds one
        bool switches;
        int counter_after;
    };
    const Case cases[] = {
        {"due", 1, 10, true, 1},
        {"not yet due", 1, 9, false, 10},
        {"random play off", 0, 10, false, 11},
        {"a count past 100000 starts again from 1 instead", 1, 100000, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.RandomOn = c.random_on;
        Module1.RandomPeriod2 = 10;
        EngineSet().randomcounter = c.counter;
        EngineTimer().set_mode(2);
        Applet1->RandomChangePauser().set_mode(0);
        if (c.switches)
            Tick({PROLOGUE, TO_LULL, 0.5, LULL_3087});
        else
            Tick({PROLOGUE, TO_LULL, LULL_3087});
        EXPECT_EQ(EngineTimer().Mode(), c.switches ? 0 : 2);
        EXPECT_EQ(Applet1->RandomChangePauser().Mode(), c.switches ? 1 : 0);
        EXPECT_EQ(Engine.state().randomcounter, c.counter_after);
        EXPECT_EQ(Period(), 3087);
    }
    EngineTimer().set_mode(0);
}

TEST_F(EngineTest, AtARandomSwitchTheEngineWaitsForThePauseTimerAndThenTheLullsDelay)
{
    WithWindows();
    Module1.RandomOn = 1;
    Module1.RandomPeriod2 = 10;
    EngineSet().randomcounter = 10;
    EngineTimer().set_mode(2);
    EngineTimer().set_period(100);
    // The pause: int(0.5 x 10000 + 3000) ms.
    for (double d : {PROLOGUE, TO_LULL, 0.5, LULL_3087})
        random.push(d);
    plat::loop().advance(100);

    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(Period(), 3087);
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 1);
    EXPECT_EQ(Applet1->RandomChangePauser().Period(), 8000);
    EXPECT_EQ(Engine.state().randomcounter, 1);

    // No set is chosen for random play, so the pause ends with the same set; the engine's next
    // tick comes the lull's 3087 ms after the pause.
    for (double d : {PROLOGUE, 0.5, 0.9, 0.9, 0.5, 0.5, 0.4, 0.5, 0.5})
        random.push(d);
    plat::loop().advance(8000 + 3087 - 1);
    EXPECT_TRUE(NotesSince(0).empty());
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    plat::loop().advance(1);
    ASSERT_EQ(NotesSince(0).size(), 2u);
    EXPECT_EQ(sound.notes.back().at_ms, 100 + 8000 + 3087);
    EngineTimer().set_mode(0);
}

TEST_F(EngineTest, WithTheSwitchDueAPendingReboundStillPlaysAndItsDelayWaitsOnTheStoppedTimer)
{
    WithWindows();
    Module1.RandomOn = 1;
    Module1.RandomPeriod2 = 10;
    EngineSet().randomcounter = 10;
    PendRebound();
    EngineTimer().set_mode(2);
    Tick({PROLOGUE, TO_LULL, 0.5, 0.5, 0.4, 0.8});
    EXPECT_EQ(struck, (std::vector<Struck>{{113, 64, 49}}));
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(Period(), 300);
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 1);
}

} // namespace
