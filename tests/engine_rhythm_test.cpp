// Rhythms and their rebounds. Volume 80, wind 0.8, the four-chime set of the fixture (60 on 12,
// 62 on 9, 64 on 113, 67 on 99); the rhythm under way alternates chimes 1 and 3 every 1000 ms.
#include "engine_fixture.h"
#include "engine_seam.h"

namespace {

// Every test here starts with a rhythm under way: four strikes left at velocity 70, 1000 ms apart,
// alternating chimes 1 and 3, with no rebound, phrase or slow run pending.
class EngineRhythmTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartRhythm();
    }

    // Static so table-driven tests can call it again before each case; one tick leaves rthm, i,
    // rvel and rflag changed, and the next case would otherwise start from there.
    static void StartRhythm()
    {
        EngineSet().rthm = 4;
        EngineSet().rvel = 70;
        EngineSet().rtim = 1000;
        EngineSet().rn = 1;
        EngineSet().rn2 = 3;
        // With i at 0 the next strike is chime rn (62 on instrument 9); after it i is 1 and the
        // strike after that is chime rn2.
        EngineSet().i = 0;
        EngineSet().rflag = 0;
        EngineSet().rbnc = 0;
        // ntset and slowset at 0 leave no phrase or slow run to take the tick ahead of the rhythm.
        EngineSet().ntset = 0;
        EngineSet().slowset = 0;
    }
};

// The prologue's draws: chime 2, velocity 57. The rhythm steps strike their own chimes instead.
#define PROLOGUE 0.6, 0.5, 0.5

