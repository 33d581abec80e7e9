// Windows: how one is built, how its controls are found, what its accessor hands out before and
// after a close, and which window is active as windows are shown and hidden.
#include "platform_fixture.h"

#include "platform/event_bindings.h"
#include "platform/failure.h"

namespace platform_test {
namespace {

using PlatformWindows = PlatformTest;

using plat::ControlKind;

// Window handlers cannot capture a test's log, so they append through this pointer; each test
// points it at its log before building and resets it to nullptr afterwards.
std::vector<std::string>* build_log = nullptr;

// Tells the story of its own construction.
class StoryWindow : public plat::Window {
public:
    bool FileOpen() { return false; }

protected:
    // Sets the design values bind_events reads back: a visible form, the window's own Open and
    // Activate handlers, a slider at 40, a checked box and a canvas, all created in one call.
    void Layout() override
    {
        build_log->push_back("Layout");
        auto f = form();
        f.visible = true;
        apply(f);
        on_open = [] { build_log->push_back("window Open"); };
        on_activate = [] { build_log->push_back("window Activate"); };
        auto slider = row(ControlKind::Slider, "Slider1");
        slider.value = 40;
        auto box = row(ControlKind::CheckBox, "Check1");
        box.value = 1;
        create_controls({slider, box, canvas("Canvas1", 0, 0, 10, 10)});
    }
    // Runs once Layout has created every control: logs each control's name with its current value,
    // gives each an Open handler, then binds the menu table.
    void bind_events() override
    {
        for (const auto& c : controls()) {
            std::string seen = c->name();
            // The casts choose the detail logged: a slider adds its value, a check box checked or
            // unchecked, and a canvas adds nothing.
            if (auto* s = dynamic_cast<plat::Slider*>(c.get()))
                seen += " at " + std::to_string(s->Value());
            if (auto* b = dynamic_cast<plat::CheckBox*>(c.get()))
                seen += b->Value() ? " checked" : " unchecked";
            build_log->push_back("bind " + seen);
            c->on_open = [](plat::Control& self) { build_log->push_back(self.name() + " Open"); };
        }
        // The menu items' handlers come from the same table as the rest.
        static const plat::EventBinding<StoryWindow> menus[] = {plat::menu("FileOpen", &StoryWindow::FileOpen)};
        // Fills menu_handlers from the table; the loop below logs each bound item, so "bind menu
        // FileOpen" appears only if binding succeeded.
        plat::bind_events(*this, menus);
        for (const auto& [item, handler] : menu_handlers)
            build_log->push_back("bind menu " + item);
    }
};

TEST_F(PlatformWindows, AWindowIsBuiltLayoutFirstThenEachControlThenMenusThenOpenEvents)
{
    build_log = &log;
    plat::WindowAccessor<StoryWindow> story;
    // The whole build runs inside this one get(): Layout, one bind per control in creation order,
    // the menu, each control's Open, the window's Open, then Activate because the form was laid
    // out visible.
    story.get();
    build_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Layout",
                       "bind Slider1 at 40",
                       "bind Check1 checked",
                       "bind Canvas1",
                       "bind menu FileOpen",
                       "Slider1 Open",
                       "Check1 Open",
                       "Canvas1 Open",
                       "window Open",
                       "window Activate", // laid out visible: shown once it has opened
                   }));
}

