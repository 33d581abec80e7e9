/*
 * Moves chime sets between Module1 and chime-set files, and builds the names, dialogs, messages
 * and list rows that go with those commands. Saving is split in three steps: BuildChimeSetRecord
 * encodes Module1's set without changing it, WriteChimeSetFile writes the bytes, and the caller
 * applies StoreSavedChimeSet only once the write has succeeded. Reading runs the other way:
 * ReadChimeSetFile opens no more than a record and decodes it, StoreChimeSet copies the decoded
 * set into Module1, and LoadChimeSetFile chains the two.
 */
#include "core/chime_set_file.h"

#include "core/file_types.h"
#include "core/module1.h"
#include "core/pitch.h"

#include <algorithm>
#include <cctype>

namespace {

bool equals_ignoring_case(const std::string& a, const std::string& b)
{
    // Each character goes through unsigned char so tolower gets a value in its valid range; names
    // of different lengths fail before any character is compared.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

// ---- writing

ChimeSetSave BuildChimeSetRecord()
{
    ChimeSet set;
    set.addchime = Module1.addchime;
    // Every slot is copied, those beyond addchime too, because the encoder writes all 36 into the
    // record.
    for (int i = 0; i < kChimeSetSlots; ++i) {
        set.charr[i] = Module1.charr(i);
        set.ptch[i] = Module1.ptch(i);
    }
    return EncodeChimeSet(set);
}

void StoreSavedChimeSet(const ChimeSetSave& saved)
{
    // Only the count and the pitches change on a save (count held to 35, pitches in fixed-point
    // form); the instruments are written as they stand, so ptch is left alone.
    Module1.addchime = saved.addchime;
    for (int i = 0; i < kChimeSetSlots; ++i)
        Module1.charr(i) = saved.charr[i];
}

bool WriteChimeSetFile(const plat::FolderItem& f, const ChimeSetRecord& record)
{
    auto out = plat::BinaryStream::Create(f, FileTypes.pAeroluneBinary);
    if (!out)
        return false;
    for (uint8_t b : record)
        out->WriteByte(b);
    // The result of Close is the result of the write, so a failure while closing also counts as
    // not saved.
    return out->Close();
}

// ---- reading

std::optional<ChimeSetRead> ReadChimeSetFile(const plat::FolderItem& f)
{
    // No more than a record: a huge file costs neither memory nor time.
    auto in = plat::BinaryStream::Open(f, kChimeSetRecordLength);
    // A file that cannot be opened gives nothing, just like one that does not decode.
    if (!in)
        return std::nullopt;
    const std::vector<uint8_t> bytes = in->ReadRest();
    in->Close();
    return DecodeChimeSetRecord(bytes);
}

void StoreChimeSet(const ChimeSetRead& set)
{
    Module1.addchime = set.addchime;
    // The loop is bounded by set.slots, so a legacy record fills slots 0..13 and slots 14..35 keep
    // what Module1 held.
    for (int i = 0; i < set.slots; ++i) {
        Module1.charr(i) = set.charr[i];
        Module1.ptch(i) = set.ptch[i];
    }
}

bool LoadChimeSetFile(const plat::FolderItem& f)
{
    auto set = ReadChimeSetFile(f);
    if (!set)
        return false;
    StoreChimeSet(*set);
    return true;
}

// ---- names, dialogs and messages

bool IsPreferencesFileName(const std::string& name)
{
    const std::string full = kPreferencesFileName;
    // The second comparison drops everything from the last dot, so "aerolune_preferences" matches
    // as well as the full name.
    return equals_ignoring_case(name, full) || equals_ignoring_case(name, full.substr(0, full.rfind('.')));
}

std::string ChimeSetDisplayName(const std::string& name)
{
    // "Rain.ALF" gives "Rain", and ".alf" alone gives an empty name; names shorter than four
    // characters come back unchanged.
    if (name.size() >= 4 && equals_ignoring_case(name.substr(name.size() - 4), ".alf"))
        return name.substr(0, name.size() - 4);
    return name;
}

plat::FolderItem ChimeSetFolder()
{
    plat::FolderItem f = plat::folders::applications().Child(kApplicationFolderName).Child(kMyChimeFilesName);
    // An empty FolderItem lets the dialog choose its own starting folder.
    return f.Directory() ? f : plat::FolderItem{};
}

plat::FileDialogOptions ChimeSetOpenDialog()
{
    return {.title = "Select a Chimes file",
            .filter = {FileTypes.pAeroluneBinary},
            .initial_folder = ChimeSetFolder(),
            .suggested_name = {}};
}

plat::FileDialogOptions ChimeSetSaveDialog()
{
    return {.title = "Save your Chimes file",
            .filter = {FileTypes.pAeroluneBinary},
            .initial_folder = ChimeSetFolder(),
            .suggested_name = "untitled.alf"};
}

const char kNoChimesMessage[] =
    "There are no chimes selected.  Click on keyboard keys, or use Setweaver to create a chime set.";

std::string ChimeSetNotSavedMessage(const std::string& name)
{
    return "The chime set could not be saved as \"" + name +
           "\". Nothing was changed; please choose another name or folder and try again.";
}

std::string ChimeSetPreferencesNameMessage(const std::string& name)
{
    return "\"" + name + "\" is the name of Aerolune's preferences file. Please save the chime set under another name.";
}

std::string ChimeSetNotOpenedMessage(const std::string& name)
{
    return "\"" + name + "\" could not be opened: it cannot be read, or it is not an Aerolune chime set. The chime set "
                         "that was playing goes on.";
}

// ---- the chime list

std::string ChimeListRow(int chime)
{
    const int32_t p = Module1.charr(chime);
    const int32_t q = Module1.ptch(chime);
    std::string row;
    // The keyboard has a key for each note 0..119, the notes that have names.
    const int32_t k = PitchKey(p);
    // PitchKey can give a key outside the note-name array; the row then stays without a name.
    if (k >= 0 && k <= Module1.NoteNameArray.ubound())
        row = Module1.NoteNameArray(k);
    // Only a fixed-point pitch (above 127) whose remainder by 256 is not zero gets the "t".
    if (p > 127 && p % 256 != 0)
        row += "t";
    // Types 1..9 are each compared with the chime's instrument, so two types sharing an instrument
    // would both be named.
    for (int j = 1; j <= 9; ++j)
        if (Module1.patches(j) == q)
            row += "  " + Module1.chimenames(j);
    return row;
}
