// Event binding tables: every program window's table fits its window, a row that does not fit
// fails the window's build, a handler of the wrong shape for its event does not compile, and the
// window's own events and its menu items are bound from the same table as its controls'.
#include "app/startup_window.h"
#include "core/info_windows.h"
#include "editor/userwin.h"
#include "platform/event_bindings.h"
#include "platform_fixture.h"
#include "presets/applet1.h"
#include "presets/random_win.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using plat::ControlKind;

using ProgramWindowBindings = ProgramTest;

// Each window is fetched inside its own try, so a BadBinding from one window's build becomes a
// non-fatal failure tagged with that window's name, and the windows after it are still checked.
TEST_F(ProgramWindowBindings, EveryProgramWindowBuildsWithNoBindingThatFailsToFit)
{
    // These are factories rather than references: a window is fetched only when the loop calls it,
    // so a throw while building it reaches the catch below instead of escaping from this array's
    // initialiser.
    const std::pair<const char*, std::function<plat::Window&()>> windows[] = {
        {"presets window", [&]() -> plat::Window& { return Applet1.get(); }},
        {"start-up window", [&]() -> plat::Window& { return StartUpWindow.get(); }},
        {"editor", [&]() -> plat::Window& { return userwin.get(); }},
        {"random play settings", [&]() -> plat::Window& { return RandomWin.get(); }},
        {"help text", [&]() -> plat::Window& { return ControlsWindow.get(); }},
        {"about", [&]() -> plat::Window& { return AboutAerolune.get(); }},
        {"Setweaver info", [&]() -> plat::Window& { return infowindow.get(); }},
        {"wood hint", [&]() -> plat::Window& { return Wood.get(); }},
    };
    for (const auto& [name, window] : windows) {
        try {
            // The window itself is discarded; all that matters is whether fetching it throws.
            window();
        } catch (const plat::BadBinding& bad) {
            ADD_FAILURE() << name << ": " << bad.what();
        }
    }
}

// A window whose binding table a test chooses: a canvas array of two, a bevel button, a timer.
class BoundWindow : public plat::Window {
public:
    // Every handler only appends a line to `log`, so a test can compare which handlers ran, in
    // what order and with which arguments, against one expected list.
    void Ring() { log.push_back("Ring"); }
    // This index-taking shape is the one rejected when it is bound to Button1, which is in no
    // control array.
    void RingAt(int32_t index) { log.push_back("Ring " + std::to_string(index)); }
    void Tick() { log.push_back("Tick"); }
    // This is the press shape for a control in an array: the sender's index comes first, then the
    // point.
    bool Press(int32_t index, int32_t X, int32_t Y)
    {
        log.push_back("Press " + std::to_string(index) + " at " + std::to_string(X) + "," + std::to_string(Y));
        return false;
    }
    void Enter() { log.push_back("Enter"); }
    void Opened() { log.push_back("window Open"); }
    // This has the same press shape without the index, which is the shape the window's own press
    // row accepts.
    bool PressedOutside(int32_t X, int32_t Y)
    {
        log.push_back("window press at " + std::to_string(X) + "," + std::to_string(Y));
        return false;
    }
    bool FileOpen()
    {
        log.push_back("window FileOpen");
        return true;
    }

    // `make()` fills this before `build()`, because `bind_events` reads it during the build.
    std::vector<plat::EventBinding<BoundWindow>> rows;
    std::vector<std::string> log;

protected:
    void Layout() override
    {
        apply(platform_test::form());
        // Both canvases are named Canvas1 and differ only in their last argument, 0 and 1. The
        // canvases cover x 0–100 and y 0–50, Button1 covers x 0–50 and y 100–120, and the timer
        // has no area.
        create_controls({platform_test::canvas("Canvas1", 0, 0, 50, 50, 0),
                         platform_test::canvas("Canvas1", 50, 0, 50, 50, 1),
                         platform_test::row(ControlKind::BevelButton, "Button1", 0, 100, 50, 20),
                         platform_test::timer_row("Timer1")});
    }
    void bind_events() override { plat::bind_events(*this, rows); }
};

// A wrong pairing of event and handler shape is a compile error, so these are checked here.
template <auto H>
concept ActionHandler = requires { plat::action("Button1", H); };
// A row that cannot be formed makes the requires-expression false instead of a hard error, so the
// static_asserts below can check that the right shapes compile and the wrong ones are turned away.
template <auto H>
concept PressHandler = requires { plat::press("Canvas1", H); };
template <auto H>
concept PaintHandler = requires { plat::paint("Canvas1", H); };
static_assert(ActionHandler<&BoundWindow::Ring>);
static_assert(!ActionHandler<&BoundWindow::Press>);
static_assert(PressHandler<&BoundWindow::Press>);
static_assert(!PressHandler<&BoundWindow::Ring>, "a MouseDown row cannot take an Action handler");
static_assert(!PaintHandler<&BoundWindow::Ring>);
template <auto H>
concept WindowPressHandler = requires { plat::press(H); };
template <auto H>
concept MenuHandler = requires { plat::menu("FileOpen", H); };
static_assert(WindowPressHandler<&BoundWindow::PressedOutside>);
static_assert(!WindowPressHandler<&BoundWindow::Press>, "the window's own events take no index");
static_assert(MenuHandler<&BoundWindow::FileOpen>);
static_assert(!MenuHandler<&BoundWindow::Ring>, "a menu handler says whether it handled the command");

