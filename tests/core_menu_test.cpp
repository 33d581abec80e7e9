// The menus: which items are enabled, what Pause reads, and the application's own commands.
#include "program_fixture.h"
#include "memory_bound.h"

#include <algorithm>

#include "app/startup_window.h"
#include "core/info_windows.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

class MenuTest : public ProgramTest {
protected:
    // The program after the hand-over, playing "warm winds" in the presets window.
    void Running()
    {
        // Advancing the loop by 2100 after the start brings up the presets window and clears
        // StartRunning. The asserts stop any test whose start-up went another way.
        StartProgram();
        plat::loop().advance(2100);
        ASSERT_TRUE(Applet1->Visible());
        ASSERT_EQ(Module1.StartRunning, 0);
    }
    bool Enabled(const char* item)
    {
        // Enabled states are only set by enable_menu_items, so it runs before every read.
        plat::app().enable_menu_items();
        return plat::deref(plat::app().menu_item(item)).Enabled();
    }
};

TEST_F(MenuTest, TheBarHoldsFileAndControlsInOrder)
{
    // _Startup alone builds the menu bar; no window or timer has to run.
    _Startup();
    const auto& menus = plat::app().menu_bar().menus;
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].text, "File");
    EXPECT_EQ(menus[1].text, "Controls");
    std::vector<std::string> file, controls;
    for (auto& i : menus[0].items)
        file.push_back(i.text);
    for (auto& i : menus[1].items)
        controls.push_back(i.text);
    EXPECT_EQ(file, (std::vector<std::string>{"Open File", "Close", "Save As", "Quit"}));
    EXPECT_EQ(controls,
              (std::vector<std::string>{"Pause", "Presets Window", "Make Your Own Chimes", "Info", "About Aerolune"}));
}

TEST_F(MenuTest, EachWindowEnablesItsOwnCommand)
{
    // With the presets window up, its own command is off and the editor's is on. The other
    // commands are on in every case.
    Running();
    EXPECT_TRUE(Enabled("ControlsMakeYourOwnChimes"));
    EXPECT_FALSE(Enabled("ControlsPresetsWindow"));
    for (const char* always : {"FileOpen", "FileClose", "FileSave", "FileQuit", "ControlsPause", "ControlsInfo",
                               "AppleAboutAerolune"})
        EXPECT_TRUE(Enabled(always)) << always;

    userwin->Show();
    EXPECT_TRUE(Enabled("ControlsPresetsWindow"));
    EXPECT_FALSE(Enabled("ControlsMakeYourOwnChimes"));
    // A flasher of 3 turns Presets Window off even while the editor is showing.
    Module1.flasher = 3;
    EXPECT_FALSE(Enabled("ControlsPresetsWindow"));
}

TEST_F(MenuTest, PauseTwiceRestoresPlayWithAFreshPhrase)
{
    Running();
    auto& engine = StartUpWindow->TimerChimePlay();
    // Pause stops the play timer (mode 0) and shows the pause notice in both windows.
    plat::app().menu_command("ControlsPause");
    EXPECT_EQ(Module1.Pause, 1);
    EXPECT_EQ(engine.Mode(), 0);
    EXPECT_TRUE(Applet1->PauseText().Visible());
    EXPECT_FALSE(Applet1->PauseText2().Visible()); // large form
    EXPECT_TRUE(userwin->PauseText().Visible());
    // The item's text changes only through enable_menu_items, so it is called before "Resume" is
    // read.
    plat::app().enable_menu_items();
    EXPECT_EQ(ControlsPause()->Text(), "Resume");

    // Strikes are notes with velocity above 0; note endings carry velocity 0 and are not counted.
    auto strikes = [&] {
        return std::count_if(sound.notes.begin(), sound.notes.end(), [](auto& n) { return n.velocity > 0; });
    };
    const auto before = strikes();
    plat::loop().advance(5000);
    EXPECT_EQ(strikes(), before) << "nothing rings while paused";

    // A second Pause restarts the timer in mode 2 with period 100, so advancing one period of 100
    // must bring a new strike.
    plat::app().menu_command("ControlsPause");
    EXPECT_EQ(Module1.Pause, 0);
    EXPECT_EQ(engine.Mode(), 2);
    EXPECT_EQ(engine.Period(), 100);
    EXPECT_FALSE(Applet1->PauseText().Visible());
    EXPECT_FALSE(userwin->PauseText().Visible());
    plat::app().enable_menu_items();
    EXPECT_EQ(ControlsPause()->Text(), "Pause");
    plat::loop().advance(100);
    EXPECT_GT(strikes(), before);
}

TEST_F(MenuTest, PauseInTheSmallFormShowsItsNoticeToo)
{
    Running();
    // WindowSizeFlag 1 selects the small form, which has its own notice, PauseText2.
    Module1.WindowSizeFlag = 1;
    plat::app().menu_command("ControlsPause");
    EXPECT_TRUE(Applet1->PauseText2().Visible());
}

