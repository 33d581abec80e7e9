// Where the program's windows show on a screen whose windows carry their menu bar above the
// content area, under a window manager's title bar or none: wherever the program puts them, the
// whole window, title bar and menu bar included, is on the screen, so it can be dragged and its
// menus reached.
#include "app/startup_window.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "editor/userwin.h"
#include "presets/applet1.h"
#include "program_fixture.h"

#include <functional>

namespace {

class WindowPlacement : public ProgramTest {
public:
    void SetUp() override
    {
        ProgramTest::SetUp();
        plat::screen().MenuBarHeight = 19;
    }
    // Start-up through the hand-over: the presets window shows.
    void Start()
    {
        StartProgram();
        plat::loop().advance(4100);
        ASSERT_TRUE(Applet1->Visible());
    }
    // Quits, then starts again from the preferences file the quit wrote.
    void QuitAndStartAgain()
    {
        plat::app().menu_command("FileQuit");
        plat::loop().run_pending();
        plat::set_app(nullptr);
        plat::loop().reset();
        ResetModule1();
        Engine.reset();
        Start();
    }
};

TEST_F(WindowPlacement, AWindowPutAtTheTopOfTheScreenShowsItsTitleAndMenuBarOnTheScreen)
{
    struct Case {
        const char* what;
        std::function<void(WindowPlacement&)> act;
        std::function<plat::Window&()> window;
        int left; // the place's own left, which the form's clamp may have moved in
    };
    const Case cases[] = {
        {"the small presets form at a remembered place of 0, 0",
         [](WindowPlacement&) {
             Module1.WindowTopS = 0, Module1.WindowLeftS = 0;
             plat::Control& toggle = Applet1->RingSmllChime();
             Applet1->pointer_press(toggle.Left() + 5, toggle.Top() + 5);
             Applet1->pointer_release(toggle.Left() + 5, toggle.Top() + 5);
             plat::loop().run_pending();
         },
         []() -> plat::Window& { return Applet1.get(); }, 6},
        {"the Setweaver info window put at 0, 0 by code",
         [](WindowPlacement&) {
             infowindow->set_position(0, 0);
             infowindow->Show();
         },
         []() -> plat::Window& { return infowindow.get(); }, 0},
        {"the presets window shown again by a reopen at a remembered place of 0, 0",
         [](WindowPlacement&) {
             plat::app().menu_command("FileClose");
             Module1.WindowTopL = 0, Module1.WindowLeftL = 0;
             plat::app().deliver_reopen();
             plat::loop().run_pending();
         },
         []() -> plat::Window& { return Applet1.get(); }, 0},
        {"the presets window restored from stored places of 0",
         [](WindowPlacement& t) {
             // Moved there by the user: the first run's quit stores the window's own place.
             Applet1->user_moved(0, 0);
             plat::loop().run_pending();
             t.QuitAndStartAgain();
         },
         []() -> plat::Window& { return Applet1.get(); }, 0},
    };
    bool first = true;
    // No window manager, and one with a 22-pixel title bar and 1-pixel borders.
    for (const plat::Margins frame : {plat::Margins{}, plat::Margins{1, 22, 1, 1}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE("title bar " + std::to_string(frame.top));
            if (!first) { // each case on a fresh program
                TearDown();
                SetUp();
            }
            first = false;
            plat::screen().WindowFrame = frame;
            Start();
            c.act(*this);
            plat::Window& w = c.window();
            ASSERT_TRUE(w.Visible());
            EXPECT_EQ(w.frame_bounds().top, 0) << "the title bar, or the menu bar, lies at the top of the screen";
            EXPECT_EQ(w.Top(), frame.top + 19) << "the content area lies below both";
            EXPECT_EQ(w.Left(), std::max(c.left, frame.left)) << "and its border on the screen too";
        }
    }
}

// A window manager's title bar is known only once it has framed a window of ours: windows shown
// before then are moved down under it, all but the borderless start-up window, which has none.
TEST_F(WindowPlacement, ATitleBarLearntAfterTheWindowsShowedKeepsThemOnTheScreen)
{
    StartProgram();
    StartUpWindow->set_position(100, 0);
    plat::loop().advance(4100);
    ASSERT_TRUE(Applet1->Visible());
    Module1.WindowTopS = 0, Module1.WindowLeftS = 6;
    plat::Control& toggle = Applet1->RingSmllChime();
    Applet1->pointer_press(toggle.Left() + 5, toggle.Top() + 5);
    Applet1->pointer_release(toggle.Left() + 5, toggle.Top() + 5);
    plat::loop().run_pending();
    StartUpWindow->Show();
    ASSERT_EQ(Applet1->Top(), 19);
    ASSERT_EQ(StartUpWindow->Top(), 0);

    plat::screen().WindowFrame = {1, 20, 1, 1};
    plat::loop().dispatch([] { plat::app().keep_windows_on_screen(); });

    EXPECT_EQ(Applet1->Top(), 20 + 19) << "the small form under its title bar and menu bar";
    EXPECT_EQ(Applet1->Left(), 6) << "its border was on the screen already";
    EXPECT_EQ(StartUpWindow->Top(), 0) << "a window with no title bar stays where it is";
}

// The Setweaver info window leaves its place to the platform: as a window manager places a new
// window, it opens a step down and right of the editor whose info button shows it, on the editor's
// screen, wholly on that screen, never in the screen's corner.
TEST_F(WindowPlacement, TheSetweaverInfoWindowOpensAStepDownAndRightOfTheEditor)
{
    struct Case {
        const char* what;
        std::function<void()> before; // what the user did with the editor first
        int left, top;                // where the info window's content area goes
    };
    // The editor is 771 x 523 under a 19-pixel menu bar; the info window 796 x 494.
    const Case cases[] = {
        {"the editor where it opened, centred on the screen: its frame at (254, 241)", [] {}, 254 + 32,
         241 + 32 + 19},
        {"the editor moved to the screen's bottom right: kept on the screen",
         [] { userwin->user_moved(1280 - 771, 1024 - 523); }, 1280 - 796, 1024 - 494},
        {"the editor moved onto a second screen: opened there",
         [] {
             plat::screen().OtherAvailable = {{1280, 0, 1920, 1080}};
             userwin->user_moved(1400, 119);
         },
         1400 + 32, 100 + 32 + 19},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        Start();
        const auto click = [](plat::Control& b) {
            plat::Window& w = b.window();
            plat::loop().dispatch([&] { w.pointer_press(b.Left() + 5, b.Top() + 5); });
            plat::loop().run_pending();
            plat::loop().dispatch([&] { w.pointer_release(b.Left() + 5, b.Top() + 5); });
            plat::loop().run_pending();
        };
        click(Applet1->BevelButton14()); // make your own chimes
        ASSERT_TRUE(userwin->Visible());
        c.before();
        plat::loop().run_pending();
        click(*userwin->find("BevelButton2")); // info
        ASSERT_TRUE(infowindow->Visible());
        EXPECT_EQ(infowindow->Left(), c.left);
        EXPECT_EQ(infowindow->Top(), c.top);

        // Hidden with OK and shown again, it comes back where it was.
        infowindow->PushButton1().click();
        plat::loop().run_pending();
        click(*userwin->find("BevelButton2"));
        EXPECT_EQ(infowindow->Left(), c.left);
        EXPECT_EQ(infowindow->Top(), c.top);
    }
}

} // namespace
