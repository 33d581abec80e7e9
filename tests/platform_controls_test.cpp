// Values and selections set in code: the change event comes synchronously, inside the setter, and
// only when the held value really changes; design-time values never raise one.
#include "platform_fixture.h"

namespace platform_test {
namespace {

using plat::ControlKind;

// One row of the table below; minimum and maximum are left at 0 for check boxes and lists, and for
// a check box start and set are read as 0 or 1.
struct ChangeCase {
    const char* behaviour;
    ControlKind kind;
    int minimum, maximum;
    int start; // the design value; for a list, the row selected before the test
    // set is passed to the setter, value_after is the value expected afterwards, and events is how
    // many times the change handler must run.
    int set;
    int value_after;
    int events;
};

class PlatformControls : public PlatformTest {
protected:
    // The control's held value: a slider's or scroll bar's Value, a check box's, a list's ListIndex.
    static int value_of(plat::Control& c)
    {
        // Tries RangeControl first (sliders and scroll bars), then CheckBox as 0 or 1, and
        // otherwise casts to ListBox without a check, so it must only be given those kinds.
        if (auto* r = dynamic_cast<plat::RangeControl*>(&c))
            return r->Value();
        if (auto* b = dynamic_cast<plat::CheckBox*>(&c))
            return b->Value() ? 1 : 0;
        return static_cast<plat::ListBox&>(c).ListIndex();
    }
};

TEST_F(PlatformControls, RaisesTheChangeEventSynchronouslyOnlyWhenTheValueChanges)
{
    // The event follows the value held after clamping, not the value asked for: a slider at 50 in
    // 0..100 set to 150 holds 100 and raises once, while one already at 100 set to 150 still holds
    // 100 and raises nothing. A missing list row clears the selection to -1 and raises once,
    // unless nothing was selected.
    const ChangeCase cases[] = {
        {"a slider set in code to its own value raises nothing", ControlKind::Slider, 0, 100, 50, 50, 50, 0},
        {"a slider set to a new value raises ValueChanged once", ControlKind::Slider, 0, 100, 50, 60, 60, 1},
        {"a slider set above its maximum takes the maximum and raises once", ControlKind::Slider, 0, 100, 50, 150,
         100, 1},
        {"a slider at its maximum set above it raises nothing", ControlKind::Slider, 0, 100, 100, 150, 100, 0},
        {"a slider at its minimum set below it raises nothing", ControlKind::Slider, 1, 10, 1, -5, 1, 0},
        {"a scroll bar set to a new value raises ValueChanged once", ControlKind::ScrollBar, 0, 10, 3, 7, 7, 1},
        {"a scroll bar set to its own value raises nothing", ControlKind::ScrollBar, 0, 10, 3, 3, 3, 0},
        {"a scroll bar set below its minimum takes the minimum and raises once", ControlKind::ScrollBar, 2, 10, 5,
         -1, 2, 1},
        {"a check box set to its own value raises nothing", ControlKind::CheckBox, 0, 0, 1, 1, 1, 0},
        {"a check box set to the other value raises Action once", ControlKind::CheckBox, 0, 0, 0, 1, 1, 1},
        {"a list set to a row raises Change once", ControlKind::ListBox, 0, 0, -1, 1, 1, 1},
        {"a list set to its selected row raises nothing", ControlKind::ListBox, 0, 0, 1, 1, 1, 0},
        {"a list set to a missing row selects nothing and raises Change once", ControlKind::ListBox, 0, 0, 1, 7,
         -1, 1},
        {"a list with nothing selected set to a missing row raises nothing", ControlKind::ListBox, 0, 0, -1, -3, -1,
         0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        reset();
        auto r = row(c.kind, "C");
        r.minimum = c.minimum;
        r.maximum = c.maximum;
        r.value = c.start;
        // Three rows make indices 0..2 valid, so 7 and -3 lie outside the list.
        if (c.kind == ControlKind::ListBox)
            r.text = "a\nb\nc";
        auto& w = make_window({r});
        plat::Control& ctl = *w.find("C");
        // The starting row is selected before any handler is attached, so whatever this raises is
        // not recorded.
        if (auto* list = dynamic_cast<plat::ListBox*>(&ctl))
            list->set_list_index(c.start);

        std::vector<int> seen; // the value each handler saw
        // Recording the value at handler time checks both the count and that the new value is
        // already held when the handler runs.
        auto record = [&](plat::Control& sender) { seen.push_back(value_of(sender)); };
        if (auto* range = dynamic_cast<plat::RangeControl*>(&ctl)) {
            range->on_value_changed = record;
            range->set_value(c.set);
        } else if (auto* box = dynamic_cast<plat::CheckBox*>(&ctl)) {
            box->on_action = record;
            box->set_value(c.set != 0);
        } else {
            auto& list = static_cast<plat::ListBox&>(ctl);
            list.on_change = record;
            list.set_list_index(c.set);
        }
        // Raised inside the setter: nothing needs to run after it.
        EXPECT_EQ(seen, std::vector<int>(std::size_t(c.events), c.value_after));
        EXPECT_EQ(value_of(ctl), c.value_after);
        // Running the loop after the setter must add nothing: no second event may be queued for
        // later.
        plat::loop().run_pending();
        EXPECT_EQ(seen.size(), std::size_t(c.events));
    }
}

// Out-of-range design values are clamped without an event: slider 0 in 1..10 reads 1, and bar 200
// with maximum 100 reads 100. Handlers are attached through make_window's per-control callback,
// yet the log must stay empty even after run_pending.
TEST_F(PlatformControls, BuildingAWindowFromDesignValuesRunsNoHandler)
{
    auto slider = row(ControlKind::Slider, "SliderV");
    slider.minimum = 1;
    slider.maximum = 10;
    slider.value = 0; // below the range: clamped, silently
    auto bar = row(ControlKind::ScrollBar, "Bar");
    bar.maximum = 100;
    bar.value = 200;
    auto box = row(ControlKind::CheckBox, "Check1");
    box.value = 1;
    auto list = row(ControlKind::ListBox, "List");
    list.text = "one\ntwo";
    auto text = row(ControlKind::StaticText, "Label");
    text.text = "Wind";

    auto& w = make_window({slider, bar, box, list, text}, [&](plat::Control& c) {
        auto heard = [&](plat::Control& sender) { log.push_back(sender.name()); };
        if (auto* r = dynamic_cast<plat::RangeControl*>(&c))
            r->on_value_changed = heard;
        if (auto* b = dynamic_cast<plat::CheckBox*>(&c))
            b->on_action = heard;
        if (auto* l = dynamic_cast<plat::ListBox*>(&c))
            l->on_change = heard;
    });
    plat::loop().run_pending();

    // The message names the first control that fired; it is built only when the expectation fails,
    // that is when the log is not empty.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(w.get<plat::Slider>("SliderV").Value(), 1);
    EXPECT_EQ(w.get<plat::ScrollBar>("Bar").Value(), 100);
    EXPECT_TRUE(w.get<plat::CheckBox>("Check1").Value());
    EXPECT_EQ(w.get<plat::ListBox>("List").ListCount(), 2);
    // A list built from design text starts with no row selected.
    EXPECT_EQ(w.get<plat::ListBox>("List").ListIndex(), -1);
    EXPECT_EQ(w.get<plat::StaticText>("Label").Text(), "Wind");
}

class PlatformListBox : public PlatformTest {
protected:
    // Joins the rows with a newline only between them, so {"a","b","c"} gives "a\nb\nc", three
    // rows.
    plat::ListBox& list_of(std::initializer_list<const char*> rows)
    {
        auto r = row(ControlKind::ListBox, "List");
        for (const char* text : rows)
            r.text += (r.text.empty() ? "" : "\n") + std::string(text);
        return make_window({r}).get<plat::ListBox>("List");
    }
};

TEST_F(PlatformListBox, ARowOutsideTheListReadsAsEmptyText)
{
    auto& list = list_of({"a", "b", "c"});
    // Indices below 0 or past the last row read as empty text instead of failing.
    const std::pair<int, const char*> reads[] = {{-1, ""}, {0, "a"}, {2, "c"}, {3, ""}, {100, ""}};
    for (auto [i, text] : reads)
        EXPECT_EQ(list.List(i), text) << "row " << i;
}

TEST_F(PlatformListBox, RemovingARowKeepsTheSelectedRowOrSelectsNothingWhenItWasTheOneRemoved)
{
    struct Case {
        const char* behaviour;
        int selected, removed;
        int index_after;
        const char* selected_text;
        int changes;
        int count_after;
    };
    // Removing row 0 while row 2 is selected moves the index to 1, still "c", with no Change.
    // Removing the selected row gives -1, and List(-1) then reads "".
    const Case cases[] = {
        {"removing a row above the selection keeps the same row selected", 2, 0, 1, "c", 0, 2},
        {"removing a row below the selection keeps it", 0, 2, 0, "a", 0, 2},
        {"removing the selected row selects nothing and raises Change", 1, 1, -1, "", 1, 2},
        {"removing a row that does not exist changes nothing", 1, 5, 1, "b", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        reset();
        auto& list = list_of({"a", "b", "c"});
        list.set_list_index(c.selected);
        int changes = 0;
        // Attached after the starting selection, so only changes caused by RemoveRow are counted.
        list.on_change = [&](plat::ListBox&) { ++changes; };
        list.RemoveRow(c.removed);
        EXPECT_EQ(list.ListIndex(), c.index_after);
        EXPECT_EQ(list.List(list.ListIndex()), c.selected_text);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(list.ListCount(), c.count_after);
    }
}

TEST_F(PlatformListBox, DeletingAllRowsSelectsNothingAndRaisesChangeOnce)
{
    auto& list = list_of({"a", "b"});
    list.set_list_index(0);
    int changes = 0;
    list.on_change = [&](plat::ListBox&) { ++changes; };
    // Clearing the list while row 0 is selected must raise Change once, not once per removed row.
    list.DeleteAllRows();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace platform_test
