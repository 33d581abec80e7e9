// The editor's eight-page tour: what each page shows, the demonstration set it plays, what is held
// back while it runs, the window it gives back after "Finish", and the hover help beside its button.
#include "editor_fixture.h"

#include "core/system_words.h"

#include <set>

namespace {

const plat::Color kWhite = plat::RGB(255, 255, 255);
const plat::Color kWhiteSet = plat::RGB(191, 255, 255);

// These are the editor controls the tour hides and shows. WorkingShown reports which are visible;
// outside the tour, all of them are.
const char* const kWorking[] = {
    "Check1", "ListBox1", "ListBox2", "ListBox3", "Slider1", "Slider2", "Canvas3", "Canvas4",
    "BackToPresets", "Clear", "BevelButton2", "BevelButton3", "BevelButton4", "chimename",
    "StaticText3", "StaticText4", "StaticText5", "StaticText8", "StaticText9",
};

class EditorTutorial : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ShowEditor();
    }
    // A click on the tour's button, and the page its timer then draws.
    static void Turn()
    {
        plat::Control& b = userwin->tut1();
        ClickAt(b.Left() + 5, b.Top() + 5);
        // Running the pending events lets the tour's timer draw the page before the test looks at
        // it.
        plat::loop().run_pending();
    }
    static void TurnTo(int page)
    {
        // This loops until the page shows, so it only ends for a page the tour reaches.
        while (PageShown() != page)
            Turn();
    }
    // The number a page's text begins with; 0 when no page text shows.
    static int PageShown()
    {
        const auto& t = Text();
        // The page number is the text's first character read as a digit, which holds for pages 1
        // to 8.
        return t.Visible() && !t.Text().empty() ? t.Text()[0] - '0' : 0;
    }
    static plat::StaticText& Text() { return userwin->get<plat::StaticText>("tutorialtext2"); }
    static std::set<std::string> WorkingShown()
    {
        std::set<std::string> shown;
        for (const char* name : kWorking)
            if (userwin->find(name)->Visible())
                shown.insert(name);
        return shown;
    }
    static std::vector<int32_t> Pitches()
    {
        std::vector<int32_t> v;
        for (int i = 0; i < Module1.addchime; ++i)
            v.push_back(Module1.charr(i));
        return v;
    }
};

TEST_F(EditorTutorial, EachClickTurnsToTheNextPageShowingOnlyWhatItExplains)
{
    struct Page {
        std::set<std::string> shown;
        const char* caption;
        const char* begins;
    };
    const Page pages[] = {
        {{"ListBox1"}, "Next", "1)  First, select the chime sound"},
        {{"Canvas3", "ListBox1"}, "Next", "2)  Next, click anywhere in the 'Setweaver' box"},
        {{"ListBox3"}, "Next", "3)  Now you can change the mode"},
        {{"Canvas4"}, "Next", "4)  By clicking in the 'Transpose' bar"},
        {{"ListBox2"}, "Next", "5)  The 'Chimes' box shows all the chimes"},
        {{"ListBox2", "Clear"}, "Next", "6)  Clicking the'Clear Chimes' buttons"},
        {{"BevelButton3", "BevelButton4"}, "Next", "7)  You can save your chime set"},
        {{"Clear", "ListBox1", "ListBox2"}, "Finish", "8)  You can also use the keyboard"},
    };
    // Page k leaves flasher at 8 - k, so it counts from 7 down to 0. The button reads Next until
    // page 8, which reads Finish.
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("page " + std::to_string(k));
        const Page& p = pages[k - 1];
        Turn();
        EXPECT_EQ(PageShown(), k);
        EXPECT_EQ(Text().Text().rfind(p.begins, 0), 0u) << Text().Text();
        EXPECT_EQ(WorkingShown(), p.shown);
        EXPECT_EQ(userwin->tut1().Caption(), p.caption);
        EXPECT_EQ(userwin->tut1().font.size, 12);
        EXPECT_EQ(Module1.flasher, 8 - k);
        EXPECT_TRUE(userwin->find("WizardHelp")->Visible());
        EXPECT_FALSE(userwin->helpremind().Visible());
        EXPECT_EQ(userwin->ListBox2().Enabled(), k != 6); // on show, but not to be used, beside Clear
        EXPECT_EQ(Text().font.size, 14);
    }
}

