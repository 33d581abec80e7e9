// Ringing a gust from either chime picture, and the light chase over the preset buttons that ends
// the gust.
#include "presets_fixture.h"

namespace {

class PresetsRingGust : public PresetsTest {
protected:
    // Chooses forest chimes, starts play and shows the large form. The notes are cleared so each
    // test counts only what the gust itself plays.
    void SetUp() override
    {
        PresetsTest::SetUp();
        Applet1->ForestChimes();
        Applet1->StartChimePlay();
        Applet1->ApplyLargeForm();
        sound.notes.clear();
    }
    // One firing of the chase's timer.
    static void NextChaseStep() { Advance(90); }
};

TEST_F(PresetsRingGust, AClickOnTheLargeChimeRingsAGustTenMillisecondsLater)
{
    // The three 0.5 draws yield the ntset and tmset worked out in the comments below. velset takes
    // 0.9 of volume 75, truncated to 67.
    random.push({0.5, 0.5, 0.5});
    Click(Applet1->RingChime());

    EXPECT_EQ(Module1.wspd, 1.0f);
    // flasher 2 is the count before the chase's first step; Timer2's first firing takes it to 3.
    EXPECT_EQ(Module1.flasher, 2);
    EXPECT_EQ(Engine.state().ntset, 14);  // 0.5 x 15 + 7
    EXPECT_EQ(Engine.state().tmset, 120); // 0.5 x 180 + 30
    EXPECT_EQ(Engine.state().velset, 67); // 75 x 0.9
    EXPECT_EQ(Engine.state().rthm, 0);
    EXPECT_EQ(Engine.state().slowset, 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(EngineTimer().Period(), 10);
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeRed());
    EXPECT_EQ(Applet1->Timer2().Mode(), 2);
    EXPECT_EQ(Applet1->captured(), nullptr) << "the press is not tracked further";

    // The gust's first strike is due exactly 10 ms after the click: at 9 ms nothing has sounded,
    // at 10 ms one note has.
    Advance(9);
    EXPECT_TRUE(StrikesSince().empty());
    Advance(1);
    ASSERT_EQ(StrikesSince().size(), 1u);
    EXPECT_EQ(StrikesSince()[0].instrument, 15) << "a chime of forest chimes";
}

TEST_F(PresetsRingGust, TheChaseLightsTheButtonsByNumberAndLeavesTheCurrentPresetLit)
{
    struct Step {
        int flasher;
        std::vector<int> lit;
        bool icon;
    };
    // The current preset is forest chimes (7): the chase never unlights it.
    const Step steps[] = {
        {3, {3, 7}, true},   {4, {4, 7}, false},  {5, {5, 7}, true},   {6, {6, 7}, false},
        {7, {7}, true},      {8, {7, 8}, false},  {9, {7, 9}, true},   {10, {7, 10}, false},
        {11, {7, 11}, true}, {13, {7, 13}, false}, {15, {7, 15}, true}, {16, {7, 16}, false},
    };
    // Sets a wind of 64, distinct from the setup's 76, so the wind restored when the chase ends
    // can be told apart.
    Applet1->Slider2().set_value(64);
    Click(Applet1->RingChime());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.flasher);
        // Each call is one 90 ms Timer2 firing. SmllColorChm's visibility alternates: it is shown
        // on odd firings and hidden on even ones.
        NextChaseStep();
        EXPECT_EQ(Module1.flasher, s.flasher);
        EXPECT_EQ(LitPresetButtons(), s.lit);
        EXPECT_EQ(Applet1->SmllColorChm().Visible(), s.icon);
        EXPECT_EQ(Module1.wspd, 1.0f) << "the gust holds until the chase ends";
    }
    NextChaseStep(); // the thirteenth firing ends the gust
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_EQ(LitPresetButtons(), std::vector<int>{7});
    EXPECT_TRUE(Applet1->SmllColorChm().Visible());
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeBlue());
    // The user's wind comes back as 64 divided by 100.
    EXPECT_EQ(Module1.wspd, 0.64f);
    EXPECT_EQ(Applet1->Timer2().Mode(), 0);
}

TEST_F(PresetsRingGust, WithAnOwnSetOrNoPresetYetTheChaseEndsWithEveryPresetButtonUnlit)
{
    for (int button : {12, 0}) {
        SCOPED_TRACE(button);
        Module1.button = button;
        // Leaves button 3 lit and 7 at its up picture, so any button left lit after the chase
        // would show in the check.
        Applet1->BevelButton3().set_icon(BevelButtonIcon()); // as IconSet shows "none chosen yet"
        Applet1->BevelButton7().set_icon(BevelButtonIconUp());
        Click(Applet1->RingChime());
        for (int firing = 0; firing < 13; ++firing)
            NextChaseStep();
        EXPECT_TRUE(LitPresetButtons().empty());
        EXPECT_EQ(Module1.flasher, 0);
    }
}

TEST_F(PresetsRingGust, AClickDuringTheChaseStartsItAgainFromTheFirstButton)
{
    Click(Applet1->RingChime());
    for (int firing = 0; firing < 5; ++firing)
        NextChaseStep();
    EXPECT_EQ(Module1.flasher, 7);
    Click(Applet1->RingChime());
    NextChaseStep();
    EXPECT_EQ(Module1.flasher, 3);
    EXPECT_EQ(LitPresetButtons(), (std::vector<int>{3, 7}));
}

