// The play-control routines the other windows call: silencing the set, restarting with a fresh
// phrase, and resuming play with the sliders in line.
#include "presets_fixture.h"
#include "engine_seam.h"

#include "core/wind.h"

namespace {

// Adds nothing to PresetsTest. Each test starts after start-up with volume 75, wind 0.76, both
// small sliders copied, and sound.notes empty.
class PresetsPlayControl : public PresetsTest {};

TEST_F(PresetsPlayControl, TurnOffOldNotesEndsEachChimeOnItsOwnInstrumentAndUnlightsEverySetButton)
{
    // Three chimes, each a pitch in charr and an instrument in ptch. Heard is ordered instrument,
    // pitch, velocity, so charr(0)=60 with ptch(0)=12 is expected to come back as {12, 60, 0}.
    Module1.addchime = 3;
    Module1.charr(0) = 60, Module1.ptch(0) = 12;
    Module1.charr(1) = 15488, Module1.ptch(1) = 99; // a fractional pitch goes out unchanged
    Module1.charr(2) = 72, Module1.ptch(2) = 13;
    // A non-zero rthm, so the reset to 0 can be observed.
    EngineSet().rthm = 4;
    // Lights two set buttons with different pictures, and the Random button too. Every set button
    // must return to BevelButtonIconUp, while RandomButton keeps its picture.
    Applet1->BevelButton8().set_icon(BevelButtonIcon());
    Applet1->BevelButton14().set_icon(BevelButtonIcon2());
    Applet1->RandomButton().set_icon(BevelButtonIcon());

    Applet1->TurnOffOldNotes();

    EXPECT_EQ(NotesSince(), (std::vector<Heard>{{12, 60, 0}, {99, 15488, 0}, {13, 72, 0}}));
    EXPECT_EQ(Engine.state().rthm, 0);
    // Unlike PresetButtons(), this list includes 14, the editor button.
    for (int n : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16})
        EXPECT_EQ(Applet1->get<plat::BevelButton>("BevelButton" + std::to_string(n)).Icon(), BevelButtonIconUp())
            << "BevelButton" << n;
    EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIcon()) << "the Random Play button keeps its picture";
    EXPECT_EQ(EngineTimer().Mode(), 0) << "the engine timer is not touched";
}

TEST_F(PresetsPlayControl, TurnOffOldNotesWithAnEmptySetPlaysNothingButStillResets)
{
    // With addchime at 0 no note goes out, but the rthm and icon resets must still happen.
    // LitPresetButtons() counts only buttons showing BevelButtonIcon.
    Module1.addchime = 0;
    EngineSet().rthm = 2;
    Applet1->BevelButton5().set_icon(BevelButtonIcon());
    Applet1->TurnOffOldNotes();
    EXPECT_TRUE(NotesSince().empty());
    EXPECT_EQ(Engine.state().rthm, 0);
    EXPECT_TRUE(LitPresetButtons().empty());
}

// One case: three queued draws and the volume and wind go in; the engine's ntset, tmset and velset
// are expected out.
struct Phrase {
    double r1, r2, r3;
    int vol;
    float wspd;
    int ntset, tmset, velset;
};

TEST_F(PresetsPlayControl, StartWoutSilenceDrawsAFreshPhraseAndRunsTheEngine100MsAhead)
{
    // Three fresh draws in order: the phrase length, its base interval from the wind, its velocity.
    const Phrase cases[] = {
        {0, 0, 0, 75, 0.76f, 4, 65, 60},
        {0, 0, 0, 75, 1.0f, 4, 50, 60},
        {0.99, 0.5, 0.999, 120, 0.42f, 9, 476, 119},
        {0.5, 0.25, 0.5, 30, 1.1f, 7, 113, 27},
    };
    for (const Phrase& c : cases) {
        SCOPED_TRACE(c.r1);
        Module1.vol = c.vol;
        Module1.wspd = c.wspd;
        // Starts from a paused, slowed state with all three pause notices showing, so the test can
        // see StartWoutSilence clear every one of them.
        Module1.Pause = 1;
        EngineSet().slowset = 3, EngineSet().time = 400, EngineSet().rthm = 2;
        EngineTimer().set_period(2000);
        Applet1->PauseText().set_visible(true);
        Applet1->PauseText2().set_visible(true);
        userwin->PauseText().set_visible(true);
        // Queues this case's three draws. The count is taken beforehand so that only the call's
        // own draws are measured.
        random.push({c.r1, c.r2, c.r3});
        const int draws = random.draws();

        Applet1->StartWoutSilence();

        EXPECT_EQ(random.draws() - draws, 3);
        EXPECT_EQ(Engine.state().ntset, c.ntset);
        EXPECT_EQ(Engine.state().tmset, c.tmset);
        EXPECT_EQ(Engine.state().velset, c.velset);
        EXPECT_EQ(Engine.state().slowset, 0);
        EXPECT_EQ(Engine.state().time, 0);
        EXPECT_EQ(Engine.state().rthm, 0);
        EXPECT_EQ(Module1.Pause, 0);
        // Mode 2 with a 100 ms period replaces the 2000 ms set before the call. The first two
        // cases differ only in wind, and that alone moves tmset from 65 to 50.
        EXPECT_EQ(EngineTimer().Mode(), 2);
        EXPECT_EQ(EngineTimer().Period(), 100);
        EXPECT_FALSE(Applet1->PauseText().Visible());
        EXPECT_FALSE(Applet1->PauseText2().Visible());
        EXPECT_FALSE(userwin->PauseText().Visible());
    }
}

