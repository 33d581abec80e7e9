// The user's input on lists, scroll bars and sliders, the mouse wheel, and where a window goes when
// it first shows, driven through the model's entry points exactly as the Qt view drives them: the
// press reaches the window and then the control under it in one event, the release in another,
// and what those post runs before the outcome is read.
#include "platform_fixture.h"

#include <algorithm>
#include <functional>

namespace platform_test {
namespace {

using plat::ControlKind;
using plat::ScrollStep;

// The fixture adds a click helper that follows the same event order as the view.
class PlatformInput : public PlatformTest {
protected:
    // A press at the control's centre, handed to the control as the view hands it what it found
    // there (a row, an arrow, the thumb's place), then the release there.
    template <class Act>
    static void click(plat::Window& w, plat::Control& c, Act&& on_control)
    {
        // The centre is taken from the control's current geometry, and the press and the release
        // use the same point.
        const int x = c.Left() + c.Width() / 2, y = c.Top() + c.Height() / 2;
        // The press and the control's own handling share one event, the release gets a second, and
        // run_pending lets whatever they posted run before the test reads the outcome.
        plat::loop().dispatch([&] {
            w.pointer_press(x, y);
            on_control();
        });
        plat::loop().dispatch([&] { w.pointer_release(x, y); });
        plat::loop().run_pending();
    }
};

// ---------------------------------------------------------------- lists

plat::ControlSpec list_row(int rows)
{
    // The list's rows come from its text, one row per line, named Row 0, Row 1 and so on.
    plat::ControlSpec r = row(ControlKind::ListBox, "Types", 10, 10, 120, 80);
    for (int i = 0; i < rows; ++i)
        r.text += (i ? "\n" : "") + std::string("Row ") + std::to_string(i);
    return r;
}

TEST_F(PlatformInput, APressOnAListSelectsTheRowUnderItCountedFromTheFirstRowShown)
{
    struct Case {
        const char* what;
        int rows;
        int scrolled;  // the first row shown
        int shown_row; // where the press lands, from the first row shown; -1 off the rows
        int selected;
    };
    // The row pressed counts from the first row shown. Scrolled 3 and pressed at 1 selects 4.
    // Scrolled 4 and pressed at 3 selects 7, the last of 8. Row 3 of a three-row list lies past
    // the end, giving -1.
    const Case cases[] = {
        {"a row of an unscrolled list", 8, 0, 2, 2},
        {"a row of a scrolled list", 8, 3, 1, 4},
        {"the last row of a list scrolled to its end", 8, 4, 3, 7},
        {"below the last row", 3, 0, 3, -1},
        {"the list's border, off the rows", 8, 0, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        auto& w = make_window({list_row(k.rows)});
        auto& l = w.get<plat::ListBox>("Types");
        // Row 0 is selected first, so a press that leaves the selection at row 0 counts no change.
        // Every other outcome counts exactly one.
        l.set_list_index(0);
        int changes = 0, doubles = 0;
        l.on_change = [&](plat::ListBox&) { ++changes; };
        l.on_double_click = [&](plat::ListBox&) { ++doubles; };
        // The arguments are the largest first row, a line and a page. With 8 rows and 4 shown, the
        // first row can go up to 4, and max keeps a three-row list at 0.
        l.scroll().set_extent(std::max(0, k.rows - 4), 1, 4); // four rows shown, as the view measures
        l.scroll().set(k.scrolled);

        click(w, l, [&] { l.press_row(k.shown_row, false); });
        EXPECT_EQ(l.ListIndex(), k.selected);
        EXPECT_EQ(changes, k.selected == 0 ? 0 : 1);
        EXPECT_EQ(doubles, 0);
    }
}

TEST_F(PlatformInput, ADoubleClickOnTheSelectedRowRaisesDoubleClickAndNoChange)
{
    auto& w = make_window({list_row(3)});
    auto& l = w.get<plat::ListBox>("Types");
    log.clear();
    l.on_change = note("Change");
    l.on_double_click = note("DoubleClick");
    // The first click selects row 1 (Change). A double click on that row gives DoubleClick alone.
    // A double click below the rows clears the selection, giving Change and index -1.
    click(w, l, [&] { l.press_row(1, false); });
    click(w, l, [&] { l.press_row(1, true); });
    click(w, l, [&] { l.press_row(5, true); }); // below the rows: nothing to open
    EXPECT_EQ(log, (std::vector<std::string>{"Change", "DoubleClick", "Change"}));
    EXPECT_EQ(l.ListIndex(), -1);
}

TEST_F(PlatformInput, AListScrollsByARowALineAndByTheRowsShownAPageWithinItsRows)
{
    auto& w = make_window({list_row(10)});
    auto& l = w.get<plat::ListBox>("Types");
    // Ten rows with four shown let the first row run from 0 to 6.
    l.scroll().set_extent(10 - 4, 1, 4);
    struct Step {
        ScrollStep step;
        int first_row;
    };
    // At 0 a line back stays 0, and a line forward gives 1. A page forward gives 5, and a second
    // page stops at the limit of 6, where a further line stays put. A page back gives 2.
    const Step steps[] = {
        {ScrollStep::LineBack, 0},    {ScrollStep::LineForward, 1}, {ScrollStep::PageForward, 5},
        {ScrollStep::PageForward, 6}, {ScrollStep::LineForward, 6}, {ScrollStep::PageBack, 2},
    };
    for (const Step& s : steps) {
        l.scroll().step(s.step);
        EXPECT_EQ(l.scroll().value(), s.first_row) << int(s.step);
    }
    // A selection brought into view scrolls the least: to the top, or just to the bottom.
    l.scroll().show(0);
    EXPECT_EQ(l.scroll().value(), 0);
    // Bringing row 7 into view puts it at the bottom of the four rows shown, so the first row
    // becomes 7 - 4 + 1 = 4.
    l.scroll().show(7);
    EXPECT_EQ(l.scroll().value(), 4);
    l.scroll().show(5);
    EXPECT_EQ(l.scroll().value(), 4) << "a row already shown scrolls nothing";
    // Fewer rows than before keep the first row shown within them.
    l.scroll().set_extent(2, 1, 4);
    // The first row was 4, and the new largest first row is 2, so the value is pulled back to 2.
    EXPECT_EQ(l.scroll().value(), 2);
    // With no rows left, the first row shown falls to 0.
    l.DeleteAllRows();
    EXPECT_EQ(l.scroll().value(), 0);
}

TEST_F(PlatformInput, AListFollowsASelectionMovedByKeysOrByCodeWhileTheUsersOwnScrollingStays)
{
    auto& w = make_window({list_row(10)});
    auto& l = w.get<plat::ListBox>("Types");
    // As the view does after each event that changed the window: the extent, then the selection.
    const auto measured = [&] {
        l.scroll().set_extent(10 - 4, 1, 4);
        l.follow_selection();
    };
    // Each key press is followed by run_pending so that whatever it posted runs before the list is
    // measured again.
    const auto key = [&](int code) {
        w.key_press("", code);
        plat::loop().run_pending();
    };
    constexpr int kUp = 126, kDown = 125;
    struct Step {
        const char* what;
        std::function<void()> act;
        int first_row;
    };
    // The expected first rows trace as follows. Row 9 set in code scrolls to 9 - 3 = 6. A page
    // back gives 2. The press then selects row 3, and one Down gives 4, both within rows 2 to 5.
    // Three more Down presses reach 7, which scrolls to 4.
    const Step steps[] = {
        {"a selection made before the list was first measured is only noted", [&] { l.set_list_index(8); }, 0},
        {"a selection set in code below the rows shown", [&] { l.set_list_index(9); }, 6},
        {"the user's own scrolling", [&] { l.scroll().step(ScrollStep::PageBack); }, 2},
        {"a press on a row shown", [&] { click(w, l, [&] { l.press_row(1, false); }); }, 2},
        {"a key moving the selection within the rows shown", [&] { key(kDown); }, 2},
        {"keys moving the selection below them", [&] { key(kDown), key(kDown), key(kDown); }, 4},
        {"a key moving it above them, after the user scrolled", [&] { l.scroll().set(6), key(kUp); }, 6},
        {"no selection", [&] { l.set_list_index(-1); }, 6},
    };
    for (const Step& s : steps) {
        s.act();
        measured();
        EXPECT_EQ(l.scroll().value(), s.first_row) << s.what;
    }
}

// ---------------------------------------------------------------- scroll bars and sliders

plat::ControlSpec range_row(ControlKind kind, int value)
{
    // Both kinds share a range of 0 to 50, a line of 1 and a page of 10. Only the name differs:
    // Volume for a slider and Pages otherwise.
    plat::ControlSpec r = row(kind, kind == ControlKind::Slider ? "Volume" : "Pages", 10, 10, 16, 120);
    r.minimum = 0;
    r.maximum = 50;
    r.value = value;
    r.line_step = 1;
    r.page_step = 10;
    return r;
}

TEST_F(PlatformInput, AScrollBarsArrowsStepALineAndItsTrackAPageOneChangeEachWithinItsRange)
{
    struct Case {
        const char* what;
        int from;
        ScrollStep step;
        int to;
    };
    // The page cases trace as 5 + 10 = 15 and 25 - 10 = 15, while 5 - 10 is held at 0. A line
    // forward at 50 stays at 50.
    const Case cases[] = {
        {"the forward arrow", 5, ScrollStep::LineForward, 6},
        {"the back arrow", 5, ScrollStep::LineBack, 4},
        {"the track after the thumb", 5, ScrollStep::PageForward, 15},
        {"the track before the thumb", 25, ScrollStep::PageBack, 15},
        {"the track before the thumb, near the start", 5, ScrollStep::PageBack, 0},
        {"the forward arrow at the end", 50, ScrollStep::LineForward, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        auto& w = make_window({range_row(ControlKind::ScrollBar, k.from)});
        auto& bar = w.get<plat::ScrollBar>("Pages");
        int changes = 0;
        bar.on_value_changed = [&](plat::RangeControl&) { ++changes; };
        click(w, bar, [&] { bar.step(k.step); });
        EXPECT_EQ(bar.Value(), k.to);
        // A step that leaves the value where it was raises no change.
        EXPECT_EQ(changes, k.to == k.from ? 0 : 1);
    }
}

TEST_F(PlatformInput, ADraggedThumbMovesAloneAndTheValueComesOnceOnTheRelease)
{
    struct Case {
        const char* what;
        ControlKind kind;
        int grabbed_at; // the thumb's place when pressed: the value, or a place on the track
        std::vector<int> dragged;
        int released;
    };
    // Drags are held within 0 to 50, so 400 shows 50 and -5 shows 0. Only the last drag, or the
    // grabbed place when there is no drag, becomes the value. Returning to 20 gives no change.
    const Case cases[] = {
        {"a slider's thumb dragged beyond the end", ControlKind::Slider, 20, {30, 400}, 50},
        {"a slider's track pressed, not dragged", ControlKind::Slider, 35, {}, 35},
        {"a scroll bar's thumb dragged back", ControlKind::ScrollBar, 20, {12, -5, 8}, 8},
        {"a thumb dragged back to where it was", ControlKind::Slider, 20, {40, 20}, 20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        auto& w = make_window({range_row(k.kind, 20)});
        // The row is the window's only control. Both kinds are handled through RangeControl.
        auto& r = static_cast<plat::RangeControl&>(*w.controls().front());
        int changes = 0;
        r.on_value_changed = [&](plat::RangeControl&) { ++changes; };
        const int x = r.Left() + 8, y = r.Top() + 8;
        plat::loop().dispatch([&] {
            w.pointer_press(x, y);
            r.grab_thumb(k.grabbed_at);
        });
        // shown_value follows the thumb while Value stays at 20 until the release.
        EXPECT_EQ(r.shown_value(), k.grabbed_at);
        for (int at : k.dragged) {
            plat::loop().dispatch([&] { r.drag_thumb(at); });
            EXPECT_EQ(r.shown_value(), std::clamp(at, 0, 50)) << "the thumb follows the pointer";
        }
        plat::loop().run_pending();
        EXPECT_EQ(r.Value(), 20) << "no value while the thumb is held";
        EXPECT_EQ(changes, 0);
        // Released away from the control: the value comes all the same.
        plat::loop().dispatch([&] { w.pointer_release(x + 300, y + 300); });
        plat::loop().run_pending();
        EXPECT_EQ(r.Value(), k.released);
        EXPECT_EQ(r.shown_value(), k.released);
        EXPECT_FALSE(r.thumb_held());
        EXPECT_EQ(changes, k.released == 20 ? 0 : 1);
    }
}

TEST_F(PlatformInput, ALiveScrollingSliderTakesEachPlaceItsThumbIsDraggedTo)
{
    auto& w = make_window({range_row(ControlKind::Slider, 20)});
    auto& s = static_cast<plat::Slider&>(*w.controls().front());
    // With LiveScroll each drag sets the value at once, so 400 gives 50. The release adds nothing,
    // since the value is already 35.
    s.LiveScroll = true;
    std::vector<int> seen;
    s.on_value_changed = [&](plat::RangeControl& r) { seen.push_back(r.Value()); };
    const int x = s.Left() + 8, y = s.Top() + 8;
    plat::loop().dispatch([&] {
        w.pointer_press(x, y);
        s.grab_thumb(20);
    });
    for (int at : {30, 400, 35})
        plat::loop().dispatch([&] { s.drag_thumb(at); });
    plat::loop().dispatch([&] { w.pointer_release(x, y); });
    plat::loop().run_pending();
    EXPECT_EQ(seen, (std::vector<int>{30, 50, 35})) << "one change a move, none more on the release";
    EXPECT_EQ(s.Value(), 35);
}

// ---------------------------------------------------------------- the mouse wheel

TEST_F(PlatformInput, TheWheelScrollsWhatLiesUnderThePointerThreeLinesANotchAndAScrollBarALine)
{
    struct Case {
        const char* what;
        ControlKind kind;
        bool enabled;
        int from;
        int notches; // away from the user: back
        int to;
        int changes;
    };
    // A positive count of notches scrolls back. A list moves three rows a notch, so 4 goes to 1,
    // and two notches from 4 stop at 0. A text area moves three 15-pixel lines, so 100 goes to 55.
    // A scroll bar moves one line a notch.
    const Case cases[] = {
        {"a list, a notch back", ControlKind::ListBox, true, 4, 1, 1, 0},
        {"a list, a notch forward", ControlKind::ListBox, true, 1, -1, 4, 0},
        {"a list, past its first row", ControlKind::ListBox, true, 4, 2, 0, 0},
        {"a text area, a notch back", ControlKind::TextArea, true, 100, 1, 55, 0},
        {"a text area, past its end", ControlKind::TextArea, true, 100, -3, 200, 0},
        {"a scroll bar, a notch back", ControlKind::ScrollBar, true, 5, 1, 4, 1},
        {"a scroll bar, two notches forward", ControlKind::ScrollBar, true, 5, -2, 7, 1},
        {"a scroll bar at its start", ControlKind::ScrollBar, true, 0, 1, 0, 0},
        {"a disabled scroll bar", ControlKind::ScrollBar, false, 5, 1, 5, 0},
        {"a disabled list", ControlKind::ListBox, false, 4, 1, 4, 0},
        {"a slider", ControlKind::Slider, true, 5, 1, 5, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        // Lists get ten rows, and text areas a plain row. Range controls start at the case's from
        // value.
        plat::ControlSpec r = k.kind == ControlKind::ListBox    ? list_row(10)
                              : k.kind == ControlKind::TextArea ? row(k.kind, "Help", 10, 10, 120, 80)
                                                                : range_row(k.kind, k.from);
        r.enabled = k.enabled;
        auto& w = make_window({r});
        plat::Control& c = *w.controls().front();
        int changes = 0;
        std::function<int()> position;
        if (auto* l = dynamic_cast<plat::ListBox*>(&c)) {
            l->scroll().set_extent(10 - 4, 1, 4); // as the view measures: four rows shown
            l->scroll().set(k.from);
            position = [l] { return l->scroll().value(); };
        } else if (auto* t = dynamic_cast<plat::TextArea*>(&c)) {
            // The text area's largest offset is 200, with 15-pixel lines and 60-pixel pages, so
            // three notches forward from 100 would pass 200 and stop there.
            t->scroll().set_extent(200, 15, 60); // 15-pixel lines
            t->scroll().set(k.from);
            position = [t] { return t->scroll().value(); };
        } else {
            auto* bar = dynamic_cast<plat::RangeControl*>(&c);
            // Only range controls raise a change. A list's or a text area's scrolling is read from
            // its scroll state and counts none.
            bar->on_value_changed = [&](plat::RangeControl&) { ++changes; };
            position = [bar] { return bar->Value(); };
        }
        w.wheel(c.Left() + 5, c.Top() + 5, k.notches);
        plat::loop().run_pending();
        EXPECT_EQ(position(), k.to);
        EXPECT_EQ(changes, k.changes);
    }
}

TEST_F(PlatformInput, TheWheelAndBarPressesReachATextAreaThroughWhatTakesNoMouseButNotThroughWhatDoes)
{
    auto area = row(ControlKind::TextArea, "Help", 0, 0, 100, 100);
    auto hidden = row(ControlKind::TextArea, "Hidden", 0, 100, 100, 100);
    hidden.visible = false;
    // Help covers 0 to 100 vertically and Hidden covers 100 to 200. The label lies over 0 to 20,
    // and the canvas over 50 to 70.
    auto& w = make_window({area, hidden, row(ControlKind::StaticText, "Label", 0, 0, 100, 20),
                           canvas("Pad", 0, 50, 100, 20)},
                          [&](plat::Control& c) {
                              // Pad is the only control given a mouse-down handler, and it is the
                              // one expected to stop presses and the wheel.
                              if (c.name() == "Pad")
                                  c.on_mouse_down = [](plat::Control&, int, int) { return false; };
                          });
    const plat::Control* help = w.find("Help");
    const plat::Control* pad = w.find("Pad");
    struct Case {
        const char* what;
        int x, y;
        const plat::Control* reached;
    };
    // scroll_hit passes through the label but stops at the canvas, and a hidden text area is
    // reached by neither scroll_hit nor hit.
    const Case cases[] = {
        {"the text area alone", 50, 30, help},
        {"a label over it, which takes no mouse", 50, 10, help},
        {"a canvas over it that takes presses", 50, 60, pad},
        {"a hidden text area", 50, 150, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(w.scroll_hit(k.x, k.y), k.reached) << k.what;
        // The program hears nothing of a text area.
        EXPECT_EQ(w.hit(k.x, k.y), k.reached == pad ? pad : nullptr) << k.what;
    }
    auto& text = w.get<plat::TextArea>("Help");
    text.scroll().set_extent(200, 15, 60);
    // One notch forward scrolls three 15-pixel lines, moving the text from 0 to 45.
    w.wheel(50, 10, -1);
    EXPECT_EQ(text.scroll().value(), 45) << "the wheel over the label scrolls the text beneath";
    w.wheel(50, 60, -1);
    EXPECT_EQ(text.scroll().value(), 45) << "the canvas takes the pointer and does not scroll";
}

TEST_F(PlatformInput, AWindowFirstShownGoesWhereItsPlacementSaysWithItsMenuBarCounted)
{
    struct Case {
        const char* what;
        plat::Placement placement;
        bool parent;          // a document window is shown below it first
        bool placed_by_code;  // the program set its place before showing it
        int left, top;        // where its content area goes
    };
    // The main screen offers 1000 x 700 from (0, 20); a second screen lies to its right. Menu bars
    // are 20 high, so a 200 x 100 window's frame is 200 x 120; the parent's content is at
    // (1300, 300), 400 x 300.
    const Case cases[] = {
        // The platform's own place, as a window manager gives it: a step down and right of the
        // window below, whose frame starts at (1300, 280).
        {"a step down and right of the window below", plat::Placement::Default, true, false, 1300 + 32,
         280 + 32 + 20},
        {"centred on the main screen when no window is below", plat::Placement::Default, false, false, 400, 330},
        {"centred on the main screen", plat::Placement::MainScreen, false, false, 400, 20 + 290 + 20},
        {"centred over the window below", plat::Placement::OverParent, true, false, 1400, 300 + 90 + 20},
        {"centred over the main screen with no window below", plat::Placement::OverParent, false, false, 400, 330},
        {"centred on the screen of the window below", plat::Placement::ParentScreen, true, false, 1400,
         0 + 290 + 20},
        {"at the place the program gave it", plat::Placement::MainScreen, false, true, 70, 90},
    };
    // Centring on the main screen puts the left at (1000 - 200) / 2 = 400 and the frame top at 20
    // + (700 - 120) / 2 = 310, so the content starts at 330. Over the parent, the left is 1300 +
    // (400 - 200) / 2 = 1400, and the frame top is 300 + (300 - 120) / 2 = 390.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        plat::Screen& s = plat::screen();
        s.AvailableLeft = 0, s.AvailableTop = 20, s.AvailableWidth = 1000, s.AvailableHeight = 700;
        // The second screen starts at x 1000, so centring on it gives 1000 + 400 = 1400.
        s.OtherAvailable = {{1000, 0, 1000, 700}};
        s.MenuBarHeight = 20;
        if (k.parent) {
            auto& parent = make_window({}, {}, form(400, 300));
            parent.set_position(1300, 300);
            parent.Show();
        }
        plat::WindowSpec f = form(200, 100);
        f.placement = k.placement;
        // The form's own place of 30, 40 is set, yet no case expects the window there.
        f.left = 30, f.top = 40;
        auto& w = make_window({}, {}, f);
        int moved = 0;
        w.on_moved = [&] { ++moved; };
        // set_position and Show share one event. In that case the place set by code wins over the
        // placement.
        plat::loop().dispatch([&] {
            if (k.placed_by_code)
                w.set_position(70, 90);
            w.Show();
        });
        plat::loop().run_pending();
        EXPECT_EQ(w.Left(), k.left);
        EXPECT_EQ(w.Top(), k.top);
        EXPECT_EQ(moved, 0) << "a placement is no move by the user";

        // Shown again after a move, it stays where it was put.
        plat::loop().dispatch([&] {
            w.Hide();
            w.set_position(k.left + 10, k.top + 10);
            w.Show();
        });
        // These are read straight after the event, without run_pending, and show the place that
        // was set, not the placement.
        EXPECT_EQ(w.Left(), k.left + 10);
        EXPECT_EQ(w.Top(), k.top + 10);
    }
}

} // namespace
} // namespace platform_test
