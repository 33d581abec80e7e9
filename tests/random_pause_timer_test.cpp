// The hand-over between the engine and random switching: the engine stops at a due lull and arms
// the pause timer for 3 to 13 seconds; when the pause ends, the next set plays.
#include "engine_fixture.h"
#include "engine_seam.h"

namespace {

using RandomPauseTimer = EngineTest;

// The prologue strikes chime 2 where a step uses it.
#define PROLOGUE 0.6, 0.5, 0.5
// Decision step: no lull, no phrase, no rhythm, then the lull of step 4.
#define TO_LULL 0.5, 0.9, 0.9, 0.99
// A lull at wind 0.8 without slow run: int(17500 x 0.6 / 3.4) = 3087 ms.
#define LULL_3087 0.5, 0.5, 0.5

TEST_F(RandomPauseTimer, ADueLullPausesThreeToThirteenSecondsThenTheChosenPresetPlays)
{
    struct Case {
        double r;
        int pause_ms;
    };
    for (auto [r, pause_ms] : {Case{0.0, 3000}, Case{0.5, 8000}, Case{0.99999, 12999}}) {
        SCOPED_TRACE(pause_ms);
        FreshEngine();
        WithWindows();
        Module1.RandomOn = 1;
        Module1.RandomPeriod = 50;
        Module1.RandomPeriod2 = 10;
        EngineSet().randomcounter = 10;
        Module1.RndmPresets(2) = 1; // crystal
        EngineTimer().set_mode(2);
        EngineTimer().set_period(100);
        for (double d : {PROLOGUE, TO_LULL, r, LULL_3087})
            random.push(d);
        plat::loop().advance(100);
        ASSERT_EQ(EngineTimer().Mode(), 0);
        EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 1);
        EXPECT_EQ(Applet1->RandomChangePauser().Period(), pause_ms);

        // The switch: the next period at 1.1 x 50, crystal drawn, then its fresh phrase's draws.
        for (double d : {0.5, 2.5 / 12})
            random.push(d);
        plat::loop().advance(pause_ms - 1);
        EXPECT_EQ(Module1.button, 0) << "nothing changes before the pause ends";
        EXPECT_EQ(EngineTimer().Mode(), 0);
        plat::loop().advance(1);
        EXPECT_EQ(Module1.button, 8);
        EXPECT_EQ(Module1.RandomPeriod2, 55);
        EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
        EXPECT_EQ(EngineTimer().Mode(), 2);

        const std::size_t heard = sound.notes.size();
        plat::loop().advance(100);
        std::vector<Struck> strikes;
        for (const Struck& s : NotesSince(heard))
            if (s.velocity > 0)
                strikes.push_back(s);
        ASSERT_FALSE(strikes.empty()) << "the new set rings 100 ms after the switch";
        EXPECT_EQ(strikes.front().instrument, 99);
        EngineTimer().set_mode(0);
    }
}

} // namespace
