// Modal dialogs: while one is open no other model event runs; the window that was active hears
// Deactivate as it opens and Activate again as it closes, before the handler that opened it goes on.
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

} // namespace
} // namespace platform_test
