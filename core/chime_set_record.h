#pragma once
// The chime-set record ("aerolune/binary", .alf) as bytes and as a set, both ways. Nothing here
// touches the program: the file commands (core/chime_set_file.h) read a file's bytes and store what
// these give, or hand them the set in Module1 and write what they give.
//
// The record, one byte per field:
//   110 bytes, written:   0 marker (99 plain, 98 when some chime had a fraction), 1 count,
//                         2..37 whole semitones, 38..73 instruments, 74..109 hundredths
//   29 bytes, only read:  0 count, 1..14 pitches, 15..28 instruments (no marker)
#include "core/chime_limits.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr int kChimeSetRecordLength = 110;
inline constexpr int kChimeSetSlots = kLastChimeSlot + 1; // a record stores every slot of the set
using ChimeSetRecord = std::array<uint8_t, kChimeSetRecordLength>;

// A set as the program holds it: the count and all the slots of both arrays (pitches in memory form,
// instruments), those beyond the count included, since a save writes them too.
struct ChimeSet {
    int32_t addchime = 0;
    std::array<int32_t, kChimeSetSlots> charr{};
    std::array<int32_t, kChimeSetSlots> ptch{};
    bool operator==(const ChimeSet&) const = default;
};

// ---- encoding

// The record of a set, with the set as it stands once saved: the count lowered to 35 and every
// chime in fixed-point form, exactly as a reader will give the fractional ones back.
struct ChimeSetSave {
    ChimeSetRecord record{};
    int32_t addchime = 0;
    std::array<int32_t, kChimeSetSlots> charr{};
};
ChimeSetSave EncodeChimeSet(const ChimeSet& set);

// ---- decoding

// A set as a record gives it. A legacy record fills only slots 0..13; the others are left to keep
// the values they had where the set is stored.
struct ChimeSetRead : ChimeSet {
    int slots = 0;
};
// Decodes a file's bytes by the rule of its first byte. Nothing when the bytes are too few for the
// layout they name. The count is taken as stored, up to the slots the layout holds (a full set of
// 36 too), and the set decoded is one the writer writes back as it is: opening a saved file gives
// the same set again, however damaged the file first opened was, but for a full set's 36th chime,
// which a save leaves out.
std::optional<ChimeSetRead> DecodeChimeSetRecord(const uint8_t* data, std::size_t size);
inline std::optional<ChimeSetRead> DecodeChimeSetRecord(const std::vector<uint8_t>& bytes)
{
    return DecodeChimeSetRecord(bytes.data(), bytes.size());
}
