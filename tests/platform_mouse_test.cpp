// Mouse routing inside a window: which control a press, a move or a release reaches, press
// capture, the order of enter and exit, and what lets the mouse through to what lies beneath.
#include "platform_fixture.h"

namespace platform_test {
namespace {

using plat::ControlKind;

// Tests of which control hears each pointer event; positions in the log are relative to the
// control's top-left corner.
class PlatformMouse : public PlatformTest {
protected:
    // Every mouse event of the control goes to the log as "<name> <event>[ x,y]".
    void listen(plat::Control& c, bool capture = true)
    {
        const std::string n = c.name();
        c.on_mouse_enter = [this, n](plat::Control&) { log.push_back(n + " Enter"); };
        c.on_mouse_exit = [this, n](plat::Control&) { log.push_back(n + " Exit"); };
        c.on_mouse_move = [this, n](plat::Control&, int x, int y) { log.push_back(n + " Move " + at(x, y)); };
        c.on_mouse_down = [this, n, capture](plat::Control&, int x, int y) {
            log.push_back(n + " Down " + at(x, y));
            return capture;
        };
        c.on_mouse_up = [this, n](plat::Control&, int x, int y) { log.push_back(n + " Up " + at(x, y)); };
    }
    void listen_to_window(plat::Window& w)
    {
        // Returns false, so the window only records the press.
        w.on_mouse_down = [this](int x, int y) {
            log.push_back("window Down " + at(x, y));
            return false;
        };
    }
    static std::string at(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// Upper spans 50..150 and lies above Lower; the press at 60,70 reaches it at 60-50, 70-50 = 10,20,
// preceded by Enter since no move came first.
TEST_F(PlatformMouse, APressGoesToTheTopmostControlThatTakesTheMouse)
{
    auto& w = make_window({canvas("Lower", 0, 0, 100, 100), canvas("Upper", 50, 50, 100, 100)});
    listen(w.get<plat::Canvas>("Lower"), false);
    listen(w.get<plat::Canvas>("Upper"), false);
    w.pointer_press(60, 70);
    EXPECT_EQ(log, (std::vector<std::string>{"Upper Enter", "Upper Down 10,20"}));
}

TEST_F(PlatformMouse, AStaticTextThatBindsNoMouseEventLetsTheMouseThroughToTheCanvasBeneath)
{
    // The label covers 10..60 by 10..30; Canvas1 sits at 0,0, so its positions equal window
    // positions, and hiding then showing the label changes nothing.
    auto& w = make_window({canvas("Canvas1", 0, 0, 100, 100), row(ControlKind::StaticText, "Label", 10, 10, 50, 20)});
    listen(w.get<plat::Canvas>("Canvas1"), false);
    w.pointer_move(5, 5);
    w.pointer_move(20, 15); // over the label
    w.get<plat::StaticText>("Label").set_visible(false);
    w.get<plat::StaticText>("Label").set_visible(true);
    w.pointer_press(20, 15);
    EXPECT_EQ(log, (std::vector<std::string>{"Canvas1 Enter", "Canvas1 Move 5,5", "Canvas1 Move 20,15",
                                             "Canvas1 Down 20,15"}));
}

// After the capturing press, moves over Other are silent; the release still goes to Key at 130,20,
// outside its 50 by 50 bounds.
TEST_F(PlatformMouse, ACapturingPressSendsTheReleaseToTheSameControlWithNoHoverEventsUntilThen)
{
    auto& w = make_window({canvas("Key", 0, 0, 50, 50), canvas("Other", 100, 0, 50, 50)});
    listen(w.get<plat::Canvas>("Key"), true);
    listen(w.get<plat::Canvas>("Other"), true);
    w.pointer_move(10, 10);
    w.pointer_press(10, 10);
    log.clear();
    w.pointer_move(120, 10);
    w.pointer_move(130, 20);
    EXPECT_TRUE(log.empty()) << log.front();
    w.pointer_release(130, 20);
    // The hover is recomputed on release: the new control hears it first.
    EXPECT_EQ(log, (std::vector<std::string>{"Key Up 130,20", "Other Enter", "Key Exit"}));
}

// A press handler returning false gets no Up.
TEST_F(PlatformMouse, APressThatIsNotCapturedGetsNoRelease)
{
    auto& w = make_window({canvas("Key", 0, 0, 50, 50)});
    listen(w.get<plat::Canvas>("Key"), false);
    w.pointer_press(10, 10);
    w.pointer_release(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"Key Enter", "Key Down 10,10"}));
}

TEST_F(PlatformMouse, MovingFromOneControlToAnotherRaisesTheNewEnterBeforeTheOldExit)
{
    // White spans 0..50 by 0..100, Black 30..70 by 0..50; at 40,20 both contain the pointer and
    // Black, added later, is on top, hearing it at 40-30 = 10,20.
    auto& w = make_window({canvas("White", 0, 0, 50, 100), canvas("Black", 30, 0, 40, 50)});
    listen(w.get<plat::Canvas>("White"));
    listen(w.get<plat::Canvas>("Black"));
    w.pointer_move(10, 80);
    w.pointer_move(40, 20);
    w.pointer_move(40, 80);
    EXPECT_EQ(log, (std::vector<std::string>{"White Enter", "White Move 10,80", "Black Enter", "White Exit",
                                             "Black Move 10,20", "White Enter", "Black Exit",
                                             "White Move 40,80"}));
}

TEST_F(PlatformMouse, ACanvasBindingOnlyEnterAndExitStillTakesThePress)
{
    // Guard covers the strip 0..100 by 0..10 above Key; the press at 50,5 stops at Guard, so Key
    // and the window hear nothing, and no Exit follows since the pointer never leaves.
    auto& w = make_window({canvas("Key", 0, 0, 100, 100), canvas("Guard", 0, 0, 100, 10)});
    listen(w.get<plat::Canvas>("Key"));
    listen_to_window(w);
    auto& guard = w.get<plat::Canvas>("Guard");
    guard.on_mouse_enter = note("Guard Enter");
    guard.on_mouse_exit = note("Guard Exit");
    w.pointer_press(50, 5);
    w.pointer_release(50, 5);
    EXPECT_EQ(log, std::vector<std::string>{"Guard Enter"});
}

TEST_F(PlatformMouse, APressOnNoControlThatTakesTheMouseGoesToTheWindow)
{
    auto& w = make_window({canvas("Key", 0, 0, 50, 50), row(ControlKind::StaticText, "Label", 100, 100, 50, 20)});
    listen(w.get<plat::Canvas>("Key"));
    listen_to_window(w);
    w.pointer_press(120, 110); // on the label, which lets the mouse through
    w.pointer_release(120, 110);
    // 70,10 lies right of Key, which ends at x 50, so the window gets it.
    w.pointer_press(70, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"window Down 120,110", "window Down 70,10"}));
}