TEST_F(EditorTutorial, TheSavePageNamesTheShortcutKeyOfThisSystem)
{
    TurnTo(7);
    // kThisSystem picks the shortcut words: Com. on macOS, Ctrl elsewhere.
    EXPECT_EQ(Text().Text(), kThisSystem == HostSystem::MacOS
                                 ? "7)  You can save your chime set by clicking the 'Save' button, or pressing Com. 'S.'  "
                                   "Chime sets can be loaded by clicking the 'Open' button or pressing Com. 'O.'"
                                 : "7)  You can save your chime set by clicking the 'Save' button, or pressing Ctrl 'S.'  "
                                   "Chime sets can be loaded by clicking the 'Open' button or pressing Ctrl 'O.'");
}

TEST_F(EditorTutorial, TheStartDropsTheSetSilentlyAndStopsPlay)
{
    ClickKey(62);
    Module1.wspd = 0.6f;
    sound.notes.clear();
    // The first turn empties the set, stops the engine timer, repaints key 62 plain and sets wspd
    // to 0.99, whatever it was before.
    Turn();
    EXPECT_EQ(Module1.addchime, 0);
    EXPECT_EQ(EngineTimer().Mode(), 0);
    EXPECT_EQ(KeyLook(62), kWhite);
    EXPECT_FLOAT_EQ(Module1.wspd, 0.99f);
    for (const auto& n : sound.notes) // only the keyboard's audition, as the pointer left key 62
        EXPECT_EQ(n.player, userwin->NotePlayer1().player_id()) << n.pitch;

    ClickKey(64); // the keyboard only auditions while the tour counts
    EXPECT_EQ(Module1.addchime, 0);
}

TEST_F(EditorTutorial, TheModesPagePlaysTheDemonstrationSetAsASetweaverSet)
{
    // Type row 3 and mode row 2 are chosen before the tour, yet page 3 builds its set on
    // instrument 12, root 60 and modetype 1: all nine degrees of the first mode plus 48.
    userwin->ListBox1().set_list_index(3);
    userwin->ListBox3().set_list_index(2);
    Module1.button = 5;
    TurnTo(3);
    EXPECT_EQ(Pitches(), (std::vector<int32_t>{60, 62, 64, 65, 67, 69, 71, 72, 74, 48}));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Module1.ptch(i), 12);
        // autochime is counted from 1, so chime i is marked at i + 1.
        EXPECT_EQ(Module1.autochime(i + 1), 1);
    }
    EXPECT_EQ(Module1.autochimeflag, 1);
    EXPECT_EQ(Module1.instrument, 12);
    EXPECT_EQ(Module1.transpose, 60);
    EXPECT_EQ(Module1.modetype, 1);
    EXPECT_EQ(Module1.button, 12);
    EXPECT_EQ(Applet1->BevelButton14().Icon(), BevelButtonIcon2());
    EXPECT_EQ(Module1.chimenamestore, "untitled");
    EXPECT_EQ(userwin->chimename().Text(), "untitled");
    EXPECT_EQ(KeyLook(60), kWhiteSet);
    EXPECT_EQ(KeyLook(48), kWhiteSet);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    // The lists still show the user's own choice.
    EXPECT_EQ(userwin->ListBox1().ListIndex(), 3);
    EXPECT_EQ(userwin->ListBox3().ListIndex(), 2);
}