TEST_F(PlatformWindows, ControlsAreFoundByNameInTheirOwnWindowAndArrayElementsByNameAndIndex)
{
    // Two elements of a control array named Canvas1 with indices 0 and 2, plus a slider; a second
    // window holds its own Slider1.
    auto& keys = make_window({canvas("Canvas1", 0, 0, 10, 10, 0), canvas("Canvas1", 10, 0, 10, 10, 2),
                              row(ControlKind::Slider, "Slider1")});
    auto& other = make_window({row(ControlKind::Slider, "Slider1")});

    ASSERT_NE(keys.find("Canvas1", 2), nullptr);
    EXPECT_EQ(keys.find("Canvas1", 2)->Left(), 10);
    EXPECT_EQ(keys.find("Canvas1", 2)->Index(), 2);
    // Index 1 is a gap between 0 and 2, and -1 and 120 lie outside the array; all three give
    // nullptr.
    for (int absent : {1, -1, 120})
        EXPECT_EQ(keys.find("Canvas1", absent), nullptr) << "index " << absent;
    // Names are looked up per window, so the same name in two windows yields two different
    // controls.
    EXPECT_NE(keys.find("Slider1"), other.find("Slider1"));
    EXPECT_EQ(&keys.find("Slider1")->window(), &keys);
    EXPECT_EQ(keys.find("Slider2"), nullptr);
    // get<> throws NilObjectException where find returns nullptr, for a missing name as well as a
    // missing array index.
    EXPECT_THROW(keys.get<plat::Slider>("Slider2"), plat::NilObjectException);
    EXPECT_THROW(keys.get<plat::Canvas>("Canvas1", 1), plat::NilObjectException);
}

TEST_F(PlatformWindows, ControlsStackInCreationOrder)
{
    // The per-control setup gives each canvas a mouse-down handler that logs its name and returns
    // false.
    auto& w = make_window({canvas("Lower", 0, 0, 50, 50), canvas("Upper", 0, 0, 50, 50)}, [&](plat::Control& c) {
        c.on_mouse_down = [&](plat::Control& self, int, int) {
            log.push_back(self.name());
            return false;
        };
    });
    ASSERT_EQ(w.controls().size(), 2u);
    EXPECT_EQ(w.controls()[0]->name(), "Lower");
    // Both canvases cover (10, 10); only "Upper", created last and so stacked on top, is logged.
    w.pointer_press(10, 10);
    EXPECT_EQ(log, std::vector<std::string>{"Upper"});
}

// Its second control fails while it is being created: its picture is missing.
class FailingWindow : public plat::Window {
protected:
    void Layout() override
    {
        apply(form());
        on_open = [] { build_log->push_back("window Open"); };
        auto second = canvas("Second", 0, 0, 10, 10);
        // The picture factory throws when the control asks for its picture while it is being
        // created.
        second.picture = []() -> plat::Picture* { throw plat::NilObjectException("picture"); };
        // create_control returns the new control, so each gets its Open handler as soon as it
        // exists; Second throws before its handler is set, and Third is never created.
        for (const auto& r : {canvas("First", 0, 0, 10, 10), second, canvas("Third", 0, 0, 10, 10)})
            create_control(r).on_open = [](plat::Control& self) { build_log->push_back(self.name() + " Open"); };
    }
};

TEST_F(PlatformWindows, AFailureWhileCreatingAControlEndsTheBuildThereKeepsEarlierControlsAndPropagates)
{
    build_log = &log;
    plat::WindowAccessor<FailingWindow> failing;
    EXPECT_THROW(failing.get(), plat::NilObjectException);
    build_log = nullptr;
    // The accessor still holds the partly built window: First exists and Third does not.
    auto* w = failing.existing();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->find("First"), nullptr);
    EXPECT_EQ(w->find("Third"), nullptr);
    // The build stopped before any Open event, First's and the window's included, so nothing was
    // logged.
    EXPECT_TRUE(log.empty()) << "no Open event runs: " << log.front();
}

// Counts Layout runs, that is, how many CountedWindow objects the accessor has built.
int built = 0;
class CountedWindow : public plat::Window {
protected:
    void Layout() override
    {
        ++built;
        apply(form());
        on_close = [] { build_log->push_back("Close"); };
        auto slider = row(ControlKind::Slider, "Slider1");
        slider.value = 5;
        create_controls({slider});
    }
};

