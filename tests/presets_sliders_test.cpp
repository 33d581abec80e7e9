// Volume, wind and gusts: the sliders and the Gusty box of the presets window, their mirrors in
// the small form and in the editor, and the hand-over to the editor and to the random play settings.
#include "presets_fixture.h"
#include "engine_seam.h"

namespace {

// Each test starts from the base fixture's fresh program, then loads the warm winds preset and
// applies the large form, in that order, so the sliders start out holding that preset's values.
class PresetsSliders : public PresetsTest {
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        Applet1->WarmWinds();
        Applet1->ApplyLargeForm();
    }
};

// Every whole wind from 42 to 110 gets one round of BevelButton4, BevelButton11, BevelButton4, and
// is then read back from the large slider, the small slider and Module1.wspd.
TEST_F(PresetsSliders, TheWindSettingDoesNotCreepWhenPresetsResumePlay)
{
    // Every wind the slider can hold comes back as itself, however often play is resumed.
    for (int wind = 42; wind <= 110; ++wind) {
        SCOPED_TRACE(wind);
        Applet1->Slider2().set_value(wind);
        Click(Applet1->BevelButton4());
        Click(Applet1->BevelButton11());
        Click(Applet1->BevelButton4());
        EXPECT_EQ(Applet1->Slider2().Value(), wind);
        EXPECT_EQ(Applet1->SliderW().Value(), wind);
        // The expected value divides in double and then narrows to float, so the test needs exact
        // float equality; 73 must give float(0.73).
        EXPECT_EQ(Module1.wspd, static_cast<float>(wind / 100.0));
    }
}

TEST_F(PresetsSliders, TheEditorsWindSliderGetsTheWindTheUserSet)
{
    Applet1->Slider2().set_value(73);
    Click(Applet1->BevelButton14());
    EXPECT_EQ(userwin->Slider2().Value(), 73);
    EXPECT_EQ(Module1.wspd, 0.73f);
}

