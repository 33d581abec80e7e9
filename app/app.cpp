#include "app/app.h"

#include "app/startup_window.h"
#include "app/wiring.h"

#include "core/chime_set_file.h"
#include "core/file_types.h"
#include "core/info_windows.h"
#include "core/module1.h"
#include "core/note_names.h"
#include "core/wind.h"
#include "editor/userwin.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "presets/applet1.h"
#include "presets/random_win.h"

#include <filesystem>

App::App()
{
    on_open = [this] { Event_Open(); };
    on_close = [this] { Event_Close(); };
    on_activate = [this] { Event_Activate(); };
    on_deactivate = [this] { Event_Deactivate(); };
    on_enable_menu_items = [this] { Event_EnableMenuItems(); };
    on_cancel_close = [this] { return Event_CancelClose(); };
    on_open_document = [this](const plat::FolderItem& f) { Event_OpenDocument(f); };
    // An Open cancelled on an empty set starts over from the preferences, as at launch.
    SetStartUpAgain([] { TheApp().GetPresetChime(); });
    on_handle_apple_event = [this](const std::string& e, const std::string& c, const std::string& i) {
        return Event_HandleAppleEvent(e, c, i);
    };
    BuildMenuBar(menu_bar());
}

App& TheApp() { return static_cast<App&>(plat::app()); }

namespace {

// A save cut short (the program killed mid-write) leaves its hidden temporary file beside the file
// it was saving. Those of the folders the program itself keeps files in are cleared at each start;
// anywhere else the next save into the same folder clears them.
void ClearInterruptedSaves()
{
    namespace fs = std::filesystem;
    const fs::path preferences = plat::folders::preferences().Child(kPreferencesFileName).path();
    plat::clear_interrupted_writes(preferences.parent_path());
    // A linked preferences file is written beside the file it leads to.
    if (const auto target = plat::final_target(preferences); target && target->parent_path() != preferences.parent_path())
        plat::clear_interrupted_writes(target->parent_path());

    const plat::FolderItem beside = plat::folders::get(kMyChimeFilesName);
    if (beside.Directory())
        plat::clear_interrupted_writes(beside.path());
    const plat::FolderItem dialogs = ChimeSetFolder();
    std::error_code ec;
    if (dialogs.valid() && !(beside.Directory() && fs::equivalent(dialogs.path(), beside.path(), ec)))
        plat::clear_interrupted_writes(dialogs.path());
}

} // namespace

void _Startup()
{
    FileTypes._Initialize();
    ClearInterruptedSaves();
    // _NewAppInstance: the application object with its menu bar.
    plat::set_app(std::make_unique<App>());
    // _ApplicationAddMenuHandlers
    App& a = TheApp();
    a.menu_handlers["FileOpen"] = [&a] { return a._FileOpen_Action(); };
    a.menu_handlers["FileSave"] = [&a] { return a._FileSave_Action(); };
    a.menu_handlers["AppleAboutAerolune"] = [&a] { return a._AppleAboutAerolune_Action(); };
    a.menu_handlers["ControlsInfo"] = [&a] { return a._ControlsInfo_Action(); };
    a.menu_handlers["FileClose"] = [&a] { return a._FileClose_Action(); };
    a.menu_handlers["ControlsPause"] = [&a] { return a._ControlsPause_Action(); };
    a.menu_handlers["FileQuit"] = [&a] { return a._FileQuit_Action(); };
    WireProgram();
    // _MakeDefaultView: the presets window, created hidden.
    Applet1.get();
}

void App::Event_Open()
{
    Module1.StartRunning = 1;
    // Quitting writes no settings until the launch event has come. That event comes once a run,
    // after Open: a start-up run again later (a cancelled open dialog on an empty set) must not
    // wait for it again, or no later quit would ever save the settings.
    Module1.LaunchGuard = 1;
    GetPresetChime();
}

