// The start-up window: the chord at 400 ms, the sweeps at 1250 and 4000 ms, the hand-over to the
// presets window at 2000 ms or at once after a click, the Gusty boxes and the lit preset button
// at the hand-over, and the Quit command while the window is in front.
#include "engine_fixture.h"
#include "engine_seam.h"

#include "app/app.h"
#include "app/startup_window.h"
#include "core/pictures.h"

#include <algorithm>
#include <set>

namespace {

// Each entry is instrument, pitch, velocity. NotesAt keeps the order in which notes were played
// and EXPECT_EQ compares whole vectors, so the tests also check that the chord's notes come in
// this order. The first entry, 103/31 at velocity 100, is the low G that LowGTimes follows.
const std::vector<Struck> kChord = {
    {103, 31, 100}, {103, 43, 85}, {103, 50, 85}, {103, 55, 85}, {103, 62, 85},
    {13, 55, 60},   {13, 62, 60},  {11, 79, 53},  {11, 86, 53},
};

// A sweep is the chord's nine notes, in the same order, with every velocity set to 0. The tests
// look for it at 1250, 2000 and 4000 ms, and at a click.
std::vector<Struck> Sweep()
{
    std::vector<Struck> sweep = kChord;
    for (Struck& s : sweep)
        s.velocity = 0;
    return sweep;
}

class StartUpTest : public ProgramTest {
protected:
    // The notes played on the presets window's note player at one moment.
    std::vector<Struck> NotesAt(int64_t ms) const
    {
        // Both the player and the moment must match exactly, so a note at 399 or 401 ms is not
        // counted as a note at 400.
        std::vector<Struck> out;
        const int player = Applet1->Notes1().player_id();
        for (const auto& n : sound.notes)
            if (n.player == player && n.at_ms == ms)
                out.push_back({n.instrument, n.pitch, n.velocity});
        return out;
    }

    // When the lowest note of the chord was played, and at what velocity.
    std::vector<std::pair<int64_t, int>> LowGTimes() const
    {
        // This does not filter by player, so a low G from any note player counts; that is how the
        // click test sees both the chord and every sweep in one list.
        std::vector<std::pair<int64_t, int>> out;
        for (const auto& n : sound.notes)
            if (n.instrument == 103 && n.pitch == 31)
                out.emplace_back(n.at_ms, n.velocity);
        return out;
    }

    static bool StartsWith(const std::vector<Struck>& notes, const std::vector<Struck>& head)
    {
        // True when `head` is the first part of `notes`. At 2000 ms the sweep must come first, and
        // any notes after it are allowed. An empty head always matches.
        return notes.size() >= head.size() && std::equal(head.begin(), head.end(), notes.begin());
    }
};

TEST_F(StartUpTest, TheChordSoundsAt400AndIsSweptAt1250ThenTheHandOverAt2000StartsPlayAndASweepAt4000)
{
    StartProgram();
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_EQ(StartUpWindow->Backdrop(), splash());
    EXPECT_EQ(StartUpWindow->Width(), 574);
    EXPECT_EQ(StartUpWindow->Height(), 373);
    EXPECT_FALSE(Applet1->Visible());

    // Advancing 399 and then 1 pins the chord to 400 ms exactly: nothing sounds before it.
    plat::loop().advance(399);
    EXPECT_TRUE(sound.notes.empty());
    plat::loop().advance(1);
    EXPECT_EQ(NotesAt(400), kChord);

    // 400 + 850 = 1250, the first sweep; the start-up window is still in front.
    plat::loop().advance(850);
    EXPECT_EQ(NotesAt(1250), Sweep());
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_FALSE(Applet1->Visible());

    // 1250 + 750 = 2000, the hand-over: a sweep plays, the windows swap, StartRunning drops to 0
    // and the chime timer is in mode 2.
    plat::loop().advance(750);
    EXPECT_TRUE(StartsWith(NotesAt(2000), Sweep()));
    EXPECT_FALSE(StartUpWindow->Visible());
    EXPECT_TRUE(Applet1->Visible());
    EXPECT_EQ(Module1.StartRunning, 0);
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);

    // The first chime of the set rings 100 ms after the hand-over.
    const std::size_t heard = sound.notes.size();
    // 2000 + 99 = 2099 adds no note, and the next millisecond brings the first chime at 2100.
    plat::loop().advance(99);
    EXPECT_EQ(sound.notes.size(), heard);
    plat::loop().advance(1);
    EXPECT_FALSE(NotesAt(2100).empty());

    plat::loop().advance(1900);
    const auto at4000 = NotesAt(4000);
    const auto sweep = Sweep();
    // At 4000 ms chimes can sound in the same millisecond, so the sweep only has to appear as an
    // unbroken run somewhere among those notes.
    EXPECT_NE(std::search(at4000.begin(), at4000.end(), sweep.begin(), sweep.end()), at4000.end());
    // The chimes go on after the start-up timers are done.
    plat::loop().advance(60000);
    EXPECT_GT(sound.notes.back().at_ms, 4000);
}

