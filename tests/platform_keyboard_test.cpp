// Keys: the focused control hears a key first, a list's own arrow handling comes next, and a key
// nobody consumed reaches the window; the key reads as down while it is being handled.
#include "platform_fixture.h"

namespace platform_test {
namespace {

using PlatformKeyboard = PlatformTest;

constexpr int down_arrow = 125;
constexpr int key_x = 7;

TEST_F(PlatformKeyboard, AKeyGoesToTheFocusedListThenToItsOwnHandlingThenToTheWindow)
{
    struct Case {
        const char* behaviour;
        bool clicked; // a click on the list gives it the focus
        bool list_consumes;
        int code;
        std::vector<std::string> heard;
        int list_index;
    };
    const Case cases[] = {
        {"with no focused control the window hears the key", false, false, down_arrow, {"window"}, -1},
        {"an arrow the list's KeyDown lets through moves the selection", true, false, down_arrow,
         {"list", "Change"}, 0},
        {"a key neither the list nor its own handling takes reaches the window", true, false, key_x,
         {"list", "window"}, -1},
        {"a key the list's KeyDown consumes goes no further", true, true, down_arrow, {"list"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        reset();
        log.clear();
        auto list_row = row(plat::ControlKind::ListBox, "List", 0, 0, 50, 60);
        list_row.text = "a\nb\nc";
        auto& w = make_window({list_row});
        auto& list = w.get<plat::ListBox>("List");
        list.on_key_down = [&](plat::ListBox&, const std::string&) {
            log.push_back(plat::keyboard().AsyncKeyDown(c.code) ? "list" : "list, key not down");
            return c.list_consumes;
        };
        list.on_change = note("Change");
        w.on_key_down = [&](const std::string&) {
            log.push_back("window");
            return false;
        };
        if (c.clicked) {
            w.pointer_press(10, 10);
            w.pointer_release(10, 10);
            ASSERT_EQ(w.focused(), &list);
        }
        log.clear();
        w.key_press(c.code == key_x ? "x" : "", c.code);
        EXPECT_EQ(log, c.heard);
        EXPECT_EQ(list.ListIndex(), c.list_index);
    }
}

} // namespace
} // namespace platform_test
