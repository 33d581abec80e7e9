// Phrases: how the decision step sets one up in calm and gusty wind, and how each phrase note is
// timed and voiced. Volume 80, wind 0.8, the four-chime set of the fixture; every tick's prologue
// draws chime 2 (64 on instrument 113).
#include "engine_fixture.h"
#include "engine_seam.h"

namespace {

TEST_F(EngineTest, TheDecisionStepSetsUpAPhraseFromTheWindAndTheGusts)
{
    struct Case {
        const char* name;
        float wspd;
        int gusty;
        std::vector<double> phrase; // the draws of decision step 2 after its first
        int ntset, tmset, velset;
    };
    const Case cases[] = {
        // 2 + 0.4 x 5 notes; 0.2 x 300 / wind + 50 / wind; 80 x (0.5 / 5 + 0.8)
        {"calm wind", 0.80f, 0, {0.4, 0.5, 0.2, 0.5}, 4, 137, 72},
        {"one phrase in five is longer", 0.80f, 0, {0.4, 0.1, 0.5, 0.2, 0.5}, 6, 137, 72},
        {"light wind can add a few ms", 0.70f, 0, {0.4, 0.5, 0.2, 0.1, 0.8, 0.5}, 4, 161, 72},
        {"gusts shorten the interval and change the length", 0.80f, 1,
         {0.4, 0.5, 0.2, 0.8, 0.95, 0.9, 0.5, 0.4, 0.2, 0.2}, 5, 53, 72},
        // 0.52f is not above 0.52: only the chance of step 4 is drawn.
        {"gusts at slider 52", 0.52f, 1, {0.4, 0.5, 0.2, 0.5, 0.5, 0.5}, 4, 211, 72},
        {"gusts at slider 53", 0.53f, 1, {0.4, 0.5, 0.2, 0.5, 0.5, 0.5, 0.4, 0.2, 0.2}, 4, 127, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.wspd = c.wspd;
        Module1.Gusty = c.gusty;
        EngineSet().ntset = 0;
        EngineSet().rthm = 0;
        std::vector<double> draws = {0.6, 0.5, 0.5, 0.5, 0.1};
        draws.insert(draws.end(), c.phrase.begin(), c.phrase.end());
        // No rhythm, no lull; the tick's single ring, again without a lull.
        for (double d : {0.9, 0.1, 0.5, 0.4, 0.5, 0.1})
            draws.push_back(d);
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        EXPECT_EQ(Engine.state().ntset, c.ntset);
        EXPECT_EQ(Engine.state().tmset, c.tmset);
        EXPECT_EQ(Engine.state().velset, c.velset);
        // The phrase waits for the next tick; this one still rings once.
        EXPECT_EQ(NotesSince(heard), (std::vector<Struck>{{113, 64, 0}, {113, 64, 17}}));
    }
}

TEST_F(EngineTest, EachPhraseNoteIsTimedAndVoicedFromThePhrase)
{
    struct Case {
        const char* name;
        int ntset, tmset, velset, vol, gusty;
        std::vector<double> draws; // after the prologue
        int period, velocity, velset_after, ntset_after;
    };
    const Case cases[] = {
        {"a note within the phrase", 4, 137, 72, 80, 0, {0.5, 0.3, 0.5, 0.5}, 137, 64, 64, 3},
        {"a short interval without gusts waits 0.85-1.85 of it", 4, 80, 72, 80, 0,
         {0.5, 0.35, 0.3, 0.5, 0.5}, 96, 64, 64, 3},
        {"a short interval with gusts waits 0.5-1.5 of it", 4, 80, 72, 80, 1, {0.5, 0.3, 0.5, 0.5}, 80, 64, 64, 3},
        {"above the volume without gusts: 0.8 of the running velocity", 4, 137, 110, 80, 0,
         {0.5, 0.6, 0.5, 0.5}, 137, 88, 88, 3},
        {"above the volume with gusts: the volume", 4, 137, 110, 80, 1, {0.5, 0.6, 0.5, 0.5}, 137, 80, 80, 3},
        {"never above 127", 4, 137, 170, 120, 0, {0.5, 0.9, 0.5, 0.5}, 137, 126, 126, 3},
        // A grace note: 10-89 ms to the next note, softer by 0.225-0.475 of the volume, and one
        // note more in the phrase.
        {"a grace note", 3, 137, 72, 80, 0, {0.5, 0.3, 0.1, 0.5, 0.5, 0.5}, 50, 36, 64, 3},
        {"a grace note below zero is struck as computed", 3, 137, 10, 120, 0,
         {0.5, 0.3, 0.1, 0.5, 0.5, 0.5}, 50, -33, 9, 3},
        {"the last but one may be softer", 2, 137, 72, 80, 0, {0.5, 0.3, 0.5, 0.2, 0.3, 0.5}, 137, 38, 64, 1},
        {"the last waits 1.2-5.2 times longer", 1, 137, 72, 80, 0, {0.5, 0.3, 0.5, 0.7, 0.5, 0.5}, 438, 64, 64, 0},
        {"a zero delay", 4, 137, 72, 80, 0, {0.5, 0.3, 0.5, 0.05}, 0, 64, 64, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineSet().ntset = c.ntset;
        EngineSet().tmset = c.tmset;
        EngineSet().velset = c.velset;
        Module1.vol = c.vol;
        Module1.Gusty = c.gusty;
        std::vector<double> draws = {0.6, 0.5, 0.5};
        draws.insert(draws.end(), c.draws.begin(), c.draws.end());
        for (double d : draws)
            random.push(d);
        const int before = random.draws();
        const std::size_t heard = sound.notes.size();
        plat::loop().dispatch([] { Engine.TimerChimePlay_Action(); });
        EXPECT_EQ(random.draws() - before, static_cast<int>(draws.size()));
        EXPECT_EQ(NotesSince(heard), (std::vector<Struck>{{113, 64, 0}, {113, 64, c.velocity}}));
        EXPECT_EQ(Period(), c.period);
        EXPECT_EQ(Engine.state().velset, c.velset_after);
        EXPECT_EQ(Engine.state().ntset, c.ntset_after);
    }
}

TEST_F(EngineTest, APhraseGoesBeforeARhythmAndARhythmBeforeASlowRun)
{
    EngineSet().ntset = 1;
    EngineSet().tmset = 137;
    EngineSet().velset = 72;
    EngineSet().rthm = 1;
    EngineSet().rvel = 70;
    EngineSet().rtim = 1000;
    EngineSet().rn = 1;
    EngineSet().rn2 = 3;
    EngineSet().slowset = 2;

    Tick({0.6, 0.5, 0.5, 0.5, 0.3, 0.5, 0.7, 0.5, 0.5}); // the phrase's last note
    EXPECT_EQ(struck.back(), (Struck{113, 64, 64}));
    EXPECT_EQ(Period(), 438);

    Tick({0.6, 0.5, 0.5, 0.5, 0.8, 0.35, 0.5}); // a rhythm strike of chime rn
    EXPECT_EQ(struck.back(), (Struck{9, 62, 63}));
    EXPECT_EQ(Period(), 1000);
    EXPECT_EQ(Engine.state().rthm, 0);

    Tick({0.6, 0.5, 0.5, 0.5, 0.5, 0.5, 0.4}); // a slow strike
    EXPECT_EQ(struck.back(), (Struck{113, 64, 29}));
    EXPECT_EQ(Period(), 7499);
    EXPECT_EQ(Engine.state().slowset, 1);
}

} // namespace
