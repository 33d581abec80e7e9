#include "core/chime_set_record.h"

#include "core/pitch.h"

#include <algorithm>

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

} // namespace

// ---- encoding

ChimeSetSave EncodeChimeSet(const ChimeSet& set)
{
    ChimeSetSave out;
    std::array<int32_t, kChimeSetSlots> hundredths{};
    bool fractional = false;
    for (int i = 0; i < kChimeSetSlots; ++i)
        out.charr[i] = set.charr[i];

    // Splitting: a fixed-point pitch goes into the file as its whole semitone and hundredths.
    const int in_set = std::clamp(set.addchime, 0, kChimeSetSlots);
    for (int i = 0; i < in_set; ++i) {
        const int32_t p = out.charr[i];
        if (p > 127) {
            fractional = true;
            out.charr[i] = PitchSemitone(p);
            hundredths[i] = PitchHundredths(p);
        }
    }
    out.addchime = std::min(set.addchime, kMostChimes);

    out.record[0] = uint8_t(fractional ? kFractionalMarker : kPlainMarker);
    out.record[kCountAt] = uint8_t(out.addchime & 0xff);
    // All 36 slots: those beyond the count carry what the arrays hold (only the low byte of a
    // leftover fixed-point pitch fits; nothing reads those slots as chimes).
    for (int i = 0; i < kChimeSetSlots; ++i) {
        out.record[kPitchesAt + i] = uint8_t(out.charr[i] & 0xff);
        out.record[kInstrumentsAt + i] = uint8_t(set.ptch[i] & 0xff);
        out.record[kHundredthsAt + i] = uint8_t(hundredths[i]);
    }

    // Restoring: the saved chimes as the file will give them back, in fixed-point form.
    for (int i = 0; i < std::max(out.addchime, 0); ++i)
        out.charr[i] = PitchFromHundredths(out.charr[i], hundredths[i]);
    return out;
}

// ---- decoding

std::optional<ChimeSetRead> DecodeChimeSetRecord(const uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    ChimeSetRead set;
    const int marker = bytes[0];
    if (marker == kPlainMarker || marker == kFractionalMarker) {
        if (size < (marker == kPlainMarker ? kPlainBytesRead : kFractionalBytesRead))
            return std::nullopt;
        set.slots = kChimeSetSlots;
        // The count as stored, a full set of 36 included (only a save lowers it, to 35); a larger
        // count would reach past the set's arrays, so it is held to the slots there are.
        set.addchime = std::min<int32_t>(bytes[kCountAt], kChimeSetSlots);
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
    if (size < kLegacyBytesRead)
        return std::nullopt;
    set.slots = kLegacySlots;
    set.addchime = std::min<int32_t>(bytes[0], kLegacySlots);
    for (int i = 0; i < kLegacySlots; ++i) {
        set.charr[i] = PitchKey(bytes[kLegacyPitchesAt + i]);
        set.ptch[i] = bytes[kLegacyInstrumentsAt + i];
    }
    return set;
}