TEST_F(EngineRhythmTest, AStrikeKeepsTheWholeIntervalOrIsShortenedForARebound)
{
    struct Case {
        const char* name;
        std::vector<double> draws; // after the prologue
        int period;
        float rtim2;
        int rflag;
    };
    // The period is the interval times rtim2, truncated: 0.7f x 1000 gives 699 and 0.15f x 1000
    // gives 150. A whole interval keeps 1000 and leaves rflag at 0, so its rtim2 of 0.9 goes
    // unused.
    const Case cases[] = {
        {"a whole interval", {0.5, 0.8, 0.35, 0.5}, 1000, 0.9f, 0},
        // The fraction is single precision: 0.9f x 1000 falls just short of 900.
        {"shortened to 0.8-1.0", {0.5, 0.5, 0.5, 0.35, 0.5}, 899, 0.9f, 1},
        {"shortened to 0.5-1.0", {0.5, 0.5, 0.1, 0.4, 0.6, 0.35, 0.5}, 699, 0.7f, 1},
        {"shortened to 0-0.5", {0.5, 0.5, 0.1, 0.4, 0.3, 0.3, 0.35, 0.5}, 150, 0.15f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRhythm();
        std::vector<double> draws = {PROLOGUE};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        for (double d : draws)
            random.push(d);
        // Counting draws proves each case consumes exactly its queued values, so none is left over
        // to be read by the next case.
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        // One tick run through the event loop, as the engine timer would fire it.
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        // Chime rn at int(70 x (0.35 / 3.5 + 0.8)).
        EXPECT_EQ(NotesSince(heard), (std::vector<Struck>{{9, 62, 0}, {9, 62, 63}}));
        EXPECT_EQ(Period(), c.period);
        EXPECT_EQ(Engine.state().rtim2, c.rtim2);
        EXPECT_EQ(Engine.state().rflag, c.rflag);
        // The strike is counted (rthm 4 to 3), and the struck velocity becomes the rhythm's
        // running velocity. nold keeps the prologue's chime 2, not the rhythm's chime 1.
        EXPECT_EQ(Engine.state().i, 1);
        EXPECT_EQ(Engine.state().rthm, 3);
        EXPECT_EQ(Engine.state().rvel, 63);
        EXPECT_EQ(Engine.state().nold, 2);
    }
}

// Each strike multiplies the running velocity by 0.35 / 3.5 + 0.8 = 0.9 and truncates: 70 to 63,
// 63 to 56 (56.7), 56 to 50 (50.4). Three strikes take rthm from 4 down to 1.
TEST_F(EngineRhythmTest, ARhythmAlternatesItsTwoChimesAndItsVelocityDrifts)
{
    Tick({PROLOGUE, 0.5, 0.8, 0.35, 0.5});
    EXPECT_EQ(struck, (std::vector<Struck>{{9, 62, 0}, {9, 62, 63}}));
    Tick({PROLOGUE, 0.5, 0.8, 0.35, 0.5});
    EXPECT_EQ(struck, (std::vector<Struck>{{99, 67, 0}, {99, 67, 56}}));
    Tick({PROLOGUE, 0.5, 0.8, 0.35, 0.5});
    EXPECT_EQ(struck, (std::vector<Struck>{{9, 62, 0}, {9, 62, 50}}));
    EXPECT_EQ(Engine.state().rthm, 1);
}

// 125 x (0.9 / 3.5 + 0.8) is about 132.1, so the note is 132: nothing caps it at 127. The same
// value is kept as both rvel and vel.
TEST_F(EngineRhythmTest, ARisingRhythmStrikesAbove127AsComputedAndKeepsItsOwnVelocity)
{
    EngineSet().rvel = 125;
    Tick({PROLOGUE, 0.5, 0.8, 0.9, 0.5}); // 125 x (0.9 / 3.5 + 0.8)
    EXPECT_EQ(struck, (std::vector<Struck>{{9, 62, 0}, {9, 62, 132}}));
    EXPECT_EQ(Engine.state().rvel, 132);
    EXPECT_EQ(Engine.state().vel, 132);
}

TEST_F(EngineRhythmTest, ARhythmEndsInAPauseWhenQuietAndGivesWayToAPhraseInStrongWind)
{
    struct Case {
        const char* name;
        float wspd;
        int rthm, rvel;
        std::vector<double> draws; // after the prologue
        int period, rthm_after, ntset, tmset, velset;
    };
    // Quiet cases: 1800 + 0.5 x 2000 = 2800 at wind 0.8, and 50 + 0.5 x 1000 = 550 at 1.05. The
    // phrase that breaks in ends the rhythm early, taking rthm from 4 straight to 0.
    const Case cases[] = {
        {"a quiet last strike: 1.8-3.8 s", 0.80f, 1, 30, {0.5, 0.8, 0.35, 0.5, 0.5}, 2800, 0, 0, 0, 0},
        {"a quiet last strike in strong wind: 50-1050 ms", 1.05f, 1, 30, {0.5, 0.8, 0.35, 0.5, 0.5, 0.5},
         550, 0, 0, 0, 0},
        {"a loud last strike keeps the interval", 0.80f, 1, 70, {0.5, 0.8, 0.35, 0.5}, 1000, 0, 0, 0, 0},
        {"strong wind breaks in with a phrase", 1.05f, 4, 70, {0.5, 0.8, 0.35, 0.1, 0.6, 0.5, 0.5},
         1000, 0, 5, 172, 72},
        {"no phrase breaks in below 1.0", 0.80f, 4, 70, {0.5, 0.8, 0.35, 0.1}, 1000, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRhythm();
        // Zeroed so that a non-zero tmset or velset afterwards can only come from a phrase set up
        // during this tick.
        EngineSet().tmset = 0;
        EngineSet().velset = 0;
        Module1.wspd = c.wspd;
        EngineSet().rthm = c.rthm;
        EngineSet().rvel = c.rvel;
        std::vector<double> draws = {PROLOGUE};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        EXPECT_EQ(Period(), c.period);
        EXPECT_EQ(Engine.state().rthm, c.rthm_after);
        EXPECT_EQ(Engine.state().ntset, c.ntset);
        EXPECT_EQ(Engine.state().tmset, c.tmset);
        EXPECT_EQ(Engine.state().velset, c.velset);
    }
}

TEST_F(EngineRhythmTest, OneIntervalSplitByARhythmStrikeAReboundAndASecondReboundAddsUpToTheInterval)
{
    // The rhythm strike of chime 1, shortened to 0.7 of the interval.
    Tick({PROLOGUE, 0.5, 0.5, 0.1, 0.4, 0.6, 0.35, 0.5});
    EXPECT_EQ(struck, (std::vector<Struck>{{9, 62, 0}, {9, 62, 63}}));
    // Each delay is kept so that the three can be summed once the interval has been split.
    const int strike = Period();
    EXPECT_EQ(strike, 699);

    // The rebound: the rhythm's next chime is 3, so a chime other than 1 and 3 is drawn (1, then
    // 0); struck softly, without ending its previous note; a second rebound is scheduled.
    Tick({PROLOGUE, 0.3, 0.1, 0.4, 0.5, 0.5});
    EXPECT_EQ(struck, (std::vector<Struck>{{12, 60, 44}}));
    const int rebound = Period();
    EXPECT_EQ(rebound, 150);
    EXPECT_EQ(Engine.state().rflag, 2);
    EXPECT_EQ(Engine.state().rbnc, 1);
    // The rebound took the rest of the interval, 1 - 0.7 = 0.3, and left half of it, 0.15, for the
    // second rebound: 0.15 x 1000 = 150 ms.
    EXPECT_FLOAT_EQ(Engine.state().rtim2, 0.3f);
    EXPECT_FLOAT_EQ(Engine.state().rtim3, 0.15f);
    // Rebounds are not rhythm strikes: the strike count and the next chime stay as the rhythm
    // strike left them.
    EXPECT_EQ(Engine.state().rthm, 3);
    EXPECT_EQ(Engine.state().i, 1);

    // The second rebound, on chime int(Floor(0.6 x 4)) = 2, waits the rest of the interval.
    Tick({PROLOGUE, 0.6, 0.4});
    EXPECT_EQ(struck, (std::vector<Struck>{{113, 64, 44}}));
    const int second = Period();
    EXPECT_EQ(second, 150);
    // rbnc at 0 marks the second rebound as used; rflag stays 2, so the next tick goes back to the
    // rhythm.
    EXPECT_EQ(Engine.state().rbnc, 0);
    EXPECT_EQ(Engine.state().rflag, 2);

    // 699 + 150 + 150: the strike's truncation lost 1 ms.
    EXPECT_EQ(strike + rebound + second, 999); // 1000 less what int() dropped

    // The strike that was due comes now: chime rn2.
    Tick({PROLOGUE, 0.5, 0.8, 0.35, 0.5});
    EXPECT_EQ(struck, (std::vector<Struck>{{99, 67, 0}, {99, 67, 56}}));
    EXPECT_EQ(Engine.state().rthm, 2);
}

TEST_F(EngineRhythmTest, AReboundWithoutASecondWaitsTheRestOfTheInterval)
{
    // A rebound pending from a strike shortened to 0.7, with rbnc at 0, so no second rebound
    // follows it and the delay is (1 - 0.7) x 1000 = 300.
    EngineSet().rflag = 1;
    EngineSet().rtim2 = 0.7f;
    EngineSet().i = 1;
    Tick({PROLOGUE, 0.3, 0.1, 0.4, 0.8});
    EXPECT_EQ(struck, (std::vector<Struck>{{12, 60, 49}}));
    EXPECT_EQ(Period(), 300);
    EXPECT_EQ(Engine.state().rbnc, 0);
    EXPECT_EQ(Engine.state().rflag, 2);
}

TEST_F(EngineRhythmTest, InASetOfOneOrTwoChimesAReboundSoundsTheChimeItWasHanded)
{
    struct Case {
        const char* name;
        int chimes;
        int rn, rn2;
        double first; // the prologue's chime draw
        Struck struck;
    };
    // With two chimes, rn2 (chime 1) is next because i is 1. With one, chime 0 is all the set
    // holds.
    const Case cases[] = {
        {"two chimes: the chime the rhythm would strike next", 2, 0, 1, 0.6, {9, 62, 49}},
        {"one chime: that chime", 1, 0, 0, 0.6, {12, 60, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRhythm();
        // addchime sets the set's size, leaving only the first one or two of the fixture's four
        // chimes.
        Module1.addchime = c.chimes;
        EngineSet().rn = c.rn;
        EngineSet().rn2 = c.rn2;
        EngineSet().i = 1;
        EngineSet().rflag = 1;
        EngineSet().rtim2 = 0.7f;
        Tick({c.first, 0.5, 0.5, 0.4, 0.8});
        EXPECT_EQ(struck, (std::vector<Struck>{c.struck}));
        EXPECT_EQ(Period(), 300);
    }
}

TEST_F(EngineRhythmTest, ANewRhythmInASetOfOneChimeAlternatesThatChimeWithItself)
{
    EngineSet().rthm = 0;
    Module1.addchime = 1;
    // Decision: no lull, no phrase, a rhythm of 5 strikes, no lull; then the single ring.
    Tick({0.6, 0.5, 0.5, 0.5, 0.9, 0.1, 0.5, 0.5, 0.5, 0.1, 0.5, 0.4, 0.5, 0.1});
    // Both of the rhythm's chimes are 0, the set's only chime. The tick itself still rings once,
    // as decided before any rhythm strike.
    EXPECT_EQ(Engine.state().rthm, 5);
    EXPECT_EQ(Engine.state().rn, 0);
    EXPECT_EQ(Engine.state().rn2, 0);
    EXPECT_EQ(struck, (std::vector<Struck>{{12, 60, 0}, {12, 60, 17}}));
}

} // namespace