TEST_F(PresetsSliders, TheVolumeSliderSetsTheVolumeAndStartsAFreshPhrase)
{
    // The comma operator sets all three fields in one statement; they are nonzero so that the
    // resets to 0 below can be seen.
    EngineSet().rthm = 3, EngineSet().ntset = 2, EngineSet().slowset = 5;
    // The timer starts in mode 0 here, so a mode of 2 with a period of 100 afterwards can only
    // come from the slider's change.
    EngineTimer().set_mode(0);
    Applet1->Slider1().set_value(100);
    EXPECT_EQ(Module1.vol, 100);
    EXPECT_EQ(Engine.state().rthm, 0);
    // Only "greater than 0" is checked, because no random draws are scripted for this phrase.
    EXPECT_GT(Engine.state().ntset, 0) << "a fresh phrase";
    EXPECT_EQ(Engine.state().slowset, 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(EngineTimer().Period(), 100);
}

TEST_F(PresetsSliders, TheVolumeSliderBeforeTheHandOverStoresTheVolumeAndStartsNothing)
{
    // StartRunning = 1 stands for the time before the hand-over; the unchanged draw count below
    // shows that no phrase was drawn.
    Module1.StartRunning = 1;
    EngineTimer().set_mode(0);
    EngineSet().rthm = 3, EngineSet().ntset = 2, EngineSet().slowset = 5;
    const int draws = random.draws();
    Applet1->Slider1().set_value(40);
    EXPECT_EQ(Module1.vol, 40);
    EXPECT_EQ(Engine.state().rthm, 0);
    EXPECT_EQ(Engine.state().ntset, 0);
    EXPECT_EQ(Engine.state().slowset, 0);
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(random.draws(), draws);
}

// Worked cases: 76 to 77 at 0.76 rises, and tmset is int(50 / 0.76) = int(65.8) = 65. 77 to 76
// falls. During a gust at 1.0, 100 gives 1.00, which is no rise, while 101 gives 1.01, which is,
// and tmset is 50 / 1.0 = 50.
TEST_F(PresetsSliders, OnlyARisingWindStartsAFreshPhraseDrawnFromTheOldWind)
{
    struct Case {
        float wind_in_force;
        int from, to;
        bool fresh_phrase;
        int tmset; // with r = 0: int(50 / the wind in force)
    };
    const Case cases[] = {
        {0.76f, 76, 77, true, 65},  // 50 / 0.76 and not 50 / 0.77
        {0.77f, 77, 76, false, 0},
        {1.0f, 76, 100, false, 0},  // a rung gust: only a wind above 100 is a rise
        {1.0f, 76, 101, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // The starting wind is set with StartRunning = 1, so that setting it starts nothing;
        // StartRunning is cleared only after that.
        Module1.StartRunning = 1;
        Applet1->Slider2().set_value(c.from);
        Module1.StartRunning = 0;
        // This overwrites the wind the slider just set, to model a wind in force that differs from
        // the slider, such as a gust.
        Module1.wspd = c.wind_in_force;
        EngineSet().ntset = 6, EngineSet().rthm = 3, EngineSet().slowset = 5, EngineSet().tmset = 0;
        EngineTimer().set_mode(0);
        EngineTimer().set_period(1500);
        // Three zero draws are scripted, which supply the r = 0 that the tmset column assumes.
        random.push({0, 0, 0});
        // This count lets the no-phrase branch prove that none of the scripted draws was taken.
        const int draws = random.draws();

        Applet1->Slider2().set_value(c.to);

        EXPECT_EQ(Module1.wspd, static_cast<float>(c.to / 100.0));
        EXPECT_EQ(Engine.state().rthm, 0);
        if (c.fresh_phrase) {
            EXPECT_EQ(Engine.state().ntset, 4);
            EXPECT_EQ(Engine.state().tmset, c.tmset);
            EXPECT_EQ(Engine.state().slowset, 0);
            EXPECT_EQ(EngineTimer().Mode(), 2);
            EXPECT_EQ(EngineTimer().Period(), 100);
        } else {
            EXPECT_EQ(Engine.state().ntset, 0);
            EXPECT_EQ(Engine.state().slowset, 5);
            EXPECT_EQ(EngineTimer().Mode(), 0);
            EXPECT_EQ(EngineTimer().Period(), 1500);
            EXPECT_EQ(random.draws(), draws);
        }
    }
}

TEST_F(PresetsSliders, TheSmallSlidersActExactlyLikeTheLargeOnes)
{
    Applet1->ApplySmallForm();
    Applet1->SliderV().set_value(100);
    Applet1->SliderW().set_value(90);
    EXPECT_EQ(Applet1->Slider1().Value(), 100);
    EXPECT_EQ(Module1.vol, 100);
    EXPECT_EQ(Applet1->Slider2().Value(), 90);
    EXPECT_EQ(Module1.wspd, 0.9f);
}

TEST_F(PresetsSliders, TheTwoGustyBoxesCopyEachOtherAndSetGusty)
{
    Click(Applet1->Check1());
    EXPECT_TRUE(userwin->Check1().Value());
    EXPECT_EQ(Module1.Gusty, 1);
    Click(Applet1->Check1());
    EXPECT_FALSE(userwin->Check1().Value());
    EXPECT_EQ(Module1.Gusty, 0);
    userwin->Check1().set_value(true);
    EXPECT_TRUE(Applet1->Check1().Value());
    EXPECT_EQ(Module1.Gusty, 1);
}

TEST_F(PresetsSliders, MakeYourOwnChimesHandsOverToTheEditorOnItsFirstModeAndChimeType)
{
    Module1.vol = 95;
    Applet1->Slider2().set_value(81);
    Module1.autochimeflag = 0;
    Module1.transpose = 67;
    Module1.modetype = 4;
    // Both editor lists start off index 0, so their reset to 0 on the hand-over is visible.
    userwin->ListBox3().set_list_index(3);
    userwin->ListBox1().set_list_index(5);

    Click(Applet1->BevelButton14());

    EXPECT_FALSE(Applet1->Visible());
    EXPECT_TRUE(userwin->Visible());
    EXPECT_EQ(userwin->Slider1().Value(), 95);
    EXPECT_EQ(userwin->Slider2().Value(), 81);
    EXPECT_EQ(userwin->ListBox3().ListIndex(), 0);
    EXPECT_EQ(userwin->ListBox1().ListIndex(), 0);
    EXPECT_EQ(Module1.transpose, 60);
    EXPECT_EQ(Module1.modetype, 1);
    EXPECT_EQ(Module1.WindowFlag, 1);
}

// With autochimeflag 1, modetype 3 is expected at ListBox3 index 2 and chimetype 4 at ListBox1
// index 4, and transpose and modetype are kept rather than reset to 60 and 1.
TEST_F(PresetsSliders, MakeYourOwnChimesWithASetweaverSetOpensOnItsModeAndChimeType)
{
    Module1.autochimeflag = 1;
    Module1.modetype = 3;
    Module1.chimetype = 4;
    Module1.transpose = 67;
    Click(Applet1->BevelButton14());
    EXPECT_EQ(userwin->ListBox3().ListIndex(), 2);
    EXPECT_EQ(userwin->ListBox1().ListIndex(), 4);
    EXPECT_EQ(Module1.transpose, 67);
    EXPECT_EQ(Module1.modetype, 3);
}

// Entry 2 is 1 and checks its box. Box 7 was checked earlier and stays checked although its entry
// is 0. Entry 12 is 0 and its box stays clear. RandomOnOff follows Module1.RandomOn on each click.
TEST_F(PresetsSliders, TheRandomPlayButtonShowsTheSettingsAndOnlyEverChecksBoxes)
{
    Module1.RandomOn = 0;
    Module1.RndmPresets(2) = 1;
    Module1.RndmPresets(12) = 0;
    RandomWin->RndmCheck(7).set_value(true); // checked by the user earlier; its entry is not 1
    Module1.RndmPresets(7) = 0;

    Click(Applet1->RandomButton());

    EXPECT_TRUE(RandomWin->Visible());
    EXPECT_FALSE(RandomWin->RandomOnOff().Value());
    EXPECT_TRUE(RandomWin->RndmCheck(2).Value());
    EXPECT_TRUE(RandomWin->RndmCheck(7).Value());
    EXPECT_FALSE(RandomWin->RndmCheck(12).Value());

    Module1.RandomOn = 1;
    Click(Applet1->RandomButton());
    EXPECT_TRUE(RandomWin->RandomOnOff().Value());
    EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIcon());
}

} // namespace
