#pragma once
// The preferences file ("Aerolune_Preferences.alp") as bytes and as a value. Decoding and encoding
// touch nothing but their arguments, so they can be run on any bytes at all; App::GetPresetChime
// applies a decoded value to the program, App::AddPresetChime encodes the program's state.
//
// The file is a flat sequence of big-endian 32-bit words, in this order: count; count whole
// pitches; count hundredths; count instruments; name length; one word per character of the name
// (its code point, as platform/utf8.h gives it); button; gusty; random on; 13 random-play entries;
// random period; window form; large top, small top, large left, small left; volume; wind.
#include "core/chime_limits.h"
#include "core/sliders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The chime arrays hold 36 chimes: no file may name more.
inline constexpr int kPreferencesMostChimes = kLastChimeSlot + 1;
// The set name is a file's name (or a preset's caption), and a file name holds at most 255 bytes:
// in any encoding that is at most 255 characters, one word each. Bounding the characters rather
// than the bytes of their UTF-8 keeps every name a file can have, a Latin-1 one as well.
inline constexpr int kPreferencesLongestName = 255;
// The largest file the writer writes: 26 words, 3 per chime, 1 per character of the name. Nothing
// beyond it is read; a longer file is damaged.
inline constexpr std::size_t kPreferencesLargestFile =
    4 * std::size_t(26 + 3 * kPreferencesMostChimes + kPreferencesLongestName);

// The settings a preferences file carries, as the program takes them back.
struct Preferences {
    // Pitches in memory form (a plain note n comes back as n x 256, its fixed-point form) and
    // instruments, one of each per chime.
    std::vector<int32_t> charr;
    std::vector<int32_t> ptch;
    std::string name; // UTF-8
    int32_t button = 0;
    int32_t gusty = 0;
    int32_t random_on = 0;
    std::array<int32_t, 13> random_presets{};
    int32_t random_period = 0;
    int32_t window_form = 0; // 0 large, 1 small: anything else reads as 0
    // As stored: applying keeps them on the screen, which depends on the screen.
    int32_t top_large = 0, top_small = 0, left_large = 0, left_small = 0;
    // A volume below 30 and a wind below 42 (in the wind sliders' units) hold no slider's value: they
    // come back as the sliders' first values, 75 and 76 (core/sliders.h).
    int32_t volume = kVolumeFirst;
    int32_t wind = kWindFirst;

    bool operator==(const Preferences&) const = default;
};

// What the bytes are. A file too short to hold its counts is one a first run created and never
// filled (a run that was killed before it quit): it holds no settings. A count the chime arrays
// cannot hold, a name longer than a file name or than the file, or more bytes than the largest file
// the writer writes, means the file is damaged.
enum class PreferencesState { Usable, Unfilled, Damaged };

struct PreferencesRead {
    PreferencesState state = PreferencesState::Unfilled;
    Preferences value; // meaningful only when Usable
};

// Decodes a whole file's bytes. Words past the end of a usable file read as 0 (so a file of an older,
// shorter length still reads), and a trailing part-word reads as if zeros followed it.
PreferencesRead DecodePreferences(const uint8_t* data, std::size_t size);
inline PreferencesRead DecodePreferences(const std::vector<uint8_t>& bytes)
{
    return DecodePreferences(bytes.data(), bytes.size());
}

// The bytes of a file that gives `p` back. The fall-backs for the window form, the volume and the
// wind are the caller's to apply first (the writer applies them to the program's own state). A name
// of more than 255 characters, which no file name has, is cut to its first 255, so that what is
// written is never a file the reader calls damaged.
std::vector<uint8_t> EncodePreferences(const Preferences& p);