TEST_F(PlatformWindows, TheAccessorBuildsAWindowOnFirstReferenceAndAfreshAfterItWasClosed)
{
    built = 0;
    build_log = &log;
    plat::WindowAccessor<CountedWindow> counted;
    // existing() builds nothing; built stays 0 until the first reference through the accessor.
    EXPECT_EQ(counted.existing(), nullptr);
    EXPECT_EQ(built, 0);

    // operator-> builds the window on first use, so built becomes 1 here.
    counted->get<plat::Slider>("Slider1").set_value(50);
    EXPECT_EQ(counted->get<plat::Slider>("Slider1").Value(), 50);
    EXPECT_EQ(built, 1);

    // The close runs inside a dispatched event: Close is logged, the window leaves the
    // application's list, and existing() is null at once.
    plat::loop().dispatch([&] { counted->Close(); });
    EXPECT_EQ(log, std::vector<std::string>{"Close"});
    EXPECT_EQ(counted.existing(), nullptr);
    EXPECT_TRUE(plat::app().windows().empty());
    // Runs work queued during the close before the window is referenced again.
    plat::loop().run_pending();

    // The next reference builds a new window from Layout's design value 5, not the 50 set earlier,
    // and built becomes 2.
    EXPECT_EQ(counted->get<plat::Slider>("Slider1").Value(), 5) << "rebuilt from its design values";
    EXPECT_EQ(built, 2);
    EXPECT_EQ(plat::app().windows().size(), 1u);
    build_log = nullptr;
}

TEST_F(PlatformWindows, ClosingAWindowRaisesItsCloseOnceAndTheWindowIsGone)
{
    auto& w = make_window();
    w.on_close = note("Close");
    w.Show();
    // Two Closes within one event raise Close only once.
    plat::loop().dispatch([&] {
        w.Close();
        w.Close();
    });
    EXPECT_EQ(log, std::vector<std::string>{"Close"});
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(plat::app().windows().empty());
    EXPECT_EQ(plat::app().active_window(), nullptr);
}

TEST_F(PlatformWindows, MovedIsRaisedForTheUsersMovesOnlyAndAfterTheCurrentEvent)
{
    auto& w = make_window();
    w.Show();
    w.on_moved = [&] { log.push_back("Moved to " + std::to_string(w.Left()) + "," + std::to_string(w.Top())); };
    // None of these four code-made position and size changes may raise Moved.
    plat::loop().dispatch([&] {
        w.set_top(20);
        w.set_left(10);
        w.set_position(50, 60);
        w.set_size(300, 100);
    });
    // A report matching the position code set is not a user's move, so no Moved appears even after
    // run_pending.
    w.user_moved(50, 60); // the window manager reporting the move code made
    plat::loop().run_pending();
    EXPECT_TRUE(log.empty()) << log.front();

    // A real move to (300, 200) queues Moved instead of raising it inside user_moved; run_pending
    // raises it, and the handler reads the new Left and Top.
    w.user_moved(300, 200);
    EXPECT_TRUE(log.empty()) << "not inside the report of the move";
    plat::loop().run_pending();
    EXPECT_EQ(log, std::vector<std::string>{"Moved to 300,200"});
}

