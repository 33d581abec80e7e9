#pragma once
// Chime-set files: reading and writing the record (core/chime_set_record.h holds its bytes), the
// dialogs and messages that go with them, and the text of a row of the editor's chime list. The File
// menu, the editor's Save and Open buttons and random switching all come through here.
#include "core/chime_set_record.h"
#include "platform/dialogs.h"
#include "platform/files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat {
class BevelButton;
class Picture;
} // namespace plat

// ---- writing

// A record built from the set in Module1, with the set as it stands once saved: the count lowered to
// 35 and every chime in fixed-point form, exactly as a reader will give the fractional ones back.
// Building changes nothing; StoreSavedChimeSet applies it once the file is safely written, so a
// cancelled or failed save leaves the set as it was.
ChimeSetSave BuildChimeSetRecord();
void StoreSavedChimeSet(const ChimeSetSave& saved);

// Writes the record as the whole file: the file is replaced only once all of it is written. False
// when it cannot be, with any earlier file of that name left as it was.
bool WriteChimeSetFile(const plat::FolderItem& f, const ChimeSetRecord& record);

// ---- reading

// Reads and decodes a file (no more of it than a record); nothing when it cannot be read or is no
// chime-set record.
std::optional<ChimeSetRead> ReadChimeSetFile(const plat::FolderItem& f);
// Puts a set that was read into Module1 (count and slots; name, list, keys and play are the caller's).
void StoreChimeSet(const ChimeSetRead& set);
// ReadChimeSetFile then StoreChimeSet; false, with Module1 untouched, when the file could not be read.
bool LoadChimeSetFile(const plat::FolderItem& f);

// ---- names, dialogs and messages

// "Aerolune_Preferences.alp" or "Aerolune_Preferences", in any case: never read or written as a set.
bool IsPreferencesFileName(const std::string& name);
// The name less a final ".alf" (in any case); what the name labels show after a file is read.
std::string ChimeSetDisplayName(const std::string& name);
// The folder both dialogs start in: "My Chime Files" in "Aerolune 4.2" in the Applications folder;
// invalid (the dialog's own default) when it does not exist.
plat::FolderItem ChimeSetFolder();
plat::FileDialogOptions ChimeSetOpenDialog();
plat::FileDialogOptions ChimeSetSaveDialog();

extern const char kNoChimesMessage[];
std::string ChimeSetNotSavedMessage(const std::string& name);
std::string ChimeSetPreferencesNameMessage(const std::string& name);
std::string ChimeSetNotOpenedMessage(const std::string& name);

// ---- the chime list

// The text of the editor's chime-list row for chime i: note name of its key (where the keyboard has
// that key), "t" for a pitch with a fraction, then "  " and the name of each chime type whose
// instrument it plays.
std::string ChimeListRow(int chime);

// ---- the commands the File menu and the editor's buttons share

// Save As: the empty-set message, or the save dialog, the file written whole, the set as saved and
// its name (full file name) in both name labels. Anything that goes wrong leaves the set, its name
// and the files as they were and says so in one message.
void SaveChimeSetAs();

// A set read from a file is no Setweaver set, and both name labels show `name` (the display name).
// Where the name is stored, and whether the small form shows it, is each reader's own.
void NameLoadedChimeSet(const std::string& name);

// What every reader shows once a set was loaded (or an Open was cancelled): the key follow starts
// from the first chime, the editor's chime list is rebuilt, the own-set button is lit and the
// editor's keys show the set. Restarting play is the caller's.
struct LoadedSetShow {
    bool redraw_presets = false; // the File menu's readers redraw the presets window as well
    // Random switching leaves the keys of a hidden editor alone: the editor paints them itself when
    // it is next activated.
    bool keys_only_while_editor_shows = false;
};
void ShowLoadedChimeSet(LoadedSetShow how);

// Open: the open dialog and what follows it, up to a set read and named (display name in the name
// labels, full name stored and, in the small form, shown). On a cancel it first restarts start-up
// when the set is empty, then lights the current preset's button. The caller rebuilds the list and
// the keyboard and restarts play after Cancelled and Loaded.
enum class ChimeSetOpen { Cancelled, Refused, Failed, Loaded };

// What an Open changes on the presets window before its dialog shows: the set's button number
// (which a quit saves), the set buttons' pictures and the set-name label (which the window's
// re-activation as the dialog closes shows for an own set). A file refused or unreadable after the
// dialog puts them back, so that it changes nothing the user sees or the settings keep.
struct PresetsLook {
    int32_t button = 0;
    std::vector<std::pair<plat::BevelButton*, plat::Picture*>> icons;
    std::string label;
};
PresetsLook KeepPresetsLook();
void RestorePresetsLook(const PresetsLook& look);
ChimeSetOpen OpenChimeSetFromDialog();
