// Bringing the program back: the Close command hides the windows and play goes on; the next event
// from the system (a reopen, a second start, a document) shows the window in use again.
#include "app/startup_window.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "presets/random_win.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// Each test starts a fresh program through the shared fixture, so the windows, Module1 and the
// note log that Struck reads begin empty in every test.
class AppleEventTest : public ProgramTest {
protected:
    // Start-up through the hand-over: the presets window shows and plays.
    void Start()
    {
        StartProgram();
        // Advances the loop past the start-up hand-over; the assertion stops the test early if the
        // presets window did not appear.
        plat::loop().advance(4100);
        ASSERT_TRUE(Applet1->Visible());
    }

    void Reopen()
    {
        // The reopen goes onto the event loop, so run_pending is needed before anything it shows
        // can be checked.
        plat::app().deliver_reopen();
        plat::loop().run_pending();
    }

    // Counts notes with a velocity above 0 from index since onward; velocity-0 entries end notes
    // and are not counted. If since equals the log size, the result is 0.
    int Struck(std::size_t since) const
    {
        int n = 0;
        for (std::size_t i = since; i < sound.notes.size(); ++i)
            n += sound.notes[i].velocity > 0;
        return n;
    }
};

TEST_F(AppleEventTest, LaunchEventOnlyLiftsTheGuardAndTheNextOneShowsThePresetsWindow)
{
    StartProgram(); // delivers the launch event while the start-up window shows
    EXPECT_EQ(Module1.LaunchGuard, 0);
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_FALSE(Applet1->Visible());
    EXPECT_FALSE(userwin->Visible());

    // The first reopen after the launch event is the one that shows the presets window.
    Reopen();
    EXPECT_TRUE(Applet1->Visible());
}

TEST_F(AppleEventTest, WithTheirWindowShowingAnEventChangesNothingButTheGuard)
{
    Start();
    plat::app().menu_command("ControlsPause");
    ASSERT_EQ(Module1.Pause, 1);

    // The presets window, then the editor, in front.
    for (bool editor : {false, true}) {
        if (editor) {
            Applet1->Hide();
            userwin->Show();
        }
        // The guard is set again on each pass so the check below proves that this event cleared
        // it.
        Module1.LaunchGuard = 1;
        // The bounds are recorded before the event to show that a window already in use is neither
        // moved nor resized.
        const plat::Rect where = Applet1->bounds();
        // A false result means the event is not claimed; the tests below show the same for every
        // kind of event.
        EXPECT_FALSE(TheApp().Event_HandleAppleEvent("rapp", "aevt", "rapp"));
        EXPECT_EQ(Module1.LaunchGuard, 0);
        EXPECT_EQ(Module1.Pause, 1);
        EXPECT_TRUE(Applet1->PauseText().Visible());
        // The presets window is visible only on the first pass, so the event did not bring it
        // forward over the editor.
        EXPECT_EQ(Applet1->Visible(), !editor);
        EXPECT_EQ(Applet1->bounds(), where);
    }
}

TEST_F(AppleEventTest, CloseCommandHidesTheWindowsAndPlayGoesOn)
{
    Start();
    // The About window is shown first, so the Close command is seen to hide it too.
    AboutAerolune->Show();
    plat::app().menu_command("FileClose");
    EXPECT_FALSE(Applet1->Visible());
    EXPECT_FALSE(AboutAerolune->Visible());
    const std::size_t before = sound.notes.size();
    // Play must go on while hidden: any struck note after the close passes this check.
    plat::loop().advance(20000);
    EXPECT_GT(Struck(before), 0);
}

TEST_F(AppleEventTest, AfterCloseAnEventShowsTheLargePresetsWindowWhereItWasAndResumesPlay)
{
    Start();
    // Zen garden in the large form is played, then paused and closed, so one reopen has to restore
    // the form, the lit button and play.
    Applet1->ZenGarden();
    plat::app().menu_command("ControlsPause");
    plat::app().menu_command("FileClose");
    // The remembered place is applied as it is, without the form's clamp; off the screen, the
    // window is still kept on it where the user can reach it.
    Module1.WindowTopL = 120;
    // A left edge far past the window's width is stored while the window is hidden.
    Module1.WindowLeftL = 5000;
    Reopen();

    EXPECT_TRUE(Applet1->Visible());
    // The expected left edge, 1280 - 682 = 598, puts the 682-wide window's right edge at 1280, so
    // it stays reachable; the top of 120 is used unchanged.
    EXPECT_EQ(Applet1->bounds(), (plat::Rect{1280 - 682, 120, 682, 419}));
    // Only the shown window is moved; the stored place keeps the value set above.
    EXPECT_EQ(Module1.WindowLeftL, 5000);
    EXPECT_EQ(Applet1->Backdrop(), presetwin3());
    EXPECT_FALSE(Applet1->SliderV().Visible());
    EXPECT_EQ(Applet1->BevelButton4().Icon(), BevelButtonIcon());
    // The pause from before the close is cleared by the reopen, and both pause labels are hidden.
    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_FALSE(Applet1->PauseText().Visible());
    EXPECT_FALSE(userwin->PauseText().Visible());
    // The chime timer reports mode 2 here, unlike the 0 left after reshowing the editor below.
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);
    const std::size_t before = sound.notes.size();
    plat::loop().advance(20000);
    EXPECT_GT(Struck(before), 0);
}