TEST_F(StartUpTest, ClosingThePresetsWindowQuitsAndTheEngineRingsNoMoreOnceTheWindowsAreGone)
{
    StartProgram();
    // 2200 ms is past the 2000 ms hand-over, so the engine's chime timer is already running when
    // the window closes.
    plat::loop().advance(2200); // past the hand-over, the engine running
    ASSERT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);
    // Unlike the Quit command, closing the window neither stops the engine nor silences the set.
    plat::loop().dispatch([] { Applet1->Close(); });
    // The close is dispatched, then run from the loop, so the quit happens the way it would for a
    // user.
    plat::loop().run_pending();
    ASSERT_TRUE(plat::app().quit_done());
    EXPECT_EQ(StartUpWindow.existing(), nullptr);
    EXPECT_EQ(Engine.TimerChimePlay().Mode(), 0);
    const std::size_t heard = sound.notes.size();
    // A further minute of timers adds no note once both windows are gone.
    plat::loop().advance(60000);
    EXPECT_EQ(sound.notes.size(), heard);
}

TEST_F(StartUpTest, AClickHidesTheWindowAndHandsOverAtOnceWhileTheChordAndSweepsKeepTheirTimes)
{
    StartProgram();
    // The click at 300 ms comes before the chord is due at 400, which shows the chord keeps its
    // own time.
    plat::loop().advance(300);
    StartUpWindow->pointer_press(200, 150);
    EXPECT_FALSE(StartUpWindow->Visible());

    // The presets window is only shown once the pending hand-over runs; the click on its own just
    // hides the start-up window.
    plat::loop().run_pending();
    EXPECT_TRUE(Applet1->Visible());
    EXPECT_EQ(Module1.StartRunning, 0);
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);

    plat::loop().advance(4000 - 300);
    // The hand-over's sweep at 300, the chord at 400 over the first chimes, the sweeps at 1250
    // and 4000; nothing more at 2000.
    EXPECT_EQ(LowGTimes(), (std::vector<std::pair<int64_t, int>>{{300, 0}, {400, 100}, {1250, 0}, {4000, 0}}));
    // A period of 0 means the 2000 ms hand-over timer is off, which is why nothing more sounds at
    // 2000.
    EXPECT_EQ(StartUpWindow->Timer4().Period(), 0);
}

TEST_F(StartUpTest, AfterAClickEveryLaterStartUpOfTheRunHandsOverAtOnce)
{
    StartProgram();
    StartUpWindow->pointer_press(10, 10);
    // 5000 ms takes the run past every start-up timer before a second start-up begins.
    plat::loop().advance(5000);

    plat::loop().dispatch([] { TheApp().StartUpAfterGetPresets(); });
    // Right after the dispatch the window is showing again; once the pending work has run, it
    // hands over without waiting 2000 ms.
    EXPECT_TRUE(StartUpWindow->Visible());
    plat::loop().run_pending();
    EXPECT_FALSE(StartUpWindow->Visible());
    EXPECT_TRUE(Applet1->Visible());
}

TEST_F(StartUpTest, TheQuitCommandWhileTheStartUpWindowIsInFrontQuits)
{
    StartProgram();
    plat::loop().advance(100);
    // Checking the front window first makes sure the Quit command reaches the program while the
    // start-up window is in front.
    ASSERT_EQ(plat::app().front_window(), &*StartUpWindow);
    plat::app().menu_command("FileQuit");
    plat::loop().run_pending();
    EXPECT_TRUE(plat::app().quit_done());
}

// The hand-over on its own: the windows exist, start-up has set Module1 as it would.
class StartUpHandOverTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Module1.StartRunning = 1;
        Module1.addchime = 0;
        EngineSet().xstart = 0;
        // The lit picture is compared by identity, so a null picture could match buttons that have
        // no picture at all.
        ASSERT_NE(BevelButtonIcon(), nullptr);
    }

    static void HandOver()
    {
        // This runs the hand-over from the loop at once, without waiting for the start-up window's
        // 2000 ms timer.
        plat::loop().dispatch([] { StartUpWindow->Timer4_Action(); });
    }

    // The numbers of the preset buttons that show the lit picture.
    static std::set<int> LitButtons()
    {
        std::set<int> lit;
        // These are the twelve preset buttons that are checked; buttons 1, 2, 12 and 14 are never
        // looked at.
        for (int b : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16})
            if (Applet1->PresetButton(b)->Icon() == BevelButtonIcon())
                lit.insert(b);
        return lit;
    }
};

