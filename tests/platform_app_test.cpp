// The application object: the quit sequence and the Apple-event stand-ins, each a queued event
// that runs once the current one has returned.
#include "platform_fixture.h"

#include "platform/files.h"

#include <algorithm>

namespace platform_test {
namespace {

using PlatformApplication = PlatformTest;

// Fixture whose helpers wire windows and the application to append to `log`, so each test can
// compare the order of the quit sequence against an expected list.
class PlatformQuit : public PlatformTest {
protected:
    // Makes a shown window whose close appends "<name> Close" to the log, as the expected logs
    // read, and returns it so a test can wire it further.
    SketchWindow& window(const std::string& name)
    {
        auto& w = make_window();
        w.on_close = note(name + " Close");
        w.Show();
        return w;
    }
    void listen_to_app()
    {
        // Logging and returning false lets the quit go on past CancelClose; the next test shows
        // that returning true stops it.
        plat::app().on_cancel_close = [this] {
            log.push_back("CancelClose");
            return false;
        };
        plat::app().on_close = note("app Close");
    }
};

// Quit is asked from inside a dispatched event, yet the expected log puts "the requesting event
// goes on" first, so the quit must wait until that event returns; CancelClose comes next, then
// both windows, and the application's Close comes last.
TEST_F(PlatformQuit, AQuitWaitsForTheCurrentEventThenClosesEveryWindowAndLastTheApplication)
{
    window("A");
    window("B");
    listen_to_app();
    plat::loop().dispatch([&] {
        plat::app().Quit();
        log.push_back("the requesting event goes on");
    });
    plat::loop().run_pending();

    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "the requesting event goes on");
    EXPECT_EQ(log[1], "CancelClose");
    // Entries 2 and 3 are compared as a permutation, so the two windows may close in either order.
    EXPECT_TRUE(std::is_permutation(log.begin() + 2, log.begin() + 4,
                                    std::vector<std::string>{"A Close", "B Close"}.begin()));
    EXPECT_EQ(log[4], "app Close");
    EXPECT_TRUE(plat::app().windows().empty());
    EXPECT_TRUE(plat::app().quit_done());
}

TEST_F(PlatformQuit, CancelCloseReturningTrueCancelsTheQuitAndALaterQuitStillWorks)
{
    auto& a = window("A");
    bool cancel = true;
    plat::app().on_cancel_close = [&] {
        log.push_back("CancelClose");
        return cancel;
    };
    plat::app().on_close = note("app Close");
    // The first Quit is cancelled: only CancelClose is logged, the window stays visible and
    // quit_done stays false, so the second Quit below must still work.
    plat::app().Quit();
    plat::loop().run_pending();
    EXPECT_EQ(log, std::vector<std::string>{"CancelClose"});
    EXPECT_TRUE(a.Visible());
    EXPECT_FALSE(plat::app().quit_done());

    // Flipping the captured flag makes the same handler allow the second Quit; the log is never
    // cleared, so it holds both CancelClose entries.
    cancel = false;
    plat::app().Quit();
    plat::loop().run_pending();
    EXPECT_EQ(log, (std::vector<std::string>{"CancelClose", "CancelClose", "A Close", "app Close"}));
}

// Quit is asked twice before the loop runs and again from CancelClose, the window's Close and the
// application's Close, yet each handler logs once. A second run_pending shows that no repeated
// request was left queued to run later.
TEST_F(PlatformQuit, FurtherQuitRequestsBeforeOrDuringTheQuitDoNothing)
{
    auto& a = window("A");
    a.on_close = [&] {
        log.push_back("A Close");
        plat::app().Quit();
    };
    plat::app().on_cancel_close = [&] {
        log.push_back("CancelClose");
        plat::app().Quit();
        return false;
    };
    plat::app().on_close = [&] {
        log.push_back("app Close");
        plat::app().Quit();
    };
    plat::app().Quit();
    plat::app().Quit();
    plat::loop().run_pending();
    plat::loop().run_pending();
    EXPECT_EQ(log, (std::vector<std::string>{"CancelClose", "A Close", "app Close"}));
}

// The window whose close box quits the program, as the start-up window's does.
class QuittingWindow : public plat::Window {
public:
    // Static because Layout installs a captureless lambda; the test points it at its log before
    // the window is built and sets it back to nullptr afterwards.
    static inline std::vector<std::string>* heard = nullptr;

protected:
    // Places the window at 37,81 and shows it, then makes its close box log and ask for a quit, so
    // a quit starts from inside a close.
    void Layout() override
    {
        auto f = form();
        f.left = 37;
        f.top = 81;
        f.visible = true;
        apply(f);
        on_close = [] {
            heard->push_back("window Close");
            plat::app().Quit();
        };
    }
};

TEST_F(PlatformQuit, AWindowWhoseCloseQuitsIsClosedOnceAndStillReachableFromCancelClose)
{
    // The same sequence runs with the quit allowed and then cancelled; reset and log.clear give
    // each pass a fresh application and an empty log.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "quit cancelled" : "quit goes on");
        reset();
        log.clear();
        QuittingWindow::heard = &log;
        plat::WindowAccessor<QuittingWindow> presets;
        plat::Window* original = &presets.get();
        // Reads the window through the accessor during the quit and records whether it is still
        // the object taken before, so a rebuilt window would show up in the log.
        plat::app().on_cancel_close = [&] {
            log.push_back("CancelClose reads " + std::to_string(presets->Left()) + "," +
                          std::to_string(presets->Top()) +
                          (&presets.get() == original ? " of the same window" : " of a new window"));
            return cancel;
        };
        plat::app().on_close = note("app Close");
        // The move to 120,140 must be what CancelClose reads; a window laid out afresh would read
        // 37,81.
        presets->user_moved(120, 140);
        plat::loop().run_pending();
        presets->user_close();
        plat::loop().run_pending();
        QuittingWindow::heard = nullptr;

        // The window closes once either way; only when CancelClose returns false does the
        // application close as well.
        std::vector<std::string> expected{"window Close", "CancelClose reads 120,140 of the same window"};
        if (!cancel)
            expected.push_back("app Close");
        EXPECT_EQ(log, expected);
        EXPECT_EQ(presets.existing(), nullptr) << "the closed window is gone either way";
        EXPECT_TRUE(plat::app().windows().empty());
    }
}

