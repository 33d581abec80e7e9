// Modal dialogs: while one is open no other model event runs; the window that was active hears
// Deactivate as it opens and Activate again as it closes, before the handler that opened it goes on.
// The system ending the program ends an open dialog as a cancel, and the quit follows the handler.
#include "platform_fixture.h"

#include "platform/timer.h"

namespace platform_test {
namespace {

using PlatformDialogs = PlatformTest;

// A dialog the user keeps open for half a second, while the real clock and the view go on.
class SlowDialogs final : public plat::DialogPort {
public:
    std::optional<plat::FolderItem> open_file(const plat::FileDialogOptions&) override
    {
        plat::loop().run_due(plat::loop().now() + 500);
        return plat::FolderItem("/chimes/Set.alf");
    }
    std::optional<plat::FolderItem> save_file(const plat::FileDialogOptions&) override { return std::nullopt; }
    void message(const std::string&) override { plat::loop().run_due(plat::loop().now() + 500); }
};

TEST_F(PlatformDialogs, WhileADialogIsOpenNothingElseRunsAndTheActiveWindowIsActivatedAgainAsItCloses)
{
    for (const char* dialog : {"open dialog", "message box"}) {
        SCOPED_TRACE(dialog);
        reset();
        log.clear();
        SlowDialogs port;
        plat::set_dialog_port(&port);
        auto& w = make_window({timer_row("T", 2, 100)});
        w.Show();
        w.on_activate = note("Activate");
        w.on_deactivate = note("Deactivate");
        w.get<plat::Timer>("T").on_action = [&](plat::Timer&) {
            log.push_back("Action@" + std::to_string(plat::loop().now()));
        };
        plat::loop().post(note("queued input"));
        plat::loop().dispatch([&] {
            log.push_back("handler opens it");
            if (std::string(dialog) == "open dialog")
                plat::GetOpenFolderItem({});
            else
                plat::MsgBox("The file could not be read.");
            log.push_back("handler returns");
        });
        plat::loop().run_due(plat::loop().now());
        EXPECT_EQ(log, (std::vector<std::string>{"handler opens it", "Deactivate", "Activate", "handler returns",
                                                 "queued input", "Action@500"}));
    }
}


// A dialog open when the system ends the program (a signal read in the dialog's own loop): the
// port hears cancel() and, like a user's click landing at that moment, would still give a file.
class EndedDialogs final : public plat::DialogPort {
public:
    explicit EndedDialogs(std::vector<std::string>& log) : log_(log) {}
    std::optional<plat::FolderItem> open_file(const plat::FileDialogOptions&) override { return shows("open dialog"); }
    std::optional<plat::FolderItem> save_file(const plat::FileDialogOptions&) override { return shows("save dialog"); }
    void message(const std::string&) override { shows("message box"); }
    void cancel() override { log_.push_back("the dialog is told to close"); }

private:
    std::optional<plat::FolderItem> shows(const std::string& what)
    {
        log_.push_back(what + " shows");
        plat::app().deliver_termination();
        plat::loop().run_due(plat::loop().now() + 100); // nothing runs meanwhile, the quit neither
        return plat::FolderItem("/chimes/Picked.alf");
    }
    std::vector<std::string>& log_;
};

TEST_F(PlatformDialogs, TheSystemEndingTheProgramCancelsTheOpenDialogThenTheHandlerGoesOnThenTheQuitRuns)
{
    struct Case {
        const char* dialog;
        std::function<std::string()> open; // what the handler saw
    };
    const auto file = [](const std::optional<plat::FolderItem>& f) { return f ? "a file" : std::string("cancelled"); };
    const Case cases[] = {
        {"open dialog", [&] { return file(plat::GetOpenFolderItem({})); }},
        {"save dialog", [&] { return file(plat::GetSaveFolderItem({})); }},
        {"message box", [] { plat::MsgBox("The file could not be read."); return std::string("closed"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        reset();
        log.clear();
        EndedDialogs port(log);
        plat::set_dialog_port(&port);
        auto& w = make_window();
        w.Show();
        w.on_activate = note("Activate");
        w.on_deactivate = note("Deactivate");
        w.on_close = note("window Close");
        plat::app().on_cancel_close = [&] {
            log.push_back("CancelClose");
            return false;
        };
        plat::app().on_close = note("app Close");
        plat::loop().dispatch([&] {
            log.push_back("handler: " + c.open());
            // Whatever the handler does after the cancel, no dialog holds the quit up any more.
            log.push_back("handler: then " + file(plat::GetOpenFolderItem({})));
            plat::MsgBox("Not shown: the program is ending.");
        });
        plat::loop().run_pending();
        const std::string closed = std::string(c.dialog) == "message box" ? "closed" : "cancelled";
        EXPECT_EQ(log, (std::vector<std::string>{"Deactivate", std::string(c.dialog) + " shows",
                                                 "the dialog is told to close", "Activate", "handler: " + closed,
                                                 "handler: then cancelled", "CancelClose", "window Close",
                                                 "app Close"}));
        EXPECT_TRUE(plat::app().quit_done());
    }
}

TEST_F(PlatformDialogs, AFurtherEndRequestDuringTheQuitDoesNothingMore)
{
    int apple_events = 0;
    plat::app().on_handle_apple_event = [&](const std::string&, const std::string&, const std::string&) {
        ++apple_events;
        return false;
    };
    int closes = 0;
    plat::app().on_close = [&] {
        ++closes;
        plat::app().deliver_termination(); // a second signal while the preferences are written
    };
    plat::app().deliver_termination();
    plat::app().deliver_termination();
    plat::loop().run_pending();
    EXPECT_TRUE(plat::app().quit_done());
    EXPECT_EQ(apple_events, 1);
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace platform_test
