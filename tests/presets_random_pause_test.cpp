// The pause before a random switch: what its end does to play, that a pause the user chose holds
// through it, and the switch to one of the chosen presets.
#include "presets_fixture.h"
#include "engine_seam.h"

#include "playback/chime_engine.h"

namespace {

class PresetsRandomPause : public PresetsTest {
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        Applet1->WarmWinds();
        Applet1->StartChimePlay();
        Applet1->ApplyLargeForm();
        Module1.RandomOn = 1;
        Module1.RandomPeriod = 50;
    }
    // What the engine does at a lull once a switch is due: it stops and arms the pause timer.
    static void EngineStartsTheSwitchPause(int ms)
    {
        EngineTimer().set_mode(0);
        Applet1->RandomChangePauser().set_mode(1);
        Applet1->RandomChangePauser().set_period(ms);
    }
};

TEST_F(PresetsRandomPause, WithNothingChosenTheSetPlaysOnAndTheEngineRunsAgain)
{
    EngineSet().rthm = 3, EngineSet().ntset = 2;
    EngineTimer().set_period(500);
    EngineStartsTheSwitchPause(3000);
    Advance(3000);
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(Engine.state().rthm, 0);
    EXPECT_EQ(Engine.state().ntset, 0);
    EXPECT_EQ(Module1.button, 3);
    EXPECT_EQ(Module1.chimenamestore, "warm winds");
}

TEST_F(PresetsRandomPause, APauseTheUserChoseHoldsThroughTheEndOfTheSwitchPause)
{
    for (int i = 0; i <= 11; ++i)
        Module1.RndmPresets(i) = 1;
    EngineStartsTheSwitchPause(4000);
    // The Pause command: the engine stops and the notices show.
    plat::app().menu_command("ControlsPause");
    ASSERT_EQ(Module1.Pause, 1);
    const std::size_t heard = sound.notes.size();

    Advance(20000);

    EXPECT_EQ(Module1.Pause, 1);
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_TRUE(Applet1->PauseText().Visible());
    EXPECT_TRUE(StrikesSince(heard).empty());
    EXPECT_EQ(Module1.button, 3) << "no switch behind the pause";
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
}

TEST_F(PresetsRandomPause, ASwitchAPauseHeldBackHappensAtTheFirstLullAfterResume)
{
    Module1.RndmPresets(2) = 1; // crystal
    Module1.RandomPeriod2 = 10;
    EngineSet().randomcounter = 11;
    // A due lull: the engine stops and the switch pause of int(0.5 x 10000 + 3000) ms begins.
    random.push({0.5, 0.5, 0.5, 0.5});
    Engine.LullStep(0);
    ASSERT_EQ(Applet1->RandomChangePauser().Mode(), 1);
    plat::app().menu_command("ControlsPause");
    Advance(8000);
    ASSERT_EQ(Module1.button, 3) << "no switch behind the pause";

    plat::app().menu_command("ControlsPause"); // Resume
    ASSERT_EQ(Module1.Pause, 0);
    random.push({0.0, 0.5, 0.5, 0.5});
    Engine.LullStep(0);
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 1) << "the switch is still due";
    EXPECT_EQ(Applet1->RandomChangePauser().Period(), 3000);

    random.push({0.5, 2.5 / 12});
    Advance(3000);
    EXPECT_EQ(Module1.button, 8);
    EXPECT_EQ(EngineTimer().Mode(), 2);
}

TEST_F(PresetsRandomPause, SwitchingRandomPlayOffResumesAStoppedEngineUnlessPausedOrEmpty)
{
    struct Case {
        int pause, chimes;
        int engine_mode;
    };
    for (auto [pause, chimes, engine_mode] : {Case{0, 12, 2}, Case{1, 12, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(pause * 100 + chimes);
        RandomWin->RandomOnOff().set_value(true);
        EngineStartsTheSwitchPause(5000);
        Module1.Pause = pause;
        Module1.addchime = chimes;
        RandomWin->RandomOnOff().set_value(false);
        EXPECT_EQ(Module1.RandomOn, 0);
        EXPECT_EQ(Applet1->RandomChangePauser().Mode(), 0);
        EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIconUp());
        EXPECT_EQ(EngineTimer().Mode(), engine_mode);
    }
}

TEST_F(PresetsRandomPause, TheSwitchTakesAChosenPresetThroughTheRandomPlayOrder)
{
    // Entry k of the settings window's boxes and the button of the preset it stands for.
    const int button_of_entry[12] = {3, 4, 8, 5, 7, 16, 13, 10, 11, 6, 9, 15};
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        for (int i = 0; i <= 12; ++i)
            Module1.RndmPresets(i) = i == k ? 1 : 0;
        Module1.button = 12; // an own set plays: every chosen preset may be taken
        Applet1->ApplySmallForm();
        random.push({0.0, (k + 0.5) / 12});
        EngineStartsTheSwitchPause(3000);

        Advance(3000);

        EXPECT_EQ(Module1.button, button_of_entry[k]);
        EXPECT_EQ(Module1.RandomPeriod2, 50);
        EXPECT_EQ(Applet1->StaticTextName().Text(), Module1.chimenamestore);
        EXPECT_EQ(Applet1->PresetButton(button_of_entry[k])->Caption(), Module1.chimenamestore);
        EXPECT_EQ(EngineTimer().Mode(), 2);
        Applet1->ApplyLargeForm();
    }
}

TEST_F(PresetsRandomPause, ThePresetNowPlayingIsNeverTakenAndTheTriesRunOut)
{
    Module1.RndmPresets(0) = 1; // warm winds, which plays
    random.push(0.5);           // the next period: 1.1 x 50
    const int draws = random.draws();
    EngineStartsTheSwitchPause(3000);
    EngineTimer().set_period(60000);
    Advance(3000);
    EXPECT_EQ(random.draws() - draws, 1 + 251);
    EXPECT_EQ(Module1.button, 3);
    EXPECT_EQ(Module1.RandomPeriod2, 55);
    EXPECT_EQ(EngineTimer().Mode(), 2);
}

} // namespace