void App::StartUpAfterGetPresets()
{
    Engine.BeginRun();
    Module1.WindowFlag = 0;
    RunNoteNameArray();
    AboutAerolune->StaticText3().set_text(VersionLine());
    StartUpWindow->Show();
    StartUpWindow->TimerPlay().set_mode(1);
    StartUpWindow->Timer3().set_mode(1);
    StartUpWindow->Timer4().set_mode(1);
    StartUpWindow->TimerSafeOff().set_mode(1);
    Module1.vol = Applet1->Slider1().Value();
    TakeWindFrom(Applet1->Slider2());
    userwin->Slider1().set_value(Applet1->Slider1().Value());
    userwin->Slider2().set_value(Applet1->Slider2().Value());
}

void App::RunNoteNameArray()
{
    plat::FolderItem f = plat::folders::get("NoteNames.txt");
    if (!f.Exists())
        return;
    // A note-name file that cannot be read leaves the names as they were: the chime list loses its
    // labels, but the program still starts.
    // No more of it than the names can take, so a huge file costs neither memory nor time.
    auto in = plat::BinaryStream::Open(f, kNoteNamesMostBytes);
    if (!in)
        return;
    const std::vector<uint8_t> bytes = in->ReadRest();
    in->Close();
    const std::string text(bytes.begin(), bytes.end());
    const NoteNames names = DecodeNoteNames(text);
    for (int i = 0; i < kNoteNames; ++i)
        Module1.NoteNameArray(i) = names[std::size_t(i)];
}

bool App::Event_CancelClose()
{
    Module1.QuittingFlag = 1;
    // A rung gust (1.0) or the tour (0.99) holds the wind at a value of its own, and the tour's
    // outlasts its pages (its last page before Finish, an editor closed mid-tour). What is saved is
    // the wind the user set, still on the slider of the window in use.
    if (Module1.flasher != 0 || !Applet1->WindIsASlidersValue()) {
        const bool editing = userwin.existing() && userwin->Visible();
        TakeWindFrom(editing ? userwin->Slider2() : Applet1->Slider2());
    }
    if (Module1.FirstRun == 1)
        Applet1->RememberFormPlace();
    return false;
}

void App::Event_Close()
{
    if (Module1.LaunchGuard == 0)
        AddPresetChime();
}

void App::Event_EnableMenuItems()
{
    for (const char* name : {"FileQuit", "FileClose", "FileSave", "FileOpen", "AppleAboutAerolune", "ControlsInfo",
                             "ControlsPause"})
        plat::deref(menu_item(name), name).set_enabled(true);
    plat::MenuItem& pause = plat::deref(ControlsPause(), "ControlsPause");
    if (Module1.Pause == 0)
        pause.set_text("Pause");
    if (Module1.Pause == 1)
        pause.set_text("Resume");
}

bool App::_AppleAboutAerolune_Action()
{
    AboutAerolune->Show();
    return false;
}

bool App::_ControlsInfo_Action()
{
    ControlsWindow->Show();
    return false;
}

bool App::_FileClose_Action()
{
    if (AboutAerolune->Visible())
        AboutAerolune->Hide();
    if (ControlsWindow->Visible())
        ControlsWindow->Hide();
    if (userwin->Visible())
        userwin->Hide();
    if (Applet1->Visible() && !RandomWin->Visible())
        Applet1->Hide();
    if (RandomWin->Visible())
        RandomWin->Hide();
    return false;
}

bool App::_ControlsPause_Action()
{
    if (Module1.flasher != 0)
        return false;
    if (Module1.addchime == 0) {
        Module1.Pause = 0;
        return false;
    }
    Module1.Pause = 1 - Module1.Pause;
    if (Module1.Pause == 0) {
        Engine.Resume();
        Applet1->HidePauseNotices();
        if (Module1.addchime > 0)
            Applet1->StartWoutSilence();
    } else {
        Engine.Stop();
        Applet1->ShowPauseNotices();
    }
    return false;
}

bool App::_FileQuit_Action()
{
    Engine.QuitRun();
    return false;
}