TEST_F(AppleEventTest, AfterCloseTheRandomPlayButtonShowsRandomPlayStillOn)
{
    Start();
    RandomWin->RandomOnOff().set_value(true);
    plat::app().menu_command("FileClose");
    // The icon is forced up while the window is hidden, so the reopen must set it again from
    // random play being on.
    Applet1->RandomButton().set_icon(BevelButtonIconUp());
    Reopen();
    EXPECT_EQ(Applet1->RandomButton().Icon(), BevelButtonIcon());
}

TEST_F(AppleEventTest, AfterCloseAnEventShowsTheSmallFormWithTheCurrentNameAndSliders)
{
    Start();
    Applet1->ApplySmallForm();
    plat::app().menu_command("FileClose");
    // Place, name and slider are changed while hidden, so each must be read again at the reshow.
    Module1.WindowTopS = 30;
    Module1.WindowLeftS = 40;
    Module1.chimenamestore = "Evening.alf";
    Applet1->Slider1().set_value(100);
    Reopen();

    EXPECT_TRUE(Applet1->Visible());
    // Rect fields run left, top, width, height: the stored left 40 and top 30, with the small
    // form's 210 by 66.
    EXPECT_EQ(Applet1->bounds(), (plat::Rect{40, 30, 210, 66}));
    EXPECT_EQ(Applet1->Backdrop(), SmallWindow());
    EXPECT_TRUE(Applet1->StaticTextName().Visible());
    EXPECT_EQ(Applet1->StaticTextName().Text(), "Evening.alf");
    // The small form's sliders are copied from the large form's, so they match the value 100 set
    // above.
    EXPECT_EQ(Applet1->SliderV().Value(), Applet1->Slider1().Value());
    EXPECT_EQ(Applet1->SliderW().Value(), Applet1->Slider2().Value());
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2);
}

TEST_F(AppleEventTest, AfterCloseFromTheEditorAnEventShowsTheEditorAndClearsThePauseOnly)
{
    Start();
    Applet1->BevelButton14_Action(); // the make-your-own-chimes button: the editor is in use
    ASSERT_TRUE(userwin->Visible());
    // WindowFlag reads 1 once the editor is in use; the reopen uses it to reshow the editor rather
    // than the presets window.
    ASSERT_EQ(Module1.WindowFlag, 1);
    plat::app().menu_command("ControlsPause");
    ASSERT_EQ(Module1.Pause, 1);
    plat::app().menu_command("FileClose");
    ASSERT_FALSE(userwin->Visible());

    Reopen();
    EXPECT_TRUE(userwin->Visible());
    EXPECT_FALSE(Applet1->Visible());
    // The reopen clears the pause and all three pause labels.
    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_FALSE(userwin->PauseText().Visible());
    EXPECT_FALSE(Applet1->PauseText().Visible());
    EXPECT_FALSE(Applet1->PauseText2().Visible());
    // The engine stays stopped until play is started again.
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 0);
}

TEST_F(AppleEventTest, OtherWindowsStillShowingDoNotStopTheReshow)
{
    Start();
    plat::app().menu_command("FileClose");
    // Other windows left showing before the reopen do not stop the presets window from coming
    // back.
    AboutAerolune->Show();
    ControlsWindow->Show();
    infowindow->Show();
    Reopen();
    EXPECT_TRUE(Applet1->Visible());
}

TEST_F(AppleEventTest, EveryEventIsTreatedAlikeAndNoneIsClaimed)
{
    Start();
    struct Event {
        const char* event;
        const char* cls;
        const char* id;
    };
    // Reopen, open, empty codes and a URL event are all expected to act the same way.
    for (Event e : {Event{"rapp", "aevt", "rapp"}, Event{"oapp", "aevt", "oapp"}, Event{"", "", ""},
                    Event{"GURL", "GURL", "GURL"}}) {
        // Each pass closes again, so every event is checked from a hidden window.
        plat::app().menu_command("FileClose");
        ASSERT_FALSE(Applet1->Visible());
        EXPECT_FALSE(TheApp().Event_HandleAppleEvent(e.event, e.cls, e.id)) << e.id;
        EXPECT_TRUE(Applet1->Visible()) << e.id;
    }
}

TEST_F(AppleEventTest, DocumentHandedOverAfterCloseBringsTheWindowBackAndIsRead)
{
    Start();
    plat::app().menu_command("FileClose");
    // A 110-byte record with marker 99, a count of 1, pitch 72 in the first pitch byte and
    // instrument 13 at offset 38.
    std::vector<uint8_t> record(110, 0);
    record[0] = 99;
    record[1] = 1;
    record[2] = 72;
    record[38] = 13;
    const auto file = app_dir / "My Chime Files" / "Evening.alf";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(record.data()), 110);

    plat::app().deliver_open_documents({plat::FolderItem(file)});
    plat::loop().run_pending();
    EXPECT_TRUE(Applet1->Visible());
    // The set takes its name from the document without the extension.
    EXPECT_EQ(Module1.chimenamestore, "Evening");
    EXPECT_EQ(Module1.addchime, 1);
    // Pitch 72 is read from the document as it is, unscaled.
    EXPECT_EQ(Module1.charr(0), 72);
}

} // namespace