TEST_F(StartUpHandOverTest, TheHandOverPlaysTheSetItFindsAndLightsItsPresetButton)
{
    struct Case {
        const char* name;
        int first_run, button, chimes, opendoc, random_on;
        std::set<int> lit;
        int button_after, chimes_after;
        bool large_form, random_lit;
    };
    const Case cases[] = {
        {"first run: warm winds in the large form", 1, 0, 0, 0, 0, {3}, 3, 12, true, false},
        {"first run with random play on", 1, 0, 0, 0, 1, {3}, 3, 12, true, true},
        {"a saved empty set: warm winds", 0, 0, 0, 0, 0, {3}, 3, 12, false, false},
        {"a saved preset plays with its button lit", 0, 4, 8, 0, 0, {4}, 4, 8, false, false},
        {"an own set lights no preset", 0, 12, 3, 0, 0, {}, 12, 3, false, false},
        {"a document handed over lights no preset", 0, 12, 3, 1, 0, {}, 12, 3, false, false},
        {"a first run replaces a document's set and lights nothing", 1, 12, 3, 1, 0, {}, 3, 12, true, false},
    };
    // FreshEngine resets the engine for each case, so no case inherits another case's lit buttons
    // or window form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshEngine();
        Module1.StartRunning = 1;
        Module1.FirstRun = c.first_run;
        Module1.button = c.button;
        Module1.addchime = c.chimes;
        Module1.opendocFlag = c.opendoc;
        Module1.RandomOn = c.random_on;

        HandOver();

        EXPECT_FALSE(StartUpWindow->Visible());
        EXPECT_TRUE(Applet1->Visible());
        EXPECT_EQ(LitButtons(), c.lit);
        EXPECT_EQ(Module1.button, c.button_after);
        EXPECT_EQ(Module1.addchime, c.chimes_after);
        EXPECT_EQ(Module1.StartRunning, 0);
        EXPECT_EQ(EngineTimer().Mode(), 2);
        // A period of 100 ms matches the first chime ringing 100 ms after the hand-over.
        EXPECT_EQ(Period(), 100);
        // Only a first run switches to the large form, which has its own backdrop, size and colour
        // and hides the name and slider.
        EXPECT_EQ(Applet1->Backdrop() == presetwin3(), c.large_form);
        if (c.large_form) {
            EXPECT_EQ(Applet1->Width(), 682);
            EXPECT_EQ(Applet1->Height(), 419);
            EXPECT_EQ(Applet1->BackColor(), plat::RGB(28, 161, 173));
            EXPECT_FALSE(Applet1->StaticTextName().Visible());
            EXPECT_FALSE(Applet1->SliderW().Visible());
        }
        EXPECT_EQ(Applet1->RandomButton().Icon() == BevelButtonIcon(), c.random_lit);
    }
}

TEST_F(StartUpHandOverTest, TheHandOverSetsBothGustyBoxesFromTheGustySetting)
{
    struct Case {
        const char* name;
        int gusty;
        bool editor_before, presets_before;
        bool editor_after, presets_after;
        int gusty_after;
    };
    const Case cases[] = {
        {"gusty checks both", 1, false, false, true, true, 1},
        {"calm unchecks both", 0, true, true, false, false, 0},
        {"any other value leaves them", 2, false, true, false, true, 2},
    };
    // Without FreshEngine, the state carries over between cases, so each case sets both boxes
    // itself before the hand-over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Module1.StartRunning = 1;
        Module1.Gusty = c.gusty;
        userwin->Check1().init_value(c.editor_before);
        Applet1->Check1().init_value(c.presets_before);
        HandOver();
        EXPECT_EQ(userwin->Check1().Value(), c.editor_after);
        EXPECT_EQ(Applet1->Check1().Value(), c.presets_after);
        EXPECT_EQ(Module1.Gusty, c.gusty_after);
    }
}

TEST_F(StartUpHandOverTest, IconSetLightsTheCurrentPresetsButtonAndUnlightsNone)
{
    struct Case {
        int button;
        std::set<int> lit;
    };
    const Case cases[] = {
        {0, {3, 5}}, {3, {3, 5}}, {4, {4, 5}}, {16, {5, 16}}, {12, {5}}, {14, {5}}, {1, {5}},
    };
    // Every case unlights all twelve buttons and then lights button 5. Because 5 is still in every
    // expected set, IconSet lights the current preset's button without unlighting others; 0 lights
    // 3, while 12, 14 and 1 light none of those checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (int b : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16})
            Applet1->PresetButton(b)->set_icon(BevelButtonIconUp());
        Applet1->BevelButton5().set_icon(BevelButtonIcon());
        Module1.button = c.button;
        plat::loop().dispatch([] { StartUpWindow->IconSet(); });
        EXPECT_EQ(LitButtons(), c.lit);
    }
}

} // namespace
