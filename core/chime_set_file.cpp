#include "core/chime_set_file.h"

#include "core/file_types.h"
#include "core/module1.h"
#include "core/pitch.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kPlainMarker = 99;
constexpr int kFractionalMarker = 98;
constexpr int kLegacySlots = 14;

// Record offsets.
constexpr int kCountAt = 1;
constexpr int kPitchesAt = 2;
constexpr int kInstrumentsAt = 38;
constexpr int kHundredthsAt = 74;
constexpr int kLegacyPitchesAt = 1;
constexpr int kLegacyInstrumentsAt = 15;

// The bytes each layout's reader takes. A plain record is complete without its hundredths, which
// are never read; anything shorter than this is a damaged file, not a set.
constexpr std::size_t kPlainBytesRead = kHundredthsAt;
constexpr std::size_t kFractionalBytesRead = kChimeSetRecordLength;
constexpr std::size_t kLegacyBytesRead = kLegacyInstrumentsAt + kLegacySlots;

bool equals_ignoring_case(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

// ---- writing

ChimeSetSave BuildChimeSetRecord()
{
    ChimeSetSave out;
    std::array<int32_t, kChimeSetSlots> hundredths{};
    bool fractional = false;
    for (int i = 0; i < kChimeSetSlots; ++i)
        out.charr[i] = Module1.charr(i);

    // Splitting: a fixed-point pitch goes into the file as its whole semitone and hundredths.
    const int in_set = std::clamp(Module1.addchime, 0, kChimeSetSlots);
    for (int i = 0; i < in_set; ++i) {
        const int32_t p = out.charr[i];
        if (p > 127) {
            fractional = true;
            out.charr[i] = PitchSemitone(p);
            hundredths[i] = PitchHundredths(p);
        }
    }
    out.addchime = std::min(Module1.addchime, kMostChimes);

    out.record[0] = uint8_t(fractional ? kFractionalMarker : kPlainMarker);
    out.record[kCountAt] = uint8_t(out.addchime & 0xff);
    // All 36 slots: those beyond the count carry what the arrays hold (only the low byte of a
    // leftover fixed-point pitch fits; nothing reads those slots as chimes).
    for (int i = 0; i < kChimeSetSlots; ++i) {
        out.record[kPitchesAt + i] = uint8_t(out.charr[i] & 0xff);
        out.record[kInstrumentsAt + i] = uint8_t(Module1.ptch(i) & 0xff);
        out.record[kHundredthsAt + i] = uint8_t(hundredths[i]);
    }

    // Restoring: the saved chimes as the file will give them back, in fixed-point form.
    for (int i = 0; i < std::max(out.addchime, 0); ++i)
        out.charr[i] = PitchFromHundredths(out.charr[i], hundredths[i]);
    return out;
}

void StoreSavedChimeSet(const ChimeSetSave& saved)
{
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
    return out->Close();
}

// ---- reading

std::optional<ChimeSetRead> DecodeChimeSetRecord(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return std::nullopt;
    ChimeSetRead set;
    const int marker = bytes[0];
    if (marker == kPlainMarker || marker == kFractionalMarker) {
        if (bytes.size() < (marker == kPlainMarker ? kPlainBytesRead : kFractionalBytesRead))
            return std::nullopt;
        set.slots = kChimeSetSlots;
        // No more chimes than a save keeps, so that opening a saved file gives the set that was
        // opened before; a count beyond the slots would also reach past the set's arrays.
        set.addchime = std::min<int32_t>(bytes[kCountAt], kMostChimes);
        for (int i = 0; i < kChimeSetSlots; ++i) {
            set.charr[i] = bytes[kPitchesAt + i];
            set.ptch[i] = bytes[kInstrumentsAt + i];
        }
        // The chimes of the set, whatever a damaged file holds, as the writer writes them back. The
        // slots beyond them are no chimes: they keep the bytes stored, which is what a save writes
        // there again.
        for (int i = 0; i < set.addchime; ++i)
            set.charr[i] = PitchFromRecord(set.charr[i], marker == kFractionalMarker ? bytes[kHundredthsAt + i] : 0);
        return set;
    }

    // The old layout has no marker: its first byte is the count, and its 14 slots are all it holds.
    if (bytes.size() < kLegacyBytesRead)
        return std::nullopt;
    set.slots = kLegacySlots;
    set.addchime = std::min<int32_t>(bytes[0], kLegacySlots);
    for (int i = 0; i < kLegacySlots; ++i) {
        set.charr[i] = PitchKey(bytes[kLegacyPitchesAt + i]);
        set.ptch[i] = bytes[kLegacyInstrumentsAt + i];
    }
    return set;
}

std::optional<ChimeSetRead> ReadChimeSetFile(const plat::FolderItem& f)
{
    // No more than a record: a huge file costs neither memory nor time.
    auto in = plat::BinaryStream::Open(f, kChimeSetRecordLength);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    const std::size_t n = std::min<std::size_t>(in->Length(), kChimeSetRecordLength);
    bytes.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes.push_back(uint8_t(in->ReadByte()));
    in->Close();
    return DecodeChimeSetRecord(bytes);
}

void StoreChimeSet(const ChimeSetRead& set)
{
    Module1.addchime = set.addchime;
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
    return equals_ignoring_case(name, full) || equals_ignoring_case(name, full.substr(0, full.rfind('.')));
}

std::string ChimeSetDisplayName(const std::string& name)
{
    if (name.size() >= 4 && equals_ignoring_case(name.substr(name.size() - 4), ".alf"))
        return name.substr(0, name.size() - 4);
    return name;
}

plat::FolderItem ChimeSetFolder()
{
    plat::FolderItem f = plat::folders::applications().Child(kApplicationFolderName).Child(kMyChimeFilesName);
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
    if (k >= 0 && k <= Module1.NoteNameArray.ubound())
        row = Module1.NoteNameArray(k);
    if (p > 127 && p % 256 != 0)
        row += "t";
    for (int j = 1; j <= 9; ++j)
        if (Module1.patches(j) == q)
            row += "  " + Module1.chimenames(j);
    return row;
}