TEST_F(PresetsRingGust, WithAnEmptySetAClickChangesNothingButTheHoverStillShows)
{
    Module1.addchime = 0;
    // Counts the draws beforehand, because a ring on an empty set must take no random draw at all.
    const int draws = random.draws();
    Click(Applet1->RingChime());
    Click(Applet1->CanvasRingSmallChime());
    EXPECT_EQ(Module1.wspd, 0.76f);
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_EQ(Applet1->Timer2().Mode(), 0);
    EXPECT_NE(Applet1->SmllColorChm().Backdrop(), smllChimeRed());
    EXPECT_EQ(random.draws(), draws);

    // Hovering still lifts the coloured chime and sets the pointing cursor. Moving away hides it
    // again.
    PointAt(Applet1->RingChime());
    EXPECT_TRUE(Applet1->ColorChime().Visible());
    EXPECT_EQ(Applet1->cursor(), plat::Cursor::PointingFinger);
    PointAway(*Applet1);
    EXPECT_FALSE(Applet1->ColorChime().Visible());
    EXPECT_EQ(Applet1->RingChime().MouseCursor(), plat::Cursor::Standard);
}

TEST_F(PresetsRingGust, AGustRungWhilePausedResumesPlayAndClearsThePause)
{
    Module1.Pause = 1;
    EngineTimer().set_mode(0);
    Applet1->PauseText().set_visible(true);
    userwin->PauseText().set_visible(true);

    Click(Applet1->RingChime());

    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_FALSE(Applet1->PauseText().Visible());
    EXPECT_FALSE(Applet1->PauseText2().Visible());
    EXPECT_FALSE(userwin->PauseText().Visible());
    // The chimes ring and no notice shows, so the menu must offer Pause, not Resume.
    EXPECT_EQ(Module1.Pause, 0);
}

TEST_F(PresetsRingGust, TheSmallChimeHoversOnlyInTheSmallFormButRingsAGustInEither)
{
    // In the large form, hovering the small canvas changes neither its picture nor the cursor, yet
    // the click still rings a gust.
    PointAt(Applet1->CanvasRingSmallChime());
    EXPECT_EQ(Applet1->CanvasRingSmallChime().Backdrop(), nullptr);
    EXPECT_EQ(Applet1->cursor(), plat::Cursor::Standard);
    Click(Applet1->CanvasRingSmallChime());
    EXPECT_EQ(Module1.flasher, 2);
    PointAway(*Applet1);
    // Lets the first chase run its thirteen firings out before switching to the small form.
    for (int firing = 0; firing < 13; ++firing)
        NextChaseStep();

    Applet1->ApplySmallForm();
    PointAt(Applet1->CanvasRingSmallChime());
    EXPECT_EQ(Applet1->CanvasRingSmallChime().Backdrop(), ChimesColorSmall());
    EXPECT_EQ(Applet1->cursor(), plat::Cursor::PointingFinger);
    Click(Applet1->CanvasRingSmallChime());
    EXPECT_EQ(Module1.flasher, 2);
    EXPECT_EQ(Applet1->SmllColorChm().Backdrop(), smllChimeRed());
    PointAway(*Applet1);
    // Leaving the canvas in the small form swaps in the mono picture.
    EXPECT_EQ(Applet1->CanvasRingSmallChime().Backdrop(), ChimesMonoSmall());
}

TEST_F(PresetsRingGust, APresetChosenDuringTheChaseKeepsTheWindTheUserSet)
{
    Click(Applet1->RingChime());
    NextChaseStep();
    Click(Applet1->BevelButton4());
    // The preset chosen mid-chase keeps both wind sliders at the setup's 76. The wind then returns
    // to 0.76, not 1.0, once the chase has ended.
    EXPECT_EQ(Applet1->Slider2().Value(), 76);
    EXPECT_EQ(Applet1->SliderW().Value(), 76);
    for (int firing = 0; firing < 12; ++firing)
        NextChaseStep();
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_EQ(Module1.wspd, 0.76f);
}

TEST_F(PresetsRingGust, TheEditorButtonStopsTheChaseWhereItIsAndEndsTheGust)
{
    Click(Applet1->RingChime());
    // Four firings have lit 3, 4, 5 and then 6. The editor button stops Timer2 with 6 still lit
    // beside the current preset 7, and the wind falls back to 0.76.
    for (int firing = 0; firing < 4; ++firing)
        NextChaseStep(); // deep wood (6) lit last
    Click(Applet1->BevelButton14());
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_EQ(Applet1->Timer2().Mode(), 0);
    EXPECT_EQ(LitPresetButtons(), (std::vector<int>{6, 7}));
    EXPECT_EQ(userwin->Slider2().Value(), 76);
    EXPECT_EQ(Module1.wspd, 0.76f);
    NextChaseStep();
    EXPECT_EQ(LitPresetButtons(), (std::vector<int>{6, 7})) << "no chase step runs any more";
}

} // namespace
