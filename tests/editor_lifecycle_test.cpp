// The editor window as a whole: what activation repaints, the volume, wind and gusty controls that
// mirror the presets window's, going back to the presets window, closing, the info button and the
// bamboo-and-wood hint that goes away when the user turns to something else.
#include "editor_fixture.h"

#include "core/info_windows.h"

#include <functional>

namespace {

const plat::Color kWhiteSet = plat::RGB(191, 255, 255);

class EditorLifecycle : public EditorTest {
protected:
    // Chime types 12 and 9 show as "long bells" and "celeste" once the editor is activated.
    static void SetTwoChimes()
    {
        Module1.charr(0) = 60;
        Module1.charr(1) = 64;
        Module1.ptch(0) = 12;
        Module1.ptch(1) = 9;
        Module1.addchime = 2;
    }
    // Play restarted with a fresh phrase: the engine runs at the 100 ms restart period.
    static bool Restarted() { return EngineTimer().Mode() == 2 && EngineTimer().Period() == 100; }
    // Period 5000 and mode 0 ensure that Restarted() can only turn true if the action under test
    // sets both mode 2 and period 100.
    static void StopEngine()
    {
        EngineTimer().set_mode(0);
        EngineTimer().set_period(5000);
    }
};

TEST_F(EditorLifecycle, ActivationShowsTheSetWrittenWhileTheEditorWasHidden)
{
    // The stale row vanishing shows that activation rebuilds the chime list rather than appending
    // to it.
    userwin->ListBox2().AddRow("stale");
    userwin->chimename().set_text("before");
    SetTwoChimes();
    ShowEditor();
    EXPECT_EQ(userwin->ListBox2().rows(), (std::vector<std::string>{"n60  long bells", "n64  celeste"}));
    EXPECT_EQ(userwin->chimename().Text(), "before"); // an empty name leaves the label
    EXPECT_EQ(KeyLook(60), kWhiteSet);
    EXPECT_EQ(KeyLook(64), kWhiteSet);

    userwin->Hide();
    Module1.chimenamestore = "bright";
    ShowEditor();
    EXPECT_EQ(userwin->chimename().Text(), "bright");
}

TEST_F(EditorLifecycle, TheVolumeSliderMovesThePresetsVolumeAndRestartsPlay)
{
    ShowEditor();
    StopEngine();
    userwin->Slider1().set_value(90);
    EXPECT_EQ(Module1.vol, 90);
    EXPECT_EQ(Applet1->Slider1().Value(), 90);
    EXPECT_TRUE(Restarted());
}

// 73 to 60 lowers the wind and 80 to 80 changes nothing, so only 60 to 80 restarts play. The
// presets slider keeps its value throughout, so the wind reaches it only on return.
TEST_F(EditorLifecycle, TheWindSliderRestartsPlayOnlyWhenTheWindRises)
{
    struct Case {
        int from, to;
        bool restarts;
    };
    const Case cases[] = {{73, 60, false}, {60, 80, true}, {80, 80, false}};
    ShowEditor();
    const int presets_wind = Applet1->Slider2().Value();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Module1.wspd = static_cast<float>(c.from / 100.0);
        StopEngine();
        userwin->Slider2().set_value(c.to);
        EXPECT_FLOAT_EQ(Module1.wspd, static_cast<float>(c.to / 100.0));
        EXPECT_EQ(Restarted(), c.restarts);
    }
    EXPECT_EQ(Applet1->Slider2().Value(), presets_wind);
}

TEST_F(EditorLifecycle, ReturningGivesThePresetsWindSliderTheEditorsWindUnchanged)
{
    // The single-precision wind of 0.73 and the like lies a hair above the hundredth; the wind must
    // not creep up by one on every trip between the windows.
    for (int wind : {73, 43, 60, 75, 42, 110}) {
        SCOPED_TRACE(wind);
        ShowEditor();
        // A different value is set first so that setting the wind is a real change. 42 is
        // Slider2's minimum, so the case for 42 starts from 43 instead.
        userwin->Slider2().set_value(wind == 42 ? 43 : 42);
        userwin->Slider2().set_value(wind);
        userwin->BackToPresets_Action();
        EXPECT_EQ(Applet1->Slider2().Value(), wind);
        EXPECT_FLOAT_EQ(Module1.wspd, static_cast<float>(wind / 100.0));
    }
}

TEST_F(EditorLifecycle, GustyInTheEditorChecksAndUnchecksThePresetsBox)
{
    ShowEditor();
    userwin->Check1().set_value(true);
    EXPECT_TRUE(Applet1->Check1().Value());
    EXPECT_EQ(Module1.Gusty, 1);
    userwin->Check1().set_value(false);
    EXPECT_FALSE(Applet1->Check1().Value());
    EXPECT_EQ(Module1.Gusty, 0);
}