TEST_F(EditorTutorial, TheChimesPageListsTheSetAndTheLastPageAddsKeysAgain)
{
    TurnTo(5);
    const auto& rows = userwin->ListBox2().rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "n60  long bells");
    EXPECT_EQ(rows[1], "n62  long bells");
    // The tenth chime, 48, is listed with the name alone, without the n and pitch that the others
    // show.
    EXPECT_EQ(rows[9], "  long bells");

    TurnTo(8);
    EXPECT_EQ(Module1.flasher, 0);
    // On page 8 flasher is 0, and a click on key 61 adds an eleventh chime again.
    ClickKey(61);
    EXPECT_EQ(Module1.addchime, 11);
    EXPECT_EQ(userwin->ListBox2().ListCount(), 11);
    EXPECT_EQ(PageShown(), 8); // the tour stays on view until "Finish"
}

TEST_F(EditorTutorial, FinishGivesBackTheWindowTheWindAndPlayWhateverTheSetHolds)
{
    // Slider2 is set to 64, and after Finish wspd reads 0.64; Pause 1 survives the tour.
    userwin->Slider2().set_value(64);
    Module1.Pause = 1;
    TurnTo(6);
    plat::Control& clear = *userwin->find("Clear");
    // Clear on page 6 empties the set, so Finish is checked with no chimes and still sets timer
    // mode 2.
    ClickAt(clear.Left() + 5, clear.Top() + 5);
    ASSERT_EQ(Module1.addchime, 0);
    TurnTo(8);
    EngineTimer().set_mode(0);
    Turn();

    EXPECT_EQ(PageShown(), 0);
    EXPECT_FALSE(Text().Visible());
    EXPECT_EQ(Text().Text(), "");
    EXPECT_EQ(WorkingShown().size(), std::size(kWorking));
    EXPECT_TRUE(userwin->ListBox2().Enabled());
    EXPECT_FALSE(userwin->find("WizardHelp")->Visible());
    EXPECT_TRUE(userwin->helpremind().Visible());
    EXPECT_EQ(userwin->tut1().Caption(), "Setweaver Help");
    // Finish puts back the button's caption and its font size of 10 and shows every working
    // control again.
    EXPECT_EQ(userwin->tut1().font.size, 10);
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_FLOAT_EQ(Module1.wspd, 0.64f);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_EQ(Module1.Pause, 1);

    // A click after Finish starts over at page 1, with flasher at 7.
    Turn(); // and the tour can be taken again
    EXPECT_EQ(PageShown(), 1);
    EXPECT_EQ(Module1.flasher, 7);
}

TEST_F(EditorTutorial, ClosingTheWindowMidTourEndsItAndTheNextWindowIsAtRest)
{
    TurnTo(4);
    EngineTimer().set_mode(0);
    // Closing mid-tour sets flasher to 0 and timer mode to 2, and leaves the presets window
    // visible.
    userwin->Close();
    EXPECT_EQ(Module1.flasher, 0);
    EXPECT_EQ(EngineTimer().Mode(), 2);
    EXPECT_TRUE(Applet1->Visible());

    ShowEditor();
    // Pending events are run before the checks, and the new editor still shows the resting button
    // and every working control.
    plat::loop().run_pending();
    EXPECT_EQ(userwin->tut1().Caption(), "Setweaver Help");
    EXPECT_EQ(userwin->tut1().font.size, 10);
    EXPECT_EQ(WorkingShown().size(), std::size(kWorking));
}

TEST_F(EditorTutorial, AClickWhileThePresetsLightChaseCountsDrawsNoPage)
{
    // The light chase counts in the same step counter, beyond the tour's eight pages.
    Module1.flasher = 14;
    // A click with flasher at 14 steps it to 13 and shows no page.
    Turn();
    EXPECT_EQ(PageShown(), 0);
    EXPECT_EQ(Module1.flasher, 13);
}

TEST_F(EditorTutorial, TheHoverHelpShowsOnlyWhileThePointerIsOverIt)
{
    plat::StaticText& help = userwin->helpremind();
    EXPECT_EQ(help.Text(), "");
    // The help text stays empty until the pointer is over the label, and it is empty again once
    // the pointer moves to (470, 290).
    Move(help.Left() + 100, help.Top() + 40);
    EXPECT_EQ(help.Text(), "For more information, click the 'Setweaver Help' button.");
    Move(470, 290);
    EXPECT_EQ(help.Text(), "");
}

} // namespace
