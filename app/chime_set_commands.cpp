// Save As, Open File and the documents the system hands over: the chime set to and from files.
#include "app/app.h"
#include "app/startup_window.h"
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

bool App::_FileSave_Action()
{
    SaveChimeSetAs();
    return false;
}

bool App::_FileOpen_Action()
{
    switch (OpenChimeSet()) {
    case ChimeSetOpen::Refused: return true;
    case ChimeSetOpen::Failed: return false;
    case ChimeSetOpen::Cancelled:
    case ChimeSetOpen::Loaded: break;
    }
    ShowLoadedChimeSet({.redraw_presets = true});
    Applet1->StartWoutSilence();
    return false;
}

void App::Event_OpenDocument(const plat::FolderItem& item)
{
    Module1.opendocFlag = 1;
    const bool handed_over = item.valid();
    if (handed_over && IsPreferencesFile(item))
        return;
    // Read first: a document that cannot be read leaves the playing set alone, notes and all.
    std::optional<ChimeSetRead> set;
    if (handed_over) {
        set = ReadChimeSetFile(item);
        if (!set) {
            plat::MsgBox(ChimeSetNotOpenedMessage(item.Name()));
            return;
        }
    }
    if (Module1.addchime > 0)
        Applet1->TurnOffOldNotes();
    if (set) {
        const std::string name = ChimeSetDisplayName(item.Name());
        NameLoadedChimeSet(name);
        Module1.chimenamestore = name;
        Module1.button = kOwnSetButton;
        StoreChimeSet(*set);
    }
    ShowLoadedChimeSet({.redraw_presets = true});
}
