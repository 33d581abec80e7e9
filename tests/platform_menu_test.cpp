// Menus: the enabling pass that runs before a menu opens or a shortcut runs, and where a chosen
// item goes: the front window's handler, then the application's, then the quit.
#include "platform_fixture.h"

namespace platform_test {
namespace {

using plat::MenuItem;

// Name and displayed text are both set to name; auto_enable decides whether the enabling pass
// leaves the item enabled, since the tests show items without it arriving at window handlers
// disabled.
MenuItem item(std::string name, std::string shortcut, bool auto_enable, MenuItem::Kind kind = MenuItem::Kind::Plain)
{
    MenuItem i;
    i.name = name;
    i.text = name;
    i.shortcut = std::move(shortcut);
    i.auto_enable = auto_enable;
    i.kind = kind;
    return i;
}

// Each test starts from a bar with File (Open on "O", Quit on "Q", both auto-enabled) and Controls
// (Pause on ".", not auto-enabled), and with the application's Close handler logging "app Close",
// which the quit cases look for.
class PlatformMenus : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& bar = plat::app().menu_bar();
        bar.menus = {
            {"FileMenu", "File", {item("FileOpen", "O", true), item("FileQuit", "Q", true, MenuItem::Kind::Quit)}},
            {"ControlsMenu", "Controls", {item("ControlsPause", ".", false)}},
        };
        plat::app().on_close = note("app Close");
    }
    // The lookup is dereferenced as is, so callers pass only names that SetUp put in the bar.
    plat::MenuItem& menu_item(const std::string& name) { return *plat::app().menu_item(name); }

    // A shown document window: the front window.
    SketchWindow& front()
    {
        auto& w = make_window();
        w.Show();
        return w;
    }
};

// Pause is off when the front window is asked, so the pass disabled it first; the window's
// set_enabled(true) outlasts the application step, the hidden window is never asked, and
// auto-enabled FileOpen stays enabled.
TEST_F(PlatformMenus, TheEnablingPassDisablesItemsNotAutoEnabledThenAsksTheFrontWindowThenTheApplication)
{
    auto& w = front();
    auto& hidden = make_window();
    hidden.on_enable_menu_items = note("hidden window");
    w.on_enable_menu_items = [&] {
        log.push_back(std::string("front window finds Pause ") + (menu_item("ControlsPause").Enabled() ? "on" : "off"));
        menu_item("ControlsPause").set_enabled(true);
    };
    plat::app().on_enable_menu_items = note("application");
    plat::app().enable_menu_items();
    EXPECT_EQ(log, (std::vector<std::string>{"front window finds Pause off", "application"}));
    EXPECT_TRUE(menu_item("ControlsPause").Enabled());
    EXPECT_TRUE(menu_item("FileOpen").Enabled());
}

TEST_F(PlatformMenus, ACommandGoesToTheFrontWindowThenToTheApplicationAndQuitQuitsWhenNobodyHandledIt)
{
    // None leaves no map entry, so that level is skipped silently; ReturnsFalse logs and lets the
    // command go on; ReturnsTrue logs and ends it.
    enum Handler { None, ReturnsFalse, ReturnsTrue };
    struct Case {
        const char* item;
        Handler window, application;
        std::vector<std::string> heard;
        bool quits;
    };
    // Quit happens only when no handler returned true: FileQuit with both returning false gives
    // window, application, app Close and a quit, while a true from either level stops it before
    // the quit.
    const Case cases[] = {
        {"FileOpen", ReturnsTrue, ReturnsTrue, {"window"}, false},
        {"FileOpen", ReturnsFalse, ReturnsTrue, {"window", "application"}, false},
        {"FileOpen", None, ReturnsTrue, {"application"}, false},
        {"FileOpen", None, None, {}, false},
        {"FileQuit", None, None, {"app Close"}, true},
        {"FileQuit", ReturnsFalse, ReturnsFalse, {"window", "application", "app Close"}, true},
        {"FileQuit", ReturnsFalse, ReturnsTrue, {"window", "application"}, false},
        {"FileQuit", ReturnsTrue, None, {"window"}, false},
    };
    auto bind = [&](std::map<std::string, std::function<bool()>>& handlers, const char* name, Handler h,
                    const char* who) {
        if (h != None)
            handlers[name] = [this, h, who] {
                log.push_back(who);
                return h == ReturnsTrue;
            };
    };
    for (const Case& c : cases) {
        // Indexed by the Handler values 0, 1 and 2, in that order.
        const char* says[] = {"has no handler", "returns false", "returns true"};
        SCOPED_TRACE(std::string(c.item) + ": the window " + says[c.window] + ", the application " +
                     says[c.application]);
        reset();
        // SetUp runs again after reset so each case gets a fresh menu bar and Close handler.
        SetUp();
        log.clear();
        auto& w = front();
        bind(w.menu_handlers, c.item, c.window, "window");
        bind(plat::app().menu_handlers, c.item, c.application, "application");
        plat::app().menu_command(c.item);
        // Pending loop events run before checking, so a quit made through the loop is counted too.
        plat::loop().run_pending();
        EXPECT_EQ(log, c.heard);
        EXPECT_EQ(plat::app().quit_done(), c.quits);
    }
}