TEST_F(EditorLifecycle, ReturnToPresetsAndThePresetsWindowCommand)
{
    struct Case {
        const char* what;
        bool by_button, with_set;
        int flasher;
        bool leaves_editor;
        int engine_mode, window_flag, flasher_after;
    };
    // The button always leaves the editor and clears WindowFlag. The command keeps WindowFlag at 1
    // and, during the tour (flasher 3), does nothing at all. A button press during the tour ends
    // it and leaves play running even with an empty set.
    const Case cases[] = {
        {"button, set playing", true, true, 0, true, 2, 0, 0},
        {"button, empty set", true, false, 0, true, 0, 0, 0},
        {"button during the tour", true, false, 3, true, 2, 0, 0},
        {"command, set playing", false, true, 0, true, 2, 1, 0},
        {"command, empty set", false, false, 0, true, 0, 1, 0},
        {"command during the tour", false, true, 3, false, 2, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // addchime is reset so that a set from an earlier case does not carry into a case without
        // one.
        Module1.addchime = 0;
        if (c.with_set)
            SetTwoChimes();
        ShowEditor();
        Applet1->Hide();
        Module1.WindowFlag = 1;
        Module1.flasher = c.flasher;
        EngineTimer().set_mode(2);

        if (c.by_button) {
            userwin->BackToPresets_Action();
        } else {
            EXPECT_FALSE(userwin->_ControlsPresetsWindow_Action());
        }

        EXPECT_EQ(userwin->Visible(), !c.leaves_editor);
        EXPECT_EQ(Applet1->Visible(), c.leaves_editor);
        EXPECT_EQ(EngineTimer().Mode(), c.engine_mode);
        EXPECT_EQ(Module1.WindowFlag, c.window_flag);
        EXPECT_EQ(Module1.flasher, c.flasher_after);
        // Resetting flasher here keeps the tour from lasting into the next case, since only the
        // last command case leaves it at 3.
        Module1.flasher = 0;
    }
}

TEST_F(EditorLifecycle, ClosingEndsTheTourAndShowsThePresetsWindowUnlessQuitting)
{
    struct Case {
        bool quitting;
        int flasher;
        bool presets_shown;
    };
    // Closing always ends the tour, and play restarts only if a tour was running. The presets
    // window is shown unless QuittingFlag is set.
    const Case cases[] = {{false, 4, true}, {true, 4, false}, {false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quitting ? "quitting" : "not quitting");
        ShowEditor();
        Applet1->Hide();
        Module1.QuittingFlag = c.quitting ? 1 : 0;
        Module1.flasher = c.flasher;
        EngineTimer().set_mode(0);
        userwin->Close();
        EXPECT_EQ(Module1.flasher, 0);
        EXPECT_EQ(EngineTimer().Mode(), c.flasher > 0 ? 2 : 0);
        EXPECT_EQ(Applet1->Visible(), c.presets_shown);
    }
}

// A key is heard as the pointer reaches it only while the sound output knows the audition player
// answers the hand: it is told while the editor shows and no longer than that, since the short
// latency costs the sound output more wake-ups. The presets window's player stays timed.
TEST_F(EditorLifecycle, TheAuditionPlayerIsImmediateExactlyWhileTheEditorShows)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool editor_player_immediate;
    };
    const Step steps[] = {
        {"built hidden at start-up", [] {}, false},
        {"shown", [] { ShowEditor(); }, true},
        {"shown again while showing", [] { ShowEditor(); }, true},
        {"Return to Presets", [] { userwin->BackToPresets_Action(); }, false},
        {"shown again", [] { ShowEditor(); }, true},
        {"the Close command hides it", [] { Deliver([] { TheApp()._FileClose_Action(); }); }, false},
        {"shown again", [] { ShowEditor(); }, true},
        {"closed", [] { Deliver([] { userwin->Close(); }); }, false},
        {"made afresh, hidden", [] { userwin.get(); }, false},
        {"and shown", [] { ShowEditor(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Comparing whole vectors also catches a second registration, which "shown again while
        // showing" would produce as a duplicate id. The id is read after each step, so the freshly
        // made editor's player is the one expected.
        const std::vector<int> expected =
            step.editor_player_immediate ? std::vector<int>{userwin->NotePlayer1().player_id()} : std::vector<int>{};
        EXPECT_EQ(sound.immediate_players, expected);
    }
}

TEST_F(EditorLifecycle, TheInfoButtonShowsTheSetweaverInfoWindow)
{
    ShowEditor();
    plat::Control& info = *userwin->find("BevelButton2");
    ClickAt(info.Left() + 5, info.Top() + 5);
    EXPECT_TRUE(infowindow->Visible());
}

TEST_F(EditorLifecycle, TurningToSomethingElseHidesTheBambooAndWoodHint)
{
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"a click on the bare window", [] { ClickAt(470, 290); }},
        {"a key no control takes", [] { TypeKey("q", 12); }},
        {"the pointer onto Return to Presets",
         [] {
             plat::Control& back = *userwin->find("BackToPresets");
             Move(back.Left() + 5, back.Top() + 5);
         }},
        {"the window deactivated", [] { userwin->Event_Deactivate(); }},
        {"the pointer out of the window", [] { userwin->Event_MouseExit(); }},
    };
    ShowEditor();
    // Each action starts from the same state, with the pointer over bare window at 470,290 and
    // Wood shown, so every one must hide the hint by itself.
    for (const auto& [what, act] : actions) {
        SCOPED_TRACE(what);
        Move(470, 290);
        Wood->Show();
        act();
        EXPECT_FALSE(Wood->Visible());
    }
}

} // namespace
