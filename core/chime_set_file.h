#pragma once
// Chime-set files: reading and writing the record (core/chime_set_record.h holds its bytes), the
// dialogs and messages that go with them, and the text of a row of the editor's chime list. The File
// menu, the editor's Save and Open buttons and random switching all come through here; what they
// show in the windows is in editor/userwin.h.
#include "core/chime_set_record.h"
#include "platform/dialogs.h"
#include "platform/files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