TEST_F(PlatformMouse, AHiddenOrDisabledControlHearsNothingOfTheMouse)
{
    // Two states times two timings make four cases; Beneath has no handlers, so any log entry must
    // come from Off.
    const std::pair<const char*, std::function<void(plat::Control&)>> states[] = {
        {"hidden", [](plat::Control& c) { c.set_visible(false); }},
        {"disabled", [](plat::Control& c) { c.set_enabled(false); }},
    };
    for (const auto& [state, put] : states) {
        for (bool under_pointer : {false, true}) {
            SCOPED_TRACE(std::string(state) + (under_pointer ? " under the pointer" : " before the pointer came"));
            reset();
            log.clear();
            auto& w = make_window({canvas("Beneath", 0, 0, 100, 100), canvas("Off", 0, 0, 50, 50)});
            listen(w.get<plat::Canvas>("Off"));
            if (under_pointer)
                w.pointer_move(5, 5);
            log.clear();
            put(w.get<plat::Canvas>("Off"));
            w.pointer_move(10, 10);
            w.pointer_press(10, 10);
            w.pointer_release(10, 10);
            // 70,70 is outside Off, so a stale hover would show up here as an Exit.
            w.pointer_move(70, 70);
            EXPECT_TRUE(log.empty()) << log.front();
        }
    }
}

TEST_F(PlatformMouse, AHiddenControlLetsThePressReachTheControlBeneath)
{
    auto& w = make_window({canvas("Beneath", 0, 0, 100, 100), canvas("Off", 0, 0, 50, 50)});
    listen(w.get<plat::Canvas>("Beneath"), false);
    listen(w.get<plat::Canvas>("Off"), false);
    w.get<plat::Canvas>("Off").set_visible(false);
    w.pointer_press(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"Beneath Enter", "Beneath Down 10,10"}));
}

TEST_F(PlatformMouse, ABevelButtonActsOnAReleaseInsideItOnly)
{
    // The press at 10,10 is inside the 50 by 20 button; a release at 20,10 is inside and acts
    // once, one at 120,10 is outside and does not act.
    const std::tuple<const char*, int, int, int> releases[] = {
        {"released inside", 20, 10, 1},
        {"released outside", 120, 10, 0},
    };
    for (const auto& [where, x, y, actions] : releases) {
        SCOPED_TRACE(where);
        reset();
        auto& w = make_window({row(ControlKind::BevelButton, "BevelButton1", 0, 0, 50, 20)});
        int count = 0;
        w.get<plat::BevelButton>("BevelButton1").on_action = [&](plat::Button&) { ++count; };
        w.pointer_press(10, 10);
        w.pointer_move(x, y);
        w.pointer_release(x, y);
        EXPECT_EQ(count, actions);
    }
}

TEST_F(PlatformMouse, APressedButtonKnowsWhetherThePointerIsOverItStillAndRepaintsWhenThatChanges)
{
    // The bevel button spans 0..50 by 0..20; the push button at 100..150 shows a press stays with
    // the control it began on even over another button.
    auto& w = make_window({row(ControlKind::BevelButton, "BevelButton1", 0, 0, 50, 20),
                           row(ControlKind::PushButton, "PushButton1", 100, 0, 50, 20)});
    const plat::Control& held = w.get<plat::BevelButton>("BevelButton1");
    EXPECT_EQ(w.pressed(), nullptr);
    w.pointer_press(10, 10);
    EXPECT_EQ(w.pressed(), &held);
    EXPECT_TRUE(w.pressed_inside());

    const struct {
        const char* step;
        int x, y;
        bool inside;
    } moves[] = {
        {"within it", 30, 15, true},
        {"off it, over another button", 120, 10, false},
        {"back onto it", 5, 5, true},
        {"off it to nothing", 300, 300, false},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.step);
        const uint64_t before = w.revision();
        w.pointer_move(m.x, m.y);
        EXPECT_EQ(w.pressed(), &held) << "the press stays with the button it began on";
        EXPECT_EQ(w.pressed_inside(), m.inside);
        // revision() changes only when pressed_inside flips, so only the move within the button
        // leaves it equal.
        EXPECT_EQ(w.revision() != before, std::string(m.step) != "within it") << "repainted only on a change";
    }
    w.pointer_release(300, 300);
    EXPECT_EQ(w.pressed(), nullptr);
    EXPECT_FALSE(w.pressed_inside());
}

} // namespace
} // namespace platform_test
