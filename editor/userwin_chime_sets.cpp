// What the chime-set commands show in the windows, and the dialogs that start a save or an open.

#include "core/chime_set_file.h"
#include "core/file_types.h"
#include "core/module1.h"
#include "core/pictures.h"
#include "editor/userwin.h"
#include "platform/dialogs.h"
#include "presets/applet1.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {
std::function<void()> start_up_again;
} // namespace

void SetStartUpAgain(std::function<void()> f) { start_up_again = std::move(f); }

bool IsPreferencesFile(const plat::FolderItem& f)
{
    if (IsPreferencesFileName(f.Name()))
        return true;
    std::error_code ec;
    const auto prefs = plat::folders::preferences().Child(kPreferencesFileName).path();
    return std::filesystem::equivalent(f.path(), prefs, ec) && !ec;
}

void NameLoadedChimeSet(const std::string& name)
{
    Module1.autochimeflag = 0;
    userwin->chimename().set_text(name);
    Applet1->chimename().set_text(name);
}

void ShowLoadedChimeSet(LoadedSetShow how)
{
    Module1.keyplayprev = Module1.charr(0);
    userwin->RebuildChimeList();
    if (how.redraw_presets)
        Applet1->Refresh();
    Applet1->BevelButton14().set_icon(BevelButtonIcon2());
    if (how.keys_only_while_editor_shows && !userwin->Visible())
        return;
    userwin->ClearKeyboard();
    userwin->ChimeSetWhiteKeys();
    userwin->ChimeSetBlackKeys();
}

void SaveChimeSetAs()
{
    if (Module1.addchime == 0) {
        plat::MsgBox(kNoChimesMessage);
        return;
    }
    const ChimeSetSave saved = BuildChimeSetRecord();
    const auto f = plat::GetSaveFolderItem(ChimeSetSaveDialog());
    if (!f)
        return;
    const std::string name = f->Name();
    if (IsPreferencesFile(*f)) {
        plat::MsgBox(ChimeSetPreferencesNameMessage(name));
        return;
    }
    // The set takes its saved form and the file's name only once the file is safely in place.
    if (!WriteChimeSetFile(*f, saved.record)) {
        plat::MsgBox(ChimeSetNotSavedMessage(name));
        return;
    }
    const int32_t chimes_before = Module1.addchime;
    StoreSavedChimeSet(saved);
    Applet1->chimename().set_text(name);
    Module1.chimenamestore = name;
    userwin->chimename().set_text(name);
    // A full set of 36, which only a file brings, is saved as 35: the chime left out is no longer
    // in the set, so the editor no longer shows its row or its key either.
    if (Module1.addchime < chimes_before) {
        userwin->RebuildChimeList();
        userwin->ClearKeyboard();
        userwin->ChimeSetWhiteKeys();
        userwin->ChimeSetBlackKeys();
    }
}

namespace {

// What an Open changes on the presets window before its dialog shows: the set's button number
// (which a quit saves), the set buttons' pictures and the set-name label (which the window's
// re-activation as the dialog closes shows for an own set). A file refused or unreadable after the
// dialog puts them back, so that it changes nothing the user sees or the settings keep.
struct PresetsLook {
    int32_t button = 0;
    std::vector<std::pair<plat::BevelButton*, plat::Picture*>> icons;
    std::string label;
};

PresetsLook KeepPresetsLook()
{
    PresetsLook look{Module1.button, {}, Applet1->chimename().Text()};
    for (plat::BevelButton* button : Applet1->SetButtons())
        look.icons.emplace_back(button, button->Icon());
    return look;
}

void RestorePresetsLook(const PresetsLook& look)
{
    Module1.button = look.button;
    for (auto [button, icon] : look.icons)
        button->set_icon(icon);
    Applet1->chimename().set_text(look.label);
}

// The open dialog and what follows it, up to a set read and named (display name in the name labels,
// full name stored and, in the small form, shown). On a cancel it first restarts start-up when the
// set is empty, then lights the current preset's button.
ChimeSetOpen OpenChimeSetFromDialog()
{
    const auto f = plat::GetOpenFolderItem(ChimeSetOpenDialog());
    if (!f) {
        // Nothing left to play: start over from the preferences, as at launch.
        if (Module1.addchime == 0 && start_up_again)
            start_up_again();
        IconSet();
        return ChimeSetOpen::Cancelled;
    }
    if (IsPreferencesFile(*f))
        return ChimeSetOpen::Refused;
    // Read before anything is renamed, so that a file that cannot be read changes nothing.
    const auto set = ReadChimeSetFile(*f);
    if (!set) {
        plat::MsgBox(ChimeSetNotOpenedMessage(f->Name()));
        return ChimeSetOpen::Failed;
    }
    NameLoadedChimeSet(ChimeSetDisplayName(f->Name()));
    Module1.chimenamestore = f->Name();
    if (Module1.WindowSizeFlag == kSmallForm) {
        Applet1->StaticTextName().set_visible(true);
        Applet1->StaticTextName().set_text(Module1.chimenamestore);
    }
    StoreChimeSet(*set);
    return ChimeSetOpen::Loaded;
}

} // namespace

ChimeSetOpen OpenChimeSet()
{
    const PresetsLook before = KeepPresetsLook();
    Module1.button = kOwnSetButton;
    if (Module1.addchime > 0)
        Applet1->TurnOffOldNotes();
    const ChimeSetOpen opened = OpenChimeSetFromDialog();
    if (opened == ChimeSetOpen::Refused || opened == ChimeSetOpen::Failed)
        RestorePresetsLook(before);
    return opened;
}