// A shown window lies wholly on the screen, menu bar included, so its menus can be reached; Top and
// Left stay the content area's.
TEST_F(PlatformWindows, AShownWindowKeepsItsWholeFrameOnTheScreen)
{
    struct Case {
        const char* what;
        plat::Rect available;          // the main screen's available area
        std::vector<plat::Rect> others; // further screens
        bool menu_bar;
        plat::Frame frame;
        plat::Rect asked;              // content area set in code before the window shows
        int left, top;                 // where its content area shows
    };
    // A 1280 by 1024 main screen at the origin; MenuBarHeight is set to 19 below, which gives the
    // top of 19 in the menu-bar cases.
    const plat::Rect full{0, 0, 1280, 1024};
    // Worked rows: 1200 + 210 = 1410 passes 1280, so left becomes 1280 - 210 = 1070; 1000 + 66 =
    // 1066 passes 1024, so top becomes 1024 - 66 = 958; a panel pushes the available top to 32,
    // plus 19 gives 51; at 1100 tall the window cannot fit, and the top edge, 19, wins.
    const Case cases[] = {
        {"at the top, with a menu bar", full, {}, true, plat::Frame::Document, {0, 0, 210, 66}, 0, 19},
        {"at the top of a movable modal window", full, {}, true, plat::Frame::MovableModal, {0, 0, 796, 494}, 0, 19},
        {"at the top, without a menu bar", full, {}, false, plat::Frame::Document, {0, 0, 210, 66}, 0, 0},
        {"a box frame carries no menu bar", full, {}, true, plat::Frame::ShadowedBox, {0, 0, 210, 66}, 0, 0},
        {"under a panel along the top", {0, 32, 1280, 992}, {}, true, plat::Frame::Document, {6, 0, 210, 66}, 6, 51},
        {"off the left edge", full, {}, true, plat::Frame::Document, {-40, 300, 210, 66}, 0, 300},
        {"past the right edge", full, {}, true, plat::Frame::Document, {1200, 300, 210, 66}, 1070, 300},
        {"past the bottom", full, {}, true, plat::Frame::Document, {100, 1000, 210, 66}, 100, 958},
        {"taller than the screen: the top wins", full, {}, true, plat::Frame::Document, {100, 300, 400, 1100}, 100, 19},
        {"already on the screen", full, {}, true, plat::Frame::Document, {300, 200, 210, 66}, 300, 200},
        {"at the top of a second screen", full, {{1280, 0, 1280, 1024}}, true, plat::Frame::Document,
         {1500, 0, 210, 66}, 1500, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same screen object serves every case, so each case overwrites all of its fields,
        // OtherAvailable included.
        plat::Screen& s = plat::screen();
        s.AvailableLeft = c.available.left;
        s.AvailableTop = c.available.top;
        s.AvailableWidth = c.available.width;
        s.AvailableHeight = c.available.height;
        s.OtherAvailable = c.others;
        s.MenuBarHeight = 19;
        auto f = form(c.asked.width, c.asked.height);
        f.frame = c.frame;
        f.menu_bar_visible = c.menu_bar;
        auto& w = make_window({}, {}, f);
        w.on_moved = note("Moved");
        w.set_position(c.asked.left, c.asked.top);
        // Placement is not adjusted while the window is hidden; Show applies the rule.
        EXPECT_EQ(w.Top(), c.asked.top) << "a hidden window keeps the place code gave it";
        w.Show();
        EXPECT_EQ(w.Left(), c.left);
        EXPECT_EQ(w.Top(), c.top);

        // Moved again in code while it shows: the same rule.
        w.set_position(c.asked.left, c.asked.top);
        EXPECT_EQ(w.Left(), c.left);
        EXPECT_EQ(w.Top(), c.top);
        plat::loop().run_pending();
        EXPECT_TRUE(log.empty()) << "a move in code raises no Moved";
        // Each case closes its window before the next case makes its own.
        w.Close();
    }
}

TEST_F(PlatformWindows, AUsersMoveStaysWhereTheUserPutIt)
{
    plat::screen().MenuBarHeight = 19;
    auto& w = make_window();
    w.Show();
    // The on-screen rule covers only placement by code: a user's move to (-30, 0) is kept, even
    // off the left edge and over the 19-pixel menu bar.
    w.user_moved(-30, 0);
    EXPECT_EQ(w.Left(), -30);
    EXPECT_EQ(w.Top(), 0);
}

class PlatformActivation : public PlatformTest {
protected:
    // Makes a hidden window with the given frame whose Activate and Deactivate handlers log its
    // name.
    SketchWindow& window(const std::string& name, plat::Frame frame = plat::Frame::Document)
    {
        auto f = form();
        f.frame = frame;
        auto& w = make_window({}, {}, f);
        w.on_activate = note(name + " Activate");
        w.on_deactivate = note(name + " Deactivate");
        return w;
    }
};

TEST_F(PlatformActivation, ShowingAWindowBringsItToTheFrontAndActivatesItAfterTheOldOneDeactivates)
{
    auto& a = window("A");
    auto& b = window("B");
    a.Show();
    b.Show();
    a.Show();
    // Showing A first activates it with no prior deactivation; every later Show deactivates the
    // current window before activating the new one.
    EXPECT_EQ(log, (std::vector<std::string>{"A Activate", "A Deactivate", "B Activate", "B Deactivate",
                                             "A Activate"}));
    EXPECT_EQ(plat::app().active_window(), &a);
    // The back of windows() is the frontmost window.
    EXPECT_EQ(plat::app().windows().back().get(), &a);
}

TEST_F(PlatformActivation, HidingTheActiveWindowActivatesTheNextVisibleOne)
{
    auto& a = window("A");
    auto& hidden = window("Hidden");
    auto& b = window("B");
    a.Show();
    b.Show();
    log.clear();
    b.Hide();
    // Hidden was never shown, so it is skipped and A, the next visible window, is activated.
    EXPECT_EQ(log, (std::vector<std::string>{"B Deactivate", "A Activate"}));
    EXPECT_EQ(plat::app().active_window(), &a);
    EXPECT_FALSE(hidden.Visible());
}

TEST_F(PlatformActivation, AFloatingWindowHearsItsOwnActivateAndDeactivateButNeverBecomesTheActiveWindow)
{
    auto& doc = window("Doc");
    auto& wood = window("Wood", plat::Frame::Floating);
    doc.Show();
    wood.Show();
    EXPECT_EQ(plat::app().active_window(), &doc);
    EXPECT_EQ(plat::app().front_window(), &doc);
    wood.Hide();
    // Wood hears Activate when shown and Deactivate when hidden, yet active and front window stay
    // Doc throughout, and Doc gets no second Activate.
    EXPECT_EQ(log, (std::vector<std::string>{"Doc Activate", "Wood Activate", "Wood Deactivate"}));
    EXPECT_EQ(plat::app().active_window(), &doc);
}

TEST_F(PlatformActivation, AClickOnAFloatingWindowActivatesItAndAClickElsewhereDeactivatesItOnce)
{
    auto& doc = window("Doc");
    auto& wood = window("Wood", plat::Frame::Floating);
    doc.Show();
    wood.Show();
    log.clear();
    wood.pointer_press(5, 5);
    wood.pointer_release(5, 5);
    doc.pointer_press(5, 5);
    doc.pointer_release(5, 5);
    doc.pointer_press(5, 5);
    doc.pointer_release(5, 5);
    wood.Hide();
    // The click on Wood raises Wood Activate and the first click on Doc raises Wood Deactivate;
    // the second Doc click and the Hide add nothing, because Wood is already deactivated.
    EXPECT_EQ(log, (std::vector<std::string>{"Wood Activate", "Wood Deactivate"}));
    EXPECT_EQ(plat::app().active_window(), &doc);
}

TEST_F(PlatformActivation, AFloatingWindowThatHidesOnDeactivateHearsItOnceWhenAnotherWindowIsClicked)
{
    auto& doc = window("Doc");
    auto& wood = window("Wood", plat::Frame::Floating);
    // This handler hides Wood from inside its own Deactivate; the hide must not raise a second
    // Deactivate.
    wood.on_deactivate = [&] {
        log.push_back("Wood Deactivate");
        wood.Hide();
    };
    doc.Show();
    wood.Show();
    log.clear();
    doc.pointer_press(5, 5);
    EXPECT_EQ(log, std::vector<std::string>{"Wood Deactivate"});
    EXPECT_FALSE(wood.Visible());
}

TEST_F(PlatformActivation, AFloatingWindowStaysAboveADocumentWindowShownAfterIt)
{
    auto& wood = window("Wood", plat::Frame::Floating);
    auto& doc = window("Doc");
    wood.Show();
    doc.Show();
    // Wood was shown first, yet it stays frontmost while Doc, shown later, becomes the active
    // window.
    EXPECT_EQ(plat::app().windows().back().get(), &wood);
    EXPECT_EQ(plat::app().active_window(), &doc);
}

} // namespace
} // namespace platform_test