TEST_F(PresetsPlayControl, TheFreshPhrasesFirstNoteSoundsAHundredMillisecondsLater)
{
    Applet1->WarmWinds();
    // Drops whatever WarmWinds itself sent, so only notes fired by the engine timer are counted.
    sound.notes.clear();
    Advance(99);
    EXPECT_TRUE(StrikesSince().empty());
    Advance(1);
    ASSERT_FALSE(StrikesSince().empty());
    EXPECT_EQ(StrikesSince().front().instrument, 12) << "a chime of warm winds";
}

TEST_F(PresetsPlayControl, StartWoutSilenceDuringStartUpLeavesEverythingAsItWas)
{
    // StartRunning at 1 marks start-up as still running. The call must then draw nothing and leave
    // the pause, the engine values, the timer and the notice as they were.
    Module1.StartRunning = 1;
    Module1.Pause = 1;
    EngineSet().ntset = 5, EngineSet().tmset = 123, EngineSet().velset = 44, EngineSet().slowset = 2;
    EngineTimer().set_period(777);
    Applet1->PauseText().set_visible(true);

    Applet1->StartWoutSilence();

    EXPECT_EQ(random.draws(), 0);
    EXPECT_EQ(Module1.Pause, 1);
    EXPECT_EQ(Engine.state().ntset, 5);
    EXPECT_EQ(Engine.state().tmset, 123);
    EXPECT_EQ(Engine.state().velset, 44);
    EXPECT_EQ(Engine.state().slowset, 2);
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(EngineTimer().Period(), 777);
    EXPECT_TRUE(Applet1->PauseText().Visible());
}

TEST_F(PresetsPlayControl, StartChimePlayResumesPlayWithTheEnginesPeriodAsItWas)
{
    Module1.Pause = 1;
    EngineTimer().set_period(777);
    Applet1->PauseText().set_visible(true);
    Applet1->PauseText2().set_visible(true);
    userwin->PauseText().set_visible(true);

    Applet1->StartChimePlay();

    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    // StartChimePlay restarts the timer but keeps its 777 ms period, where StartWoutSilence forces
    // 100.
    EXPECT_EQ(EngineTimer().Period(), 777);
    EXPECT_FALSE(Applet1->PauseText().Visible());
    EXPECT_FALSE(Applet1->PauseText2().Visible());
    EXPECT_TRUE(userwin->PauseText().Visible()) << "the editor's notice is not StartChimePlay's";
}

TEST_F(PresetsPlayControl, StartChimePlayBringsAllFourSlidersInLineWithVolumeAndWind)
{
    Module1.vol = 90;
    userwin->Slider2().set_value(43); // the editor's wind, which the presets slider takes back
    Applet1->StartChimePlay();
    EXPECT_EQ(Applet1->Slider1().Value(), 90);
    EXPECT_EQ(Applet1->SliderV().Value(), 90);
    EXPECT_EQ(Applet1->Slider2().Value(), 43);
    EXPECT_EQ(Applet1->SliderW().Value(), 43);
    EXPECT_EQ(Module1.vol, 90);
    // The wind in force follows the slider value divided by 100, so 43 gives 0.43.
    EXPECT_EQ(Module1.wspd, 0.43f);
}

TEST_F(PresetsPlayControl, StartChimePlayGivesTheToursWindTheStepAboveIt)
{
    // The tour holds the wind at 0.99, a value no slider set: the sliders take Ceil(0.99 x 100),
    // and the wind in force rises with them.
    Applet1->Slider2().set_value(60);
    userwin->Show();
    plat::Control& tour = userwin->tut1();
    // A press and release just inside the tour control's top-left corner, standing in for a user's
    // click there.
    userwin->pointer_press(tour.Left() + 5, tour.Top() + 5);
    userwin->pointer_release(tour.Left() + 5, tour.Top() + 5);
    ASSERT_FLOAT_EQ(Module1.wspd, 0.99f);

    Applet1->StartChimePlay();
    EXPECT_EQ(Applet1->Slider2().Value(), 100);
    EXPECT_EQ(Applet1->SliderW().Value(), 100);
    // The sliders' 100 divided by 100 gives a wind of 1.0.
    EXPECT_EQ(Module1.wspd, 1.0f);
}

TEST_F(PresetsPlayControl, StartChimePlayEmptiesTheSetNameLabelOnlyForAPresetNotHandedOverByTheSystem)
{
    struct Case {
        int button, opendocFlag;
        const char* label;
    };
    for (auto [button, opendoc, label] : {Case{3, 0, ""}, Case{12, 0, "bells.alf"}, Case{3, 1, "bells.alf"}}) {
        // Encodes both fields in one number: 30, 120 and 31 for the three cases. Only button 3
        // with opendocFlag 0 empties the label.
        SCOPED_TRACE(button * 10 + opendoc);
        Module1.button = button;
        Module1.opendocFlag = opendoc;
        Applet1->chimename().set_text("bells.alf");
        Applet1->StartChimePlay();
        EXPECT_EQ(Applet1->chimename().Text(), label);
    }
}

TEST_F(PresetsPlayControl, AnEmptySetRingsNothingWhenPlayIsRestarted)
{
    Module1.addchime = 0;
    // Even with the volume raised to 90 and play restarted, 20 seconds pass with no note above
    // velocity 0.
    Applet1->Slider1().set_value(90);
    Applet1->StartChimePlay();
    Advance(20000);
    EXPECT_TRUE(StrikesSince().empty());
}

} // namespace