// Pause is not auto-enabled, so without the window's enabling handler the command does nothing;
// with it, the window returns false and the application hears it as well.
TEST_F(PlatformMenus, ADisabledItemDoesNothingUnlessAnEnableMenuItemsHandlerEnabledIt)
{
    for (bool enabled_by_window : {false, true}) {
        SCOPED_TRACE(enabled_by_window ? "enabled by the window" : "left disabled");
        reset();
        SetUp();
        log.clear();
        auto& w = front();
        if (enabled_by_window)
            w.on_enable_menu_items = [&] { menu_item("ControlsPause").set_enabled(true); };
        w.menu_handlers["ControlsPause"] = [&] {
            log.push_back("window Pause");
            return false;
        };
        plat::app().menu_handlers["ControlsPause"] = [&] {
            log.push_back("application Pause");
            return true;
        };
        plat::app().menu_command("ControlsPause");
        const std::vector<std::string> heard = {"window Pause", "application Pause"};
        EXPECT_EQ(log, enabled_by_window ? heard : std::vector<std::string>{});
    }
}

// The second case shows an enabled state set before the shortcut does not survive: the pass
// disables Pause again unless a handler re-enables it.
TEST_F(PlatformMenus, AShortcutRunsTheEnablingPassBeforeItsItemIsDispatched)
{
    struct Case {
        const char* behaviour;
        bool enabled_before;
        bool enabled_by_window;
        bool runs;
    };
    const Case cases[] = {
        {"an item the pass enables runs although it was disabled", false, true, true},
        {"an item left enabled earlier but not enabled by the pass does not run", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        reset();
        SetUp();
        log.clear();
        auto& w = front();
        menu_item("ControlsPause").set_enabled(c.enabled_before);
        if (c.enabled_by_window)
            w.on_enable_menu_items = [&] { menu_item("ControlsPause").set_enabled(true); };
        w.menu_handlers["ControlsPause"] = [&] {
            log.push_back("Pause");
            return true;
        };
        plat::app().shortcut(".");
        EXPECT_EQ(log.size(), c.runs ? 1u : 0u);
    }
}

TEST_F(PlatformMenus, WithNoWindowShownACommandGoesStraightToTheApplication)
{
    // Shown then hidden, the window is no longer the front window, so neither its EnableMenuItems
    // nor its FileOpen handler is called.
    auto& w = make_window();
    w.Show();
    w.Hide();
    w.menu_handlers["FileOpen"] = [&] {
        log.push_back("window");
        return true;
    };
    w.on_enable_menu_items = note("window EnableMenuItems");
    plat::app().menu_handlers["FileOpen"] = [&] {
        log.push_back("application");
        return true;
    };
    plat::app().menu_command("FileOpen");
    EXPECT_EQ(log, std::vector<std::string>{"application"});
}

TEST_F(PlatformMenus, AFloatingWindowShownLastIsNotTheWindowCommandsReach)
{
    auto& doc = front();
    auto f = form();
    f.frame = plat::Frame::Floating;
    auto& wood = make_window({}, {}, f);
    wood.Show();
    for (auto* w : {static_cast<plat::Window*>(&doc), static_cast<plat::Window*>(&wood)})
        w->menu_handlers["FileOpen"] = [this, w, &doc] {
            log.push_back(w == &doc ? "document" : "floating");
            return true;
        };
    plat::app().menu_command("FileOpen");
    EXPECT_EQ(log, std::vector<std::string>{"document"});
}

} // namespace
} // namespace platform_test