class EventBindings : public platform_test::PlatformTest {
protected:
    // A BadBinding is caught into `failure`, and the window is returned even when its build
    // failed. The local shared_ptr ends with this call, so the returned reference depends on
    // `adopt_window` keeping the window.
    BoundWindow& make(std::vector<plat::EventBinding<BoundWindow>> rows)
    {
        auto w = std::make_shared<BoundWindow>();
        w->rows = std::move(rows);
        plat::adopt_window(w);
        try {
            w->build();
        } catch (const plat::BadBinding& bad) {
            failure = bad.what();
        }
        return *w;
    }
    // This stays empty when the build succeeds, which is why the passing tests assert that it
    // equals "".
    std::string failure;
};

TEST_F(EventBindings, ARowThatDoesNotFitFailsTheBuildAndNamesTheRow)
{
    using W = BoundWindow;
    const struct {
        const char* behaviour;
        plat::EventBinding<W> row;
        const char* reported;
    } cases[] = {
        {"a control name with a typo", plat::action("Buton1", &W::Ring), "Buton1 names no control"},
        {"Action bound on a canvas", plat::action("Canvas1", &W::Ring), "Canvas1 has no Action event"},
        {"a mouse event bound on a timer", plat::mouse_enter("Timer1", &W::Enter), "Timer1 has no MouseEnter event"},
        {"a list's Change bound on a button", plat::change("Button1", &W::Ring), "Button1 has no Change event"},
        {"an index handler on a control outside an array", plat::action("Button1", &W::RingAt),
         "Button1 is in no control array, but its Action handler takes an index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Both the fixture state and the previous case's message are cleared, so a case cannot
        // pass on an earlier case's failure.
        reset();
        failure.clear();
        // The valid Timer1 row sits beside each bad row, so any failure comes from the case's own
        // row.
        make({plat::action("Timer1", &W::Tick), c.row});
        EXPECT_NE(failure.find(c.reported), std::string::npos) << failure;
    }
}

TEST_F(EventBindings, EveryRowThatDoesNotFitIsReportedInOneFailure)
{
    using W = BoundWindow;
    // The middle row fits. The expected text joins the two misfits in table order with "; ", which
    // shows that the build collects every misfit before it fails.
    make({plat::action("Canvas1", &W::Ring), plat::action("Button1", &W::Ring), plat::press("Canvas9", &W::Press)});
    EXPECT_NE(failure.find("Canvas1 has no Action event; Canvas9 names no control"), std::string::npos) << failure;
}

TEST_F(EventBindings, RowsThatFitReachTheirHandlersAndAnArrayHandlerHearsTheSendersIndex)
{
    using W = BoundWindow;
    BoundWindow& w = make({plat::press("Canvas1", &W::Press), plat::action("Button1", &W::Ring),
                           plat::action("Timer1", &W::Tick)});
    ASSERT_EQ(failure, "");
    // The point (60,10) falls in the second canvas, which spans x 50–100. It is logged as index 1
    // at 10,10, so the point the handler gets is relative to the canvas.
    w.pointer_press(60, 10);
    w.pointer_release(60, 10);
    // The point (10,110) lies inside Button1, so the release completes its Action and Ring is
    // logged.
    w.pointer_press(10, 110);
    w.pointer_release(10, 110);
    w.get<plat::Timer>("Timer1").set_period(5);
    w.get<plat::Timer>("Timer1").set_mode(1);
    // The timer's period is 5, so advancing the loop by 5 fires its Action and produces the single
    // expected Tick.
    plat::loop().advance(5);
    EXPECT_EQ(w.log, (std::vector<std::string>{"Press 1 at 10,10", "Ring", "Tick"}));
}

TEST_F(EventBindings, TheWindowsOwnEventsAndItsMenuItemsAreBoundFromTheSameTable)
{
    using W = BoundWindow;
    plat::MenuItem open_item;
    open_item.name = "FileOpen";
    open_item.auto_enable = true;
    // The FileOpen item is put on the menu bar before the window is built, so the menu row can
    // find it.
    plat::app().menu_bar().menus = {{"FileMenu", "File", {open_item}}};
    BoundWindow& w = make({plat::action("Button1", &W::Ring), plat::open(&W::Opened), plat::press(&W::PressedOutside),
                           plat::menu("FileOpen", &W::FileOpen)});
    ASSERT_EQ(failure, "");
    // Showing the window fires its Open event.
    w.Show();
    // The point (150,150) is outside every control, so the press goes to the window's own press
    // handler.
    w.pointer_press(150, 150);
    w.pointer_release(150, 150);
    // The menu command goes through the application and reaches this window's menu row.
    plat::app().menu_command("FileOpen");
    // Ring never appears because Button1 is never pressed.
    EXPECT_EQ(w.log, (std::vector<std::string>{"window Open", "window press at 150,150", "window FileOpen"}));
}

} // namespace