TEST_F(MenuTest, PauseIsIgnoredDuringALightChaseAndOnlyClearedForAnEmptySet)
{
    Running();
    // While flasher is 2, Pause leaves Module1.Pause at 0.
    Module1.flasher = 2;
    plat::app().menu_command("ControlsPause");
    EXPECT_EQ(Module1.Pause, 0);
    Module1.flasher = 0;
    // With addchime at 0, a Pause command still sets Module1.Pause from 1 back to 0.
    Module1.addchime = 0;
    Module1.Pause = 1;
    plat::app().menu_command("ControlsPause");
    EXPECT_EQ(Module1.Pause, 0);
}

TEST_F(MenuTest, QuitEndsEveryChimeOfTheSetOnItsOwnInstrument)
{
    Running();
    // Clearing the recorded notes leaves only what Quit sends.
    sound.notes.clear();
    plat::app().menu_command("FileQuit");
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 0);
    EXPECT_EQ(Engine.state().xstart, 20);
    std::vector<plat::RecordingSoundOutput::Note> endings;
    for (const auto& n : sound.notes)
        if (n.velocity == 0)
            endings.push_back(n);
    // The warm winds set has 12 chimes. Each gets one ending, in slot order, carrying that slot's
    // pitch and instrument.
    ASSERT_EQ(endings.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(endings[i].pitch, Module1.charr(i));
        EXPECT_EQ(endings[i].instrument, Module1.ptch(i));
    }
    // The quit completes only once the pending loop work has run.
    plat::loop().run_pending();
    EXPECT_TRUE(plat::app().quit_done());
    EXPECT_EQ(Module1.QuittingFlag, 1);
}

TEST_F(MenuTest, CloseHidesTheSettingsWindowBeforeThePresetsWindow)
{
    Running();
    RandomWin->Show();
    AboutAerolune->Show();
    // The first Close hides the settings and About windows together; the presets window takes a
    // second Close.
    plat::app().menu_command("FileClose");
    EXPECT_FALSE(RandomWin->Visible());
    EXPECT_FALSE(AboutAerolune->Visible());
    EXPECT_TRUE(Applet1->Visible());
    plat::app().menu_command("FileClose");
    EXPECT_FALSE(Applet1->Visible());
    EXPECT_EQ(StartUpWindow->TimerChimePlay().Mode(), 2) << "play goes on with no window";
}

TEST_F(MenuTest, ClosingThePresetsWindowQuitsAndSavesWithoutSilencing)
{
    Running();
    sound.notes.clear();
    // Closing the presets window quits like the menu's Quit but sends no note endings, and it
    // still writes a non-empty preferences file.
    Applet1->user_close();
    plat::loop().run_pending();
    EXPECT_TRUE(plat::app().quit_done());
    for (const auto& n : sound.notes)
        EXPECT_NE(n.velocity, 0);
    EXPECT_GT(std::filesystem::file_size(prefs_file()), 0u);
}

TEST_F(MenuTest, TheNoteNamesAreReadAtStart)
{
    // Ten lines fill ten names and leave the rest empty.
    {
        // Lines end in "\r\n", and the names must come back without the '\r'.
        std::ofstream out(app_dir / "NoteNames.txt", std::ios::trunc);
        for (int i = 0; i < 10; ++i)
            out << "n" << i << "\r\n";
    }
    StartProgram();
    EXPECT_EQ(Module1.NoteNameArray(9), "n9");
    EXPECT_EQ(Module1.NoteNameArray(10), "");
}

TEST_F(MenuTest, AHugeNoteNameFileIsReadNoFurtherThanItsNames)
{
    // 120 names, then 300 MB of nothing (sparse: it costs no disk), where the program may map only
    // 64 MB more: reading the file whole would run out of memory.
    {
        std::ofstream out(app_dir / "NoteNames.txt", std::ios::trunc);
        for (int i = 0; i < 120; ++i)
            out << "n" << i << "\n";
    }
    // resize_file pads the file with zero bytes after the 120 names.
    std::filesystem::resize_file(app_dir / "NoteNames.txt", std::uintmax_t(300) << 20);
    const BoundedRun run = RunWithinMemory(std::size_t(64) << 20, [this] {
        StartProgram();
        return Module1.NoteNameArray(0) == "n0" && Module1.NoteNameArray(119) == "n119";
    });
    EXPECT_NE(run, BoundedRun::OutOfMemory) << "the reader read on past the 120 names";
    EXPECT_EQ(run, BoundedRun::Passed);
}

TEST_F(MenuTest, AnUnreadableNoteNameFileDoesNotStopStartUp)
{
    // A folder under the file's name makes it unreadable; start-up must still show its window and
    // clear LaunchGuard.
    std::filesystem::remove(app_dir / "NoteNames.txt");
    std::filesystem::create_directory(app_dir / "NoteNames.txt");
    StartProgram();
    EXPECT_TRUE(StartUpWindow->Visible());
    EXPECT_EQ(Module1.LaunchGuard, 0);
}

TEST_F(MenuTest, TheAboutWindowCarriesTheVersionLine)
{
    StartProgram();
    EXPECT_EQ(AboutAerolune->StaticText3().Text(), VersionLine());
}