// SetUp installs logging handlers, and `handled` is what the Apple-event handler returns, so a
// test can make that handler take the event.
class PlatformAppleEvents : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        plat::app().on_handle_apple_event = [this](const std::string&, const std::string& cls, const std::string& id) {
            log.push_back("HandleAppleEvent " + cls + " " + id);
            return handled;
        };
        plat::app().on_open_document = [this](const plat::FolderItem& f) { log.push_back("OpenDocument " + f.Name()); };
        plat::app().on_cancel_close = [this] {
            log.push_back("CancelClose");
            return false;
        };
    }
    bool handled = false;
};

TEST_F(PlatformAppleEvents, ALaunchGoesToHandleAppleEventThenOpensEachFileUnlessTheHandlerTookIt)
{
    struct Case {
        std::vector<plat::FolderItem> files;
        bool handled;
        std::vector<std::string> heard;
    };
    const plat::FolderItem one("/chimes/One.alf"), two("/chimes/Two.alf");
    // No files gives an "oapp" event and files give "odoc"; a taken "odoc" opens no document,
    // otherwise each file is opened in order.
    const Case cases[] = {
        {{}, false, {"HandleAppleEvent aevt oapp"}},
        {{one, two}, false, {"HandleAppleEvent aevt odoc", "OpenDocument One.alf", "OpenDocument Two.alf"}},
        {{one, two}, true, {"HandleAppleEvent aevt odoc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.files.size()) + " files, handled " + std::to_string(c.handled));
        log.clear();
        handled = c.handled;
        // Delivered inside a dispatched event; "the current event goes on" must come first, so the
        // launch event is queued and does not run at once.
        plat::loop().dispatch([&] {
            plat::app().deliver_launch(c.files);
            log.push_back("the current event goes on");
        });
        plat::loop().run_pending();
        std::vector<std::string> expected{"the current event goes on"};
        expected.insert(expected.end(), c.heard.begin(), c.heard.end());
        EXPECT_EQ(log, expected);
    }
}

TEST_F(PlatformAppleEvents, AQuitEventGoesToHandleAppleEventAndThenQuitsUnlessTheHandlerTookIt)
{
    for (bool took_it : {false, true}) {
        SCOPED_TRACE(took_it ? "handled" : "not handled");
        reset();
        // SetUp runs again after reset so the fresh application gets the logging handlers.
        SetUp();
        log.clear();
        handled = took_it;
        plat::app().deliver_quit_event();
        plat::loop().run_pending();
        const std::vector<std::string> quits = {"HandleAppleEvent aevt quit", "CancelClose"};
        // A quit event that is taken logs only HandleAppleEvent and leaves quit_done false;
        // otherwise the quit goes on to CancelClose.
        EXPECT_EQ(log, took_it ? std::vector<std::string>{"HandleAppleEvent aevt quit"} : quits);
        EXPECT_EQ(plat::app().quit_done(), !took_it);
    }
}

TEST_F(PlatformAppleEvents, AnAppleEventWaitsWhileAModalDialogIsOpen)
{
    // While the modal is open, run_pending leaves the launch event waiting; it runs only after
    // leave_modal.
    plat::loop().enter_modal();
    plat::app().deliver_launch({});
    plat::loop().run_pending();
    EXPECT_TRUE(log.empty());
    plat::loop().leave_modal();
    plat::loop().run_pending();
    EXPECT_EQ(log, std::vector<std::string>{"HandleAppleEvent aevt oapp"});
}

TEST_F(PlatformApplication, TheApplicationOpensOnce)
{
    plat::app().on_open = note("Open");
    // The second start must not raise Open again.
    plat::app().start();
    plat::app().start();
    EXPECT_EQ(log, std::vector<std::string>{"Open"});
}

} // namespace
} // namespace platform_test
