// The presets window's own events and its menu commands.
#include "presets_fixture.h"

#include "core/info_windows.h"
#include "platform/application.h"

namespace {

// Each test starts from warm winds with play started and the large form applied. The recorded
// notes are cleared so a test sees only the notes that follow.
class PresetsWindowEvents : public PresetsTest {
protected:
    void SetUp() override
    {
        PresetsTest::SetUp();
        Applet1->WarmWinds();
        Applet1->StartChimePlay();
        Applet1->ApplyLargeForm();
        sound.notes.clear();
    }
    static bool Enabled(const char* item) { return plat::app().menu_item(item)->Enabled(); }
};

// A label appears only for a name that is neither empty nor "untitled" with button 12; warm winds
// on button 3 gets none. The label is first set to "stale", and the editor is shown before the
// presets window, so each case shows the presets window being activated afresh.
TEST_F(PresetsWindowEvents, ActivationShowsTheNameOfALoadedSetOnly)
{
    struct Case {
        const char* name;
        int button;
        const char* label;
    };
    for (auto [name, button, label] : {Case{"bells.alf", 12, "bells.alf"}, Case{"untitled", 12, ""},
                                       Case{"warm winds", 3, ""}, Case{"", 12, ""}}) {
        SCOPED_TRACE(name);
        Module1.chimenamestore = name;
        Module1.button = button;
        Applet1->chimename().set_text("stale");
        userwin->Show();
        Applet1->Show();
        EXPECT_EQ(Applet1->chimename().Text(), label);
    }
}

// WindowSizeFlag 0 stores the move in the large pair, 1 in the small pair, and 2 in neither. x
// steps 10, 20, 30 and top is x + 60, so case 0 expects left 10, top 70 and case 1 expects left
// 20, top 80.
TEST_F(PresetsWindowEvents, AMoveIsRememberedForTheFormInUseOnly)
{
    struct Case {
        int form;
        int top_l, left_l, top_s, left_s;
    };
    int x = 10;
    for (auto [form, top_l, left_l, top_s, left_s] :
         {Case{0, 70, 10, 0, 0}, Case{1, 0, 0, 80, 20}, Case{2, 0, 0, 0, 0}}) {
        SCOPED_TRACE(form);
        Module1.WindowSizeFlag = form;
        Module1.WindowTopL = Module1.WindowLeftL = Module1.WindowTopS = Module1.WindowLeftS = 0;
        Applet1->user_moved(x, x + 60);
        plat::loop().run_pending();
        EXPECT_EQ(Module1.WindowTopL, top_l);
        EXPECT_EQ(Module1.WindowLeftL, left_l);
        EXPECT_EQ(Module1.WindowTopS, top_s);
        EXPECT_EQ(Module1.WindowLeftS, left_s);
        x += 10;
    }
}

// The enabled states are worked out again after each change of the front window, so
// enable_menu_items is called anew after userwin is shown.
TEST_F(PresetsWindowEvents, MakeYourOwnChimesIsOfferedOnlyWhileThePresetsWindowIsInFront)
{
    plat::app().enable_menu_items();
    EXPECT_TRUE(Enabled("ControlsMakeYourOwnChimes"));
    EXPECT_FALSE(Enabled("ControlsPresetsWindow"));
    EXPECT_TRUE(Enabled("FileOpen")) << "the application's items stay enabled";
    userwin->Show();
    plat::app().enable_menu_items();
    EXPECT_FALSE(Enabled("ControlsMakeYourOwnChimes"));
}

TEST_F(PresetsWindowEvents, AboutAndInfoChosenOverThePresetsWindowReachTheApplication)
{
    plat::app().menu_command("ControlsInfo");
    EXPECT_TRUE(ControlsWindow->Visible());
    plat::app().menu_command("AppleAboutAerolune");
    EXPECT_TRUE(AboutAerolune->Visible());
}

// Unlike the BevelButton14 click, which sets WindowFlag to 1, the menu command leaves WindowFlag
// at 0. The chase started 270 earlier keeps the gust's wspd of 1.0 until the chase ends.
TEST_F(PresetsWindowEvents, TheMenuCommandOpensTheEditorButLeavesTheChaseAndTheWindowFlag)
{
    Module1.WindowFlag = 0;
    Module1.vol = 88;
    Click(Applet1->RingChime());
    Advance(90 * 3);

    plat::app().menu_command("ControlsMakeYourOwnChimes");

    EXPECT_FALSE(Applet1->Visible());
    EXPECT_TRUE(userwin->Visible());
    EXPECT_EQ(userwin->Slider1().Value(), 88);
    EXPECT_EQ(userwin->Slider2().Value(), 76) << "the user's wind, not the gust's";
    EXPECT_EQ(userwin->ListBox3().ListIndex(), 0);
    EXPECT_EQ(userwin->ListBox1().ListIndex(), 0);
    EXPECT_EQ(Module1.transpose, 60);
    EXPECT_EQ(Module1.modetype, 1);
    EXPECT_EQ(Module1.WindowFlag, 0);
    EXPECT_EQ(Applet1->Timer2().Mode(), 2);
    EXPECT_EQ(Module1.wspd, 1.0f) << "the gust blows on behind the editor";
    Advance(90 * 10);
    EXPECT_EQ(Module1.flasher, 0) << "the chase ran on to its end behind the editor";
    EXPECT_EQ(Module1.wspd, 0.76f);
}

// Editor winds below, at and above the user's 76 all give the same result. Hiding the editor and
// showing the presets window again readies the next iteration.
TEST_F(PresetsWindowEvents, TheGustBlowsOnBehindTheEditorWhateverItsWindSliderHeld)
{
    for (int editor_wind : {73, 76, 110}) {
        SCOPED_TRACE(editor_wind);
        userwin->Slider2().set_value(editor_wind);
        Module1.wspd = 0.76f;
        Click(Applet1->RingChime());
        Advance(90 * 3);
        plat::app().menu_command("ControlsMakeYourOwnChimes");
        EXPECT_EQ(Module1.wspd, 1.0f);
        Advance(90 * 20);
        EXPECT_EQ(Module1.wspd, 0.76f) << "the chase's end gives the user's wind back";
        userwin->Hide();
        Applet1->Show();
    }
}

TEST_F(PresetsWindowEvents, ClosingThePresetsWindowQuitsWithoutSilencingTheChimes)
{
    // Advance lets notes sound first, so that any note caused by closing would show up after the
    // recorded count.
    Advance(1000);
    const std::size_t heard = sound.notes.size();
    Applet1->user_close();
    plat::loop().run_pending();
    EXPECT_TRUE(plat::app().quit_done());
    EXPECT_TRUE(NotesSince(heard).empty()) << "no chime was ended";
}

} // namespace
